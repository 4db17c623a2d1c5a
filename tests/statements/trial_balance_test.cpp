// The trial balance builds over small books with marker rows as posting and
// month-end closing write them.
#include <gtest/gtest.h>

#include <QStringList>
#include <sqlite3.h>

#include <algorithm>

#include "ledger_books.h"
#include "statements/trial_balance.h"
#include "support/planted_triggers.h"

using namespace stmttest;
using statements::BalanceFilter;
using statements::TrialBalanceFigures;

namespace {

// Account names put a backslash between levels: kBankLeaf and kPayableLeaf sit one level down,
// kReceivableDeep two, with kReceivableMiddle between it and kReceivable.
const QString kCash = QStringLiteral("库存现金");
const QString kBank = QStringLiteral("银行存款");
const QString kBankLeaf = QStringLiteral("银行存款\\工行");
const QString kReceivable = QStringLiteral("应收账款");
const QString kReceivableMiddle = QStringLiteral("应收账款\\华东");
const QString kReceivableDeep = QStringLiteral("应收账款\\华东\\甲公司");
// The apostrophe in this leaf's name is read back both by the row checks and by the formula test,
// so builds and lookups must carry a quote in an account name through.
const QString kReceivableQuote = QStringLiteral("应收账款\\乙'公司");
const QString kPayable = QStringLiteral("应付账款");
const QString kPayableLeaf = QStringLiteral("应付账款\\丙公司");
const QString kRevenue = QStringLiteral("主营业务收入");

// Expected figures of one row: opening, month opening, month, year to date,
// month end, each debit then credit.
struct Row {
    // Ten figures in the order figures_of returns them, so index i in expect_rows compares like
    // with like.
    QString account;
    double f[10];
};

// Flattens a built row into the order Row::f uses: debit then credit for opening, month opening,
// month, year to date and closing.
std::vector<double> figures_of(const TrialBalanceFigures& t) {
    return {t.opening_debit, t.opening_credit, t.month_opening_debit, t.month_opening_credit, t.month_debit,
            t.month_credit,  t.year_debit,     t.year_credit,         t.closing_debit,       t.closing_credit};
}

// Builds on StatementsBooksTest, whose db_, books_ and set_open_month every helper here uses.
class TrialBalanceTest : public StatementsBooksTest {
protected:
    // Ten accounts under three classes; kReceivableMiddle is charted but holds no opening or line
    // of its own.
    void chart() {
        books_.chart({kCash, kBank, kBankLeaf, kReceivable, kReceivableMiddle, kReceivableDeep, kReceivableQuote},
                     QStringLiteral("资产类"));
        books_.chart({kPayable, kPayableLeaf}, QStringLiteral("负债类"));
        books_.chart({kRevenue}, QStringLiteral("损益类"));
    }

    // Openings, January and February posted and closed, months up to
    // `closed_through` closed, a February voucher entered after its closing
    // and the vouchers of March.
    void standard_books(int closed_through = 2, int open_month = 3) {
        chart();
        // Openings sit on leaves and on kCash only; top-level rows get theirs by summing, e.g.
        // kReceivable opens at 2000 + 500 = 2500.
        books_.opening(kCash, 1000, 0);
        books_.opening(kBankLeaf, 5000, 0);
        books_.opening(kReceivableDeep, 2000, 0);
        books_.opening(kReceivableQuote, 500, 0);
        books_.opening(kPayableLeaf, 0, 3000);
        // January's two pages are posted and January closed before February's pages go in.
        books_.post(1, 10, {{kBankLeaf, 1000, 0}, {kRevenue, 0, 1000}});
        books_.post(1, 20, {{kCash, 300, 0}, {kReceivableDeep, 0, 300}});
        books_.close(1);
        books_.post(2, 5, {{kPayableLeaf, 800, 0}, {kBankLeaf, 0, 800}});
        books_.post(2, 6, {{kCash, 50, 0}, {kReceivableQuote, 0, 50}});
        books_.close(2);
        // Entered into February after February closed; the month 2 and month 3 expectations count
        // it in neither, e.g. kCash's March month is 25.5, not 7802.5.
        books_.voucher(2, 20, {{kCash, 7777, 0}, {kRevenue, 0, 7777}}, false);
        // Voucher 3/2 passes true and 3/3 and 3/4 false; the month 3 figures count all three since
        // March is the open month.
        books_.voucher(3, 2, {{kReceivableDeep, 400, 0}, {kRevenue, 0, 400}}, true);
        books_.voucher(3, 3, {{kCash, 25.5, 0}, {kBankLeaf, 0, 25.5}}, false);
        // The blank third line has no account and no amount and must add nothing: kBank's March
        // month stays 100 debit, 25.5 credit.
        books_.voucher(3, 4, {{kPayableLeaf, 0, 100}, {kBankLeaf, 100, 0}, {QString(), 0, 0}}, false);
        // With the default closed_through of 2 this loop closes nothing and March stays open.
        for (int m = 3; m <= closed_through; ++m) books_.close(m);
        set_open_month(open_month);
    }

