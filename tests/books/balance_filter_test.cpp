// The condition and path of the balance table's class filter, and the refusal.
#include <gtest/gtest.h>

#include "books/balance_filter.h"

namespace {

// Ticks follow the order 资产类, 负债类, 权益类, 成本类, 损益类. Each ticked class adds an or-joined term and a
// "/" step; with none ticked the condition is "()" and the path is empty.
TEST(BalanceFilter, ClassConditionAndPath) {
    struct Case {
        std::array<bool, 5> ticked;
        QString condition, path;
    };
    const std::vector<Case> cases = {
        {{true, false, false, false, false}, "(科目分类='资产类')", "/资产类"},
        {{false, false, false, false, true}, "(科目分类='损益类')", "/损益类"},
        {{false, true, false, true, false}, "(科目分类='负债类' or 科目分类='成本类')", "/负债类/成本类"},
        {{true, true, true, true, true},
         "(科目分类='资产类' or 科目分类='负债类' or 科目分类='权益类' or 科目分类='成本类' or 科目分类='损益类')",
         "/资产类/负债类/权益类/成本类/损益类"},
        {{false, false, false, false, false}, "()", ""},
    };
    for (const Case& k : cases) {
        const books::ClassFilter f = books::class_filter(k.ticked);
        EXPECT_EQ(f.condition, k.condition);
        EXPECT_EQ(f.path, k.path);
    }
}

// Only "[全部]" with no class ticked is refused; one class is enough, and a single account needs
// none.
TEST(BalanceFilter, EveryAccountWantsAClassASingleOneNone) {
    const std::array<bool, 5> none{}, one{false, false, true, false, false};
    EXPECT_TRUE(books::balance_filter_refused("[全部]", none));
    EXPECT_FALSE(books::balance_filter_refused("[全部]", one));
    EXPECT_FALSE(books::balance_filter_refused("库存现金", none));
}

}  // namespace
