#pragma once
// Fixture books for the tests of posting, closing and the books: a year data
// set made from the template (TempRunDir::make_year_folder) with the
// template's chart, 管理费用\办公费 added and quantities on 库存商品,
// opening figures saved and enabled through the enabling routines, and
// vouchers saved and audited through the voucher routines on a connection of
// their own, as the voucher window saves and audits them. Library
// `fixture_books` (links vouchers, accounts and shell).
#include <QStringList>

#include <optional>
#include <vector>

#include "accounts/opening_balances.h"
#include "closing/ledger_rows.h"
#include "shell/db_access.h"
#include "support/test_env.h"

namespace fixturebooks {

// Every row of a query, its fields joined by "|" (numbers as the program
// writes them, dates as "Y-M-D").
QStringList query_rows(shell::Connection& c, const QString& sql, const QVariantList& params = {});

struct Line {
    QString summary;
    QString account;
    double debit = 0;
    double credit = 0;
    double quantity = 0;
};

inline const QString kOperator = QStringLiteral("王记账");

class FixtureBooks : public testsupport::RunDirTest {
protected:
    // The set "测试(2015)": the template chart plus 管理费用\办公费.
    void SetUp() override;
    // Fails the test when a voucher was left before its last page.
    void TearDown() override;
    // Sets 启用日期 to the first of `start_month` 2015, enables the set with
    // `openings` (accounts::OpeningRow lists) and makes `period_month` the
    // open month; the operator is kOperator.
    void open_books(int start_month, int period_month, const accounts::OpeningRows& openings = {});
    // The openings of the January example: cash 2,000, bank 100,000, stock
    // 2,000 for 20 units, capital 104,000.
    static accounts::OpeningRows january_openings();
    // One page of voucher `number` of `month` of the open year (the year of
    // g_current_period; 2015 before one is set), entered by "张会计" in the
    // voucher window: the page goes into the window's page buffer, and the
    // voucher's last page (`page` = `pages`) saves the whole voucher as a new
    // one under that number, its totals on the last page; then, unless
    // `audited` is false, "李审核" audits it (the single-voucher audit). The
    // pages of a voucher come in page order, one voucher at a time, with one
    // date and one audit mark. A voucher the save refuses (unbalanced, a line
    // with an account and no amount or an amount and no account) fails the
    // test: such rows are stored with store_raw_page.
    void add_page(int month, int day, int number, const std::vector<Line>& lines, int page = 1, int pages = 1,
                  bool audited = true);
    // Stores one page in 凭证库 row by row as it stands, past the voucher
    // routines, its own sums as its totals: rows the voucher window never
    // writes (an unbalanced page, a line with an account and no amount, pages
    // of one voucher with different dates or audit marks), as a file from an
    // older program or a repair by hand may hold them.
    void store_raw_page(int month, int day, int number, const std::vector<Line>& lines, int page = 1, int pages = 1,
                        bool audited = true);
    // Audits the month's vouchers as the audit command does (the voucher
    // routines), as `auditor`.
    void audit_month(int month, const QString& auditor = QStringLiteral("李审核"));
    // The four vouchers of the January example.
    void add_january_vouchers();
    // Moves the open month (g_current_period) to `month` of 2015.
    void set_period(int month);

    void exec(const QString& sql);
    QStringList query(const QString& sql, const QVariantList& params = {}) { return query_rows(c_, sql, params); }
    // 明细账 from row `after` on (by 编号): date|number|summary|account|qd|d|qc|c.
    QStringList ledger(int after = 0);
    // Every stored table that posting writes, as rows, to compare before and after.
    QStringList dump();

    shell::Connection c_;

private:
    // The pages of the voucher being entered, up to its last.
    struct EnteredVoucher {
        int month = 0, day = 0, number = 0, pages = 0;
        bool audited = true;
        std::vector<std::vector<Line>> entered;  // the lines of the pages so far
    };
    std::optional<EnteredVoucher> entered_;
    void save_entered_voucher();
};

}  // namespace fixturebooks