    // An empty optional means the build wrote no row for that account.
    std::optional<TrialBalanceFigures> row(const QString& account) {
        return statements::trial_balance_lookup(db_)(account);
    }

    // Sorted so comparisons ignore the order the build writes rows in.
    QStringList accounts() {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(QStringLiteral("select 科目 from 试算平衡表")));
        QStringList out;
        for (; !rs.eof(); rs.move_next()) {
            QString a;
            rs.read_text(QStringLiteral("科目"), a);
            out << a;
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // A missing row ends the check of the remaining rows, since ASSERT_TRUE returns from this
    // function; figures must agree within 1e-9.
    void expect_rows(const std::vector<Row>& rows, const char* what) {
        for (const Row& r : rows) {
            const auto got = row(r.account);
            ASSERT_TRUE(got) << what << ": no row for " << r.account.toStdString();
            const std::vector<double> f = figures_of(*got);
            for (int i = 0; i < 10; ++i)
                EXPECT_NEAR(f[i], r.f[i], 1e-9) << what << ": " << r.account.toStdString() << " column " << i;
        }
    }
};

// Sorts a copy to match the order accounts() returns.
QStringList sorted(QStringList l) {
    std::sort(l.begin(), l.end());
    return l;
}

}  // namespace

TEST_F(TrialBalanceTest, StatementBuildOfClosedAndOpenMonths) {
    standard_books();
    // Rows: leaf and top-level accounts; the middle level has none.
    statements::build_statement_trial_balance(db_, 2015, 2);
    // Top-level rows appear even where only leaves carry lines, e.g. kBank, kReceivable and
    // kPayable.
    EXPECT_EQ(accounts(), sorted({kCash, kBank, kBankLeaf, kReceivable, kReceivableDeep, kReceivableQuote, kPayable,
                                  kPayableLeaf, kRevenue}));
    EXPECT_FALSE(row(kReceivableMiddle));

    // Worked example, month 2 kCash: month opening 1000 + 300 = 1300, month 50, year 300 + 50 =
    // 350, closing 1350; month 3 kBank closes at 5200 + 100 - 25.5 = 5274.5.
    const struct {
        int month;
        std::vector<Row> rows;
    } months[] = {
        {1,
         {{kCash, {1000, 0, 1000, 0, 300, 0, 300, 0, 1300, 0}},
          {kBank, {5000, 0, 5000, 0, 1000, 0, 1000, 0, 6000, 0}},
          {kRevenue, {0, 0, 0, 0, 0, 1000, 0, 1000, 0, 1000}}}},
        // closed: the later February voucher of 7777 changes nothing
        {2,
         {{kCash, {1000, 0, 1300, 0, 50, 0, 350, 0, 1350, 0}},
          {kBank, {5000, 0, 6000, 0, 0, 800, 1000, 800, 5200, 0}},
          {kBankLeaf, {5000, 0, 6000, 0, 0, 800, 1000, 800, 5200, 0}},
          {kReceivable, {2500, 0, 2200, 0, 0, 50, 0, 350, 2150, 0}},
          {kReceivableDeep, {2000, 0, 1700, 0, 0, 0, 0, 300, 1700, 0}},
          {kReceivableQuote, {500, 0, 500, 0, 0, 50, 0, 50, 450, 0}},
          {kPayable, {0, 3000, 0, 3000, 800, 0, 800, 0, 0, 2200}},
          {kRevenue, {0, 0, 0, 1000, 0, 0, 0, 1000, 0, 1000}}}},
        // open: February's year to date plus the month's pages, unaudited ones
        // included; the deep leaf adds to its own row and the top level only
        {3,
         {{kCash, {1000, 0, 1350, 0, 25.5, 0, 375.5, 0, 1375.5, 0}},
          {kBank, {5000, 0, 5200, 0, 100, 25.5, 1100, 825.5, 5274.5, 0}},
          {kBankLeaf, {5000, 0, 5200, 0, 100, 25.5, 1100, 825.5, 5274.5, 0}},
          {kReceivable, {2500, 0, 2150, 0, 400, 0, 400, 350, 2550, 0}},
          {kReceivableDeep, {2000, 0, 1700, 0, 400, 0, 400, 300, 2100, 0}},
          {kReceivableQuote, {500, 0, 450, 0, 0, 0, 0, 50, 450, 0}},
          {kPayable, {0, 3000, 0, 2200, 0, 100, 800, 100, 0, 2300}},
          {kPayableLeaf, {0, 3000, 0, 2200, 0, 100, 800, 100, 0, 2300}},
          {kRevenue, {0, 0, 0, 1000, 0, 400, 0, 1400, 0, 1400}}}},
    };
    for (const auto& m : months) {
        // The flag is set to 1 before each build and expected back at 0, so every statement build
        // clears it whatever set it before.
        g_analysis_trial_balance_built = 1;
        statements::build_statement_trial_balance(db_, 2015, m.month);
        EXPECT_EQ(g_analysis_trial_balance_built, 0);
        expect_rows(m.rows, ("month " + std::to_string(m.month)).c_str());
    }
    // A set made before the template's index on 摘要 reads the same figures.
    ASSERT_TRUE(db_.execute(QStringLiteral("drop index 明细账_摘要_凭证日期")));
    // The same three months rebuilt with the index dropped must give the same figures.
    for (const auto& m : months) {
        statements::build_statement_trial_balance(db_, 2015, m.month);
        expect_rows(m.rows, ("older set, month " + std::to_string(m.month)).c_str());
    }
    // An empty last SQL error text shows no statement in these builds failed.
    EXPECT_EQ(platform::db::last_sql_error_text().toStdString(), "");
}

TEST_F(TrialBalanceTest, JanuaryOpenAndSetStartedInMarch) {
    chart();
    books_.opening(kCash, 1000, 0);
    books_.opening(kPayableLeaf, 0, 40);
    books_.voucher(1, 5, {{kCash, 10, 0}, {kRevenue, 0, 10}}, false);
    // With January open the month opening equals the year opening and the unaudited voucher
    // counts: kCash 1000 + 10 = 1010, kPayable keeps its 40 credit from the leaf's opening.
    set_open_month(1);
    statements::build_statement_trial_balance(db_, 2015, 1);
    expect_rows({{kCash, {1000, 0, 1000, 0, 10, 0, 10, 0, 1010, 0}},
                 {kPayable, {0, 40, 0, 40, 0, 0, 0, 0, 0, 40}},
                 {kRevenue, {0, 0, 0, 0, 0, 10, 0, 10, 0, 10}}},
                "January open");

    // A full page: its seventh line counts like the others.
    ASSERT_TRUE(db_.execute(QStringLiteral("delete from 凭证库")));
    // A revenue credit of 60 and six cash lines of 10 make seven lines on one page; kCash's month
    // must be the full 60, not 50.
    std::vector<Line> full{{kRevenue, 0, 60}};
    for (int n = 2; n <= 7; ++n) full.push_back({kCash, 10, 0});
    books_.voucher(1, 6, full, false);
    statements::build_statement_trial_balance(db_, 2015, 1);
    expect_rows({{kCash, {1000, 0, 1000, 0, 60, 0, 60, 0, 1060, 0}}, {kRevenue, {0, 0, 0, 0, 0, 60, 0, 60, 0, 60}}},
                "a page of seven lines");

    // Started in March: the year to date brought in stands in February.
    ASSERT_TRUE(db_.execute(QStringLiteral("delete from 凭证库")));
    // kCash gets a year to date of 200 debit and 50 credit before March, so month opening is 1000
    // + 200 - 50 = 1150, year to date 205/50 after March's 5, closing 1155.
    books_.brought_in(3, kCash, 200, 50);
    books_.voucher(3, 9, {{kCash, 5, 0}, {kRevenue, 0, 5}}, true);
    set_open_month(3);
    statements::build_statement_trial_balance(db_, 2015, 3);
    expect_rows({{kCash, {1000, 0, 1150, 0, 5, 0, 205, 50, 1155, 0}}}, "started in March");
}

TEST_F(TrialBalanceTest, ListingFilter) {
    standard_books();
    g_trial_balance_mode = 1;
    // Classes default to all_account_classes, so only the [全部] cases below narrow them.
    const auto filter = [](const QString& account, bool leaves, QStringList classes = statements::all_account_classes()) {
        BalanceFilter f;
        f.account = account;
        f.with_leaf_accounts = leaves;
        f.classes = classes;
        return f;
    };
    // A middle-level account alone yields no row, and with leaves only its leaf; [全部] lists the
    // chosen classes' top levels, plus leaves when asked; an empty class list gives nothing, and a
    // name containing % matches no row.
    const struct {
        BalanceFilter filter;
        QStringList rows;
    } cases[] = {
        {filter(kReceivable, false), {kReceivable}},
        {filter(kReceivable, true), {kReceivable, kReceivableDeep, kReceivableQuote}},
        {filter(kReceivableMiddle, false), {}},
        {filter(kReceivableMiddle, true), {kReceivableDeep}},
        {filter(QStringLiteral("[全部]"), false, statements::classes_from_path(QStringLiteral("/负债类"))), {kPayable}},
        {filter(QStringLiteral("[全部]"), true, {QStringLiteral("负债类")}), {kPayable, kPayableLeaf}},
        {filter(QStringLiteral("[全部]"), false, {}), {}},
        {filter(QStringLiteral("应收%"), true), {}},
    };
    for (const auto& c : cases) {
        statements::build_statement_trial_balance(db_, 2015, 3, c.filter);
        EXPECT_EQ(accounts(), sorted(c.rows)) << c.filter.account.toStdString() << " " << c.filter.with_leaf_accounts;
    }
    // Without its leaves the top-level row still takes their open-month lines.
    statements::build_statement_trial_balance(db_, 2015, 3, filter(kReceivable, false));
    // The figures match the unfiltered March row, 2150 + 400 = 2550, though the leaves carrying
    // those lines are left out of the listing.
    expect_rows({{kReceivable, {2500, 0, 2150, 0, 400, 0, 400, 350, 2550, 0}}}, "filtered");
    EXPECT_EQ(platform::db::last_sql_error_text().toStdString(), "");
}

TEST_F(TrialBalanceTest, AnalysisMonthChoice) {
    const struct {
        const char* what;
        int closed_through;
        int month;
        bool december_line;
        int carry;  // 0 none, 1 all accounts, 2 all but 银行存款
        double cash_ytd;
    } cases[] = {
        {"January", 2, 1, false, 0, 300},
        {"open May", 4, 5, false, 0, 350},
        {"open December", 11, 12, true, 0, 350},
        {"closed December", 12, 12, true, 1, 351},
        {"closed December without bank rows", 12, 12, true, 2, 351},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case empties the four tables and rebuilds books_ in place, so the LedgerBooks
        // helper starts over on the same db_ and year 2015.
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 会计科目")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 明细账")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 总账库")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 凭证库")));
        books_.~LedgerBooks();
        new (&books_) LedgerBooks(db_, 2015);
        // December cases close months 3 to 11 and post a December line of 1 to kCash; open
        // December also gets an unaudited voucher of the same.
        if (c.december_line) {
            standard_books(2, 12);
            for (int m = 3; m <= 11; ++m) books_.close(m);
            books_.post(12, 3, {{kCash, 1, 0}, {kRevenue, 0, 1}});
            if (c.closed_through == 12) books_.close(12);
            else books_.voucher(12, 3, {{kCash, 1, 0}, {kRevenue, 0, 1}}, false);
        } else {
            standard_books(c.closed_through, c.month);
        }
        if (c.carry) books_.carry_forward(c.carry == 2 ? kBank : QString());
        // Two more December vouchers after set-up; neither moves kCash's analysis figures,
        // including the 10 credit of the second.
        books_.voucher(12, 8, {{kReceivableQuote, 60, 0}, {kRevenue, 0, 60}}, false);
        books_.voucher(12, 9, {{kPayableLeaf, 10, 0}, {kCash, 0, 10}, {kReceivable, 7, 0}}, true);

        statements::build_analysis_trial_balance(db_, 2015, c.month);
        EXPECT_EQ(g_analysis_trial_balance_built, 1);
        EXPECT_EQ(g_analysis_open_month_added, 0);
        // Analysis rows keep the month columns at zero and count only closed months in the year to
        // date: open December gives 350 though a posted 1 exists, closed December 351, January
        // 300.
        expect_rows({{kCash, {1000, 0, 0, 0, 0, 0, c.cash_ytd, 0, 1000 + c.cash_ytd, 0}}}, c.what);

        // Only the December cases go on to the open-month addition.
        if (c.month != 12) continue;
        // In these cases carry 0 goes with December still open; after a carry forward the addition
        // does nothing and its flag stays 0.
        const bool open = c.carry == 0;
        // Adds the open December's lines to receivable and payable sub-accounts: kReceivableQuote
        // takes the 60 debit (500 - 50 + 60 = 510), kPayableLeaf the 10 (3000 - 800 - 10 = 2190).
        statements::add_open_month_receivable_payable_lines(db_, 2015, 12);
        EXPECT_EQ(g_analysis_open_month_added, open ? 1 : 0);
        // Checked after the first and second calls: repeating the addition leaves the same
        // figures.
        for (int again = 0; again < 2; ++again) {
            // sub-accounts of the four take the open month; top levels and
            // other accounts keep the analysis build's figures
            expect_rows({{kReceivableQuote, {500, 0, 0, 0, 0, 0, open ? 60.0 : 0, 50, open ? 510.0 : 450, 0}},
                         {kPayableLeaf, {0, 3000, 0, 0, 0, 0, open ? 810.0 : 800, 0, 0, open ? 2190.0 : 2200}},
                         {kReceivable, {2500, 0, 0, 0, 0, 0, 0, 350, 2150, 0}},
                         {kCash, {1000, 0, 0, 0, 0, 0, c.cash_ytd, 0, 1000 + c.cash_ytd, 0}}},
                        again ? "second addition" : "first addition");
            statements::add_open_month_receivable_payable_lines(db_, 2015, 12);
        }
    }
    // A statements build takes the table back from the analysis.
    statements::build_statement_trial_balance(db_, 2015, 12);
    EXPECT_EQ(g_analysis_trial_balance_built, 0);
    EXPECT_EQ(platform::db::last_sql_error_text().toStdString(), "");
}

