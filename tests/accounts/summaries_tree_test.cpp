/*
 * Tests for build_phrase_tree, which turns phrase rows into nodes that each hold a parent index,
 * and for the add, rename, delete and category lookup functions on the summary table. shown()
 * prints a tree in node creation order so that a single list comparison checks both the shape and
 * the order.
 */
#include <gtest/gtest.h>

#include "accounts/summaries.h"
#include "chart_fixture.h"

namespace accounts {
namespace {

// The tree as "text<parent index" per node, in creation order.
QStringList shown(const std::vector<PhraseNode>& nodes) {
    QStringList out;
    // A negative parent marks a category at the root.
    for (const PhraseNode& n : nodes) out << (n.parent < 0 ? n.text : n.text + "<" + QString::number(n.parent));
    return out;
}

TEST(PhraseTree, CategoriesThenEntriesInTableOrder) {
    const std::vector<PhraseRow> rows = {
        {"早到", "差旅"},  // before its category's row: not shown
        {"差旅", ""},     {"报销差旅费", "差旅"}, {"采购", ""}, {"差旅", "采购"},  // an entry named like a category
        {"借支差旅费", "差旅"}, {"报销差旅费", "差旅"},                          // shown twice
    };
    // Trace: 早到 comes before any 差旅 category and is dropped. 差旅 becomes node 0, 报销差旅费 becomes 1<0
    // and 采购 becomes 2. The entry 差旅 under 采购 becomes 3<2. Every later 差旅 entry then appears under
    // both node 0 and node 3, so the repeated 报销差旅费 adds two more nodes.
    EXPECT_EQ(shown(build_phrase_tree(rows)),
              QStringList({"差旅", "报销差旅费<0", "采购", "差旅<2", "借支差旅费<0", "借支差旅费<3", "报销差旅费<0",
                           "报销差旅费<3"}));
}

TEST(PhraseTree, EntryNamedLikeItsOwnCategoryGetsOnlyLaterEntries) {
    const std::vector<PhraseRow> rows = {{"A", ""}, {"A", "A"}, {"x", "A"}};
    // Node 1 (A<0) does not receive itself. Only x, which comes after it, is placed under both
    // node 0 and node 1.
    EXPECT_EQ(shown(build_phrase_tree(rows)), QStringList({"A", "A<0", "x<0", "x<1"}));
}

class PhraseTableTest : public charttest::ChartTest {
protected:
    QStringList rows() {
        QStringList out;
        for (const PhraseRow& r : read_phrase_rows(db_, summary_table())) out << r.name + "|" + r.category;
        return out;
    }
};

TEST_F(PhraseTableTest, RenameCarriesEntriesAndDeleteTakesEveryRowOfTheName) {
    const PhraseTable t = summary_table();
    add_phrase(db_, t, "差旅", {});
    add_phrase(db_, t, "报销", "差旅");
    add_phrase(db_, t, "采购", {});
    add_phrase(db_, t, "报销", "采购");
    rename_phrase(db_, t, "差旅", "出差");
    // The rename rewrites both the category row and the category of its entries.
    EXPECT_EQ(rows(), QStringList({"出差|", "报销|出差", "采购|", "报销|采购"}));
    // 报销 has two rows, and the one that comes first in table order gives its category.
    EXPECT_EQ(phrase_category(db_, t, "报销"), "出差");
    delete_phrase(db_, t, "报销");
    EXPECT_EQ(rows(), QStringList({"出差|", "采购|"}));
}

TEST_F(PhraseTableTest, QuotesAndPercentSignsAreStoredAndFoundExactly) {
    const PhraseTable t = summary_table();
    add_phrase(db_, t, "利润'分配", {});
    add_phrase(db_, t, "提取10%公积", "利润'分配");
    add_phrase(db_, t, "提取10_公积", "利润'分配");
    EXPECT_EQ(phrase_category(db_, t, "提取10%公积"), "利润'分配");
    rename_phrase(db_, t, "利润'分配", "分配'利润");
    // A LIKE on '提取10%公积' would also match 提取10_公积. Only the exact name goes.
    delete_phrase(db_, t, "提取10%公积");
    EXPECT_EQ(rows(), QStringList({"分配'利润|", "提取10_公积|分配'利润"}));
}

}  // namespace
}  // namespace accounts
