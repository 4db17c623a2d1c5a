#pragma once
// Vouchers of January 2015 for the voucher search and the browser, on the
// fixture books. Each voucher is there for a condition:
//   1  5 Jan  销售商品     应收账款 D 23,400 / 主营业务收入 C 20,000 / 销项税额 C 3,400
//   2 10 Jan  购办公用品   管理费用\办公费 D 1,000 / 库存现金 C 1,000
//   3 15 Jan  收回货款     银行存款 D 10,000 / 应收账款 C 10,000            (posted)
//   4 20 Jan  结转成本     主营业务成本 D 800 / 库存商品 C 800, 8 units     (not audited)
//   5 22 Jan  two pages:   提现: 库存现金 D 50 / 银行存款 C 50;
//                          page 2 张'三报销: 管理费用\办公费 D 30 / 库存现金 C 30
//   6 25 Jan  冲销预收     银行存款 D 500 / 应收账款 C 500, and 应收账款 named
//                          on a line without amounts
//   7 28 Jan  折扣10%返利  销售费用 D 10 / 库存现金 C 10
//   8 30 Jan  购100件      原材料 D 1,234.5, 10 units / 应付账款 C 1,234.5
//   1  3 Feb  another month: 银行存款 D 1 / 库存现金 C 1
#include <vector>

#include "platform/text/dates.h"
#include "shell/globals.h"
#include "support/fixture_books.h"

namespace reviewtest {

using fixturebooks::Line;

class ReviewBooks : public fixturebooks::FixtureBooks {
protected:
    void SetUp() override {
        FixtureBooks::SetUp();
        if (HasFatalFailure()) return;
        g_amount_decimals = 2;
        set_period(1);
        add_voucher(1, 5, 1, {{{"销售商品", "应收账款", 23400, 0, 0},
                               {"销售商品", "主营业务收入", 0, 20000, 0},
                               {"销售商品", "应交税费\\应交增值税\\销项税额", 0, 3400, 0}}});
        add_voucher(1, 10, 2, {{{"购办公用品", "管理费用\\办公费", 1000, 0, 0}, {"购办公用品", "库存现金", 0, 1000, 0}}});
        add_voucher(1, 15, 3, {{{"收回货款", "银行存款", 10000, 0, 0}, {"收回货款", "应收账款", 0, 10000, 0}}});
        exec("update 凭证库 set 登账='王记账' where 月编号=3");
        add_voucher(1, 20, 4, {{{"结转成本", "主营业务成本", 800, 0, 0}, {"结转成本", "库存商品", 0, 800, 8}}},
                    false);
        add_voucher(1, 22, 5,
                    {{{"提现", "库存现金", 50, 0, 0}, {"提现", "银行存款", 0, 50, 0}},
                     {{"张'三报销", "管理费用\\办公费", 30, 0, 0}, {"张'三报销", "库存现金", 0, 30, 0}}});
        // The voucher window refuses a line without amounts: an older file's page.
        store_raw_page(1, 25, 6,
                       {{"冲销预收", "银行存款", 500, 0, 0}, {"冲销预收", "应收账款", 0, 500, 0}, {"备注", "应收账款", 0, 0, 0}});
        add_voucher(1, 28, 7, {{{"折扣10%返利", "销售费用", 10, 0, 0}, {"折扣10%返利", "库存现金", 0, 10, 0}}});
        add_voucher(1, 30, 8, {{{"购100件", "原材料", 1234.5, 0, 10}, {"购100件", "应付账款", 0, 1234.5, 0}}});
        add_voucher(2, 3, 1, {{{"另一月", "银行存款", 1, 0, 0}, {"另一月", "库存现金", 0, 1, 0}}});
    }

    // Saves a voucher's pages; the save puts the totals of the whole voucher
    // on its last page only.
    void add_voucher(int month, int day, int number, const std::vector<std::vector<Line>>& pages,
                     bool audited = true) {
        const int n = int(pages.size());
        for (int p = 0; p < n; ++p) add_page(month, day, number, pages[size_t(p)], p + 1, n, audited);
    }

    static platform::text::OleDate day(int m, int d) {
        platform::text::OleDate o = 0;
        platform::text::ole_from_ymd(2015, m, d, o);
        return o;
    }
};

}  // namespace reviewtest