TEST_F(TrialBalanceTest, FormulasReadTheBuiltTable) {
    standard_books();
    statements::build_statement_trial_balance(db_, 2015, 2);
    statements::FormulaContext ctx;
    // Formulas read their figures through the same lookup the row checks use, so they see
    // February's build.
    ctx.figures = statements::trial_balance_lookup(db_);
    const auto shown = [&](const QString& f) {
        return statements::format_two_decimals(statements::evaluate_report_formula(f, ctx));
    };
    // The leaf's closing debit is 500 - 50 = 450.
    EXPECT_EQ(shown(QStringLiteral("取期末数(\"应收账款\\乙'公司\",\"借\")")), QStringLiteral("450.00"));
    // A credit balance reads as a negative debit: 2150 - 2200 = -50.
    EXPECT_EQ(shown(QStringLiteral("取期末数(\"应收账款\",\"借\")+取期末数(\"应付账款\",\"借\")")),
              QStringLiteral("-50.00"));
    EXPECT_EQ(shown(QStringLiteral("取本年累计数(\"主营业务收入\",\"贷\")")), QStringLiteral("1000.00"));
    // An account with no row in the table reads as 0.
    EXPECT_EQ(shown(QStringLiteral("取期末数(\"应收账款\\华东\",\"借\")")), QStringLiteral("0.00"));
    EXPECT_EQ(platform::db::last_sql_error_text().toStdString(), "");
}

// A statement that fails goes to the error box and leaves no build behind:
// neither half of this one nor the last one, read as this month's.
TEST_F(TrialBalanceTest, FailedBuildLeavesTheTableEmpty) {
    standard_books();
    // January's build leaves rows behind, so an empty table later can only come from the failed
    // build.
    statements::build_statement_trial_balance(db_, 2015, 1);
    ASSERT_FALSE(accounts().isEmpty());
    char* err = nullptr;
    testsupport::allow_triggers(db_.handle());
    // The trigger aborts every update of 本月发生借方, so the February build fails partway.
    ASSERT_EQ(sqlite3_exec(db_.handle(),
                           "CREATE TRIGGER 拒绝 BEFORE UPDATE OF 本月发生借方 ON 试算平衡表 "
                           "BEGIN SELECT RAISE(ABORT, '拒绝'); END",
                           nullptr, nullptr, &err),
              SQLITE_OK)
        << (err ? err : "");
    // The failure must reach the error text and leave the table with no rows, neither January's
    // nor part of February's.
    statements::build_statement_trial_balance(db_, 2015, 2);
    EXPECT_NE(platform::db::last_sql_error_text(), QString());
    EXPECT_TRUE(accounts().isEmpty());
}
