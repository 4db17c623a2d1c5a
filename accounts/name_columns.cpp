#include "accounts/name_columns.h"

namespace accounts {
namespace {

using R = NameColumnRole;
constexpr NameColumn kColumns[] = {
    {"会计科目", "科目名称", R::chart, true},
    {"会计科目", "上级科目", R::chart, true},
    // The carry-forward list is a work table that keeps its rows between
    // carry-forwards, so its names follow a rename.
    {"结转损益", "需要结转的科目", R::work, true},
    {"结转损益", "对应科目", R::work, true},
    {"科目余额表", "科目", R::books, true},
    {"明细账", "科目", R::books, true},
    {"总账库", "科目", R::books, true},
    {"账务初始化", "科目", R::books, true},
    {"凭证库", "科目1", R::vouchers, true},
    {"凭证库", "科目2", R::vouchers, true},
    {"凭证库", "科目3", R::vouchers, true},
    {"凭证库", "科目4", R::vouchers, true},
    {"凭证库", "科目5", R::vouchers, true},
    {"凭证库", "科目6", R::vouchers, true},
    {"凭证库", "科目7", R::vouchers, true},
    {"出库单", "存货科目", R::documents, true},
    {"出库单", "对应科目", R::documents, true},
    {"固定资产卡片", "折旧科目", R::documents, true},
    // Refilled by the routine that uses them before every use.
    {"凭证临时", "科目1", R::work, false},
    {"凭证临时", "科目2", R::work, false},
    {"凭证临时", "科目3", R::work, false},
    {"凭证临时", "科目4", R::work, false},
    {"凭证临时", "科目5", R::work, false},
    {"凭证临时", "科目6", R::work, false},
    {"凭证临时", "科目7", R::work, false},
    {"总账过渡", "科目", R::work, false},
    {"结转损益用余额表", "科目", R::work, false},
    {"试算平衡表", "科目", R::work, false},
    {"报表临时1", "科目", R::work, false},
    {"清理临时表", "科目", R::work, false},
    {"收发存月报表", "科目", R::work, false},
    {"账龄分析表", "科目", R::work, false},
    {"账龄分析表2", "科目", R::work, false},
    {"账龄分析表3", "科目", R::work, false},
};

}  // namespace

std::span<const NameColumn> account_name_columns() { return kColumns; }

}  // namespace accounts
