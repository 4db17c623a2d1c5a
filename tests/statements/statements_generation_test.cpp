// The statements window's window-free steps: the guards of 生成, the purge
// of stale marker rows and the listing's rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/sql_error_box.h"
#include "ledger_books.h"
#include "statements/statements_generation.h"
#include "statements/trial_balance.h"
#include "support/planted_triggers.h"

using namespace stmttest;
using namespace statements;

namespace {

// Sets only the year, month and report name; every other field keeps the value a default-built
// GenerateRequest has.
GenerateRequest request(const QString& year, const QString& month, const QString& name) {
    GenerateRequest r;
    r.year_text = year;
    r.month_text = month;
    r.report_name = name;
    return r;
}

// Starts at 0 so the helper still returns a defined value if ole_from_ymd does not write the date.
platform::text::OleDate date(int y, int m, int d) {
    platform::text::OleDate out = 0;
    platform::text::ole_from_ymd(y, m, d, out);
    return out;
}

}  // namespace

// Each case gives the data set's start month and open (period) month, both in 2015. With start 1
// and period 3, month 2 generates, month 3 is the open month (only the listing may show it) and
// month 4 has no data yet.
TEST(StatementsGuards, MonthsOfTheOpenYear) {
    struct Case {
        const char* name;
        const char* year;
        const char* month;
        int start_month, period_month;
        bool year_closed;
        GenerateVerdict verdict;
    };
    const std::vector<Case> cases = {
        {"1.资产负债表", "2015", "2", 1, 3, false, GenerateVerdict::Generate},
        {"1.资产负债表", "2015", "3", 1, 3, false, GenerateVerdict::OpenMonth},
        {"1.资产负债表", "2015", "03", 1, 3, false, GenerateVerdict::OpenMonth},  // read as a number
        {"3.科目余额表", "2015", "3", 1, 3, false, GenerateVerdict::Generate},   // the open month is listed
        {"1.资产负债表", "2015", "4", 1, 3, false, GenerateVerdict::NoSuchMonth},
        {"3.科目余额表", "2015", "4", 1, 3, false, GenerateVerdict::NoSuchMonth},
        {"1.资产负债表", "2014", "2", 1, 3, false, GenerateVerdict::NoSuchMonth},  // not this data set's year
        {"1.资产负债表", " 2015 ", "2", 1, 3, false, GenerateVerdict::Generate},
        {"1.资产负债表", "2015", "", 1, 3, false, GenerateVerdict::BeforeStart},
        {"1.资产负债表", "2015", "2.5", 1, 3, false, GenerateVerdict::BeforeStart},
        {"1.资产负债表", "2015", "3", 4, 6, false, GenerateVerdict::BeforeStart},  // started in April
        {"1.资产负债表", "2015", "1", 4, 6, false, GenerateVerdict::BeforeStart},
        {"1.资产负债表", "2015", "4", 4, 6, false, GenerateVerdict::Generate},
        {"1.资产负债表", "2015", "12", 1, 12, false, GenerateVerdict::YearNotClosed},
        {"3.科目余额表", "2015", "12", 1, 12, false, GenerateVerdict::YearNotClosed},
        {"1.资产负债表", "2015", "12", 1, 12, true, GenerateVerdict::Generate},
        {"3.科目余额表", "2015", "12", 1, 12, true, GenerateVerdict::Generate},
    };
    for (const Case& c : cases) {
        const GenerateRequest r = request(QString::fromUtf8(c.year), QString::fromUtf8(c.month), QString::fromUtf8(c.name));
        bool asked = false;
        // The closing callback is the only source of whether the year is closed; `asked` records
        // whether check_generate consulted it.
        const GenerateCheck got = check_generate(r, date(2015, c.period_month, 1), date(2015, c.start_month, 1), [&] {
            asked = true;
            return c.year_closed;
        });
        const std::string what = std::string(c.name) + " " + c.year + "/" + c.month;
        EXPECT_EQ(got.verdict, c.verdict) << what;
        // The year-closed question is put only for a trimmed month of "12" that passed the
        // month-range check. "4" with period 3 fails first and never asks, and neither does any
        // earlier month.
        EXPECT_EQ(asked, QString::fromUtf8(c.month).trimmed() == u"12" && c.verdict != GenerateVerdict::NoSuchMonth)
            << what;
    }
    // The messages and how they are shown.
    auto check = [](const char* month, int period) {
        return check_generate(request(QStringLiteral("2015"), QString::fromUtf8(month), kBalanceSheetName),
                              date(2015, period, 1), date(2015, 2, 1), [] { return false; });
    };
    // A month before the start gives this text, shown as information rather than as a warning.
    EXPECT_EQ(check("1", 3).message, "没有账套启用日期前的数据！请检查！");
    EXPECT_TRUE(check("1", 3).information);
    EXPECT_EQ(check("5", 3).message, "无此月份数据！");
    // Month 3 with period 3 is the open month, which is refused for the balance sheet.
    EXPECT_EQ(check("3", 3).message, "由于本月还未结账,当月数据只提供科目余额表实时查询。");
    EXPECT_FALSE(check("3", 3).information);
    // December is asked for with the year still open, since the callback returns false.
    EXPECT_EQ(check("12", 12).message, "无此月份数据！请检查！");
    // A later year data set holds every month from January.
    EXPECT_EQ(check_generate(request(QStringLiteral("2016"), QStringLiteral("1"), kBalanceSheetName), date(2016, 3, 1),
                             date(2015, 6, 1), [] { return false; })
                  .verdict,
              GenerateVerdict::Generate);
}

// Aggregate order: year, month, name, generated flag, then the name, year and month last shown.
// Here they all match, so the same report is already on screen.
TEST(StatementsGuards, RepeatTest) {
    GenerateRequest r{QStringLiteral("2015"), QStringLiteral("2"), kBalanceSheetName, true, kBalanceSheetName,
                      QStringLiteral("2015"), QStringLiteral("2")};
    auto verdict = [](const GenerateRequest& r) {
        return check_generate(r, date(2015, 3, 1), date(2015, 1, 1), [] { return false; }).verdict;
    };
    EXPECT_EQ(verdict(r), GenerateVerdict::AlreadyShown);
    GenerateRequest other = r;
    other.month_text = QStringLiteral("1");
    EXPECT_EQ(verdict(other), GenerateVerdict::Generate);
    other = r;
    other.generated = false;
    EXPECT_EQ(verdict(other), GenerateVerdict::Generate);
    other = r;
    // Even with every field matching, the listing name is never reported as already shown.
    other.report_name = other.last_name = kTrialBalanceListingName;  // the listing always regenerates
    EXPECT_EQ(verdict(other), GenerateVerdict::Generate);
    other = r;
    other.last_name = QStringLiteral("2.利润表");
    EXPECT_EQ(verdict(other), GenerateVerdict::Generate);
}

class PurgeTest : public StatementsBooksTest {};

// Two books share the chart: 银行存款 gains the sub-account 工行, while 库存现金 has none.
TEST_F(PurgeTest, DeletesOnlyMarkerRowsOfAccountsWithSubAccountRows) {
    books_.chart({QStringLiteral("银行存款"), QStringLiteral("银行存款\\工行"), QStringLiteral("库存现金")},
                 QStringLiteral("资产类"));
    // 银行存款 had an opening and a posted line before it was given 工行.
    books_.opening(QStringLiteral("银行存款"), 500, 0);
    books_.opening(QStringLiteral("库存现金"), 100, 0);
    books_.post(3, 2, {{QStringLiteral("银行存款"), 40, 0}, {QStringLiteral("库存现金"), 0, 40}});
    books_.post(3, 5, {{QStringLiteral("银行存款\\工行"), 10, 0}, {QStringLiteral("库存现金"), 0, 10}});
    auto rows = [&] {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(QStringLiteral("select 科目, 凭证编号 from 明细账 order by 编号")));
        QStringList out;
        for (; !rs.eof(); rs.move_next()) {
            QString a, n;
            rs.read_text(QStringLiteral("科目"), a);
            rs.read_text(QStringLiteral("凭证编号"), n);
            out << a + "|" + n;
        }
        return out;
    };
    // The 9999 marker row of 银行存款 goes because the account now has a sub-account; its posted line
    // stays. 库存现金's marker row stays because that account has no sub-account.
    EXPECT_EQ(purge_parent_rows_from_detail_ledger(db_), 1);
    EXPECT_EQ(rows(), QStringList({"库存现金|9999", "银行存款|1", "库存现金|1", "银行存款\\工行|1", "库存现金|1"}));
    // A second run finds nothing left to delete and changes no rows.
    EXPECT_EQ(purge_parent_rows_from_detail_ledger(db_), 0);
    EXPECT_EQ(rows().size(), 5);
}

// A statement of the purge that fails takes the others back with it: the
// work table and the ledger stay as they were, and the failure is told.
TEST_F(PurgeTest, AFailingStatementChangesNothing) {
    books_.chart({QStringLiteral("银行存款"), QStringLiteral("银行存款\\工行")}, QStringLiteral("资产类"));
    books_.opening(QStringLiteral("银行存款"), 500, 0);
    books_.post(3, 5, {{QStringLiteral("银行存款\\工行"), 10, 0}, {QStringLiteral("银行存款"), 0, 10}});
    // A row left in the work table before the purge must still be there after a failed purge.
    ASSERT_TRUE(db_.execute(QStringLiteral("insert into 清理临时表 (科目) values ('上次的科目')")));
    // Past the program's SQL dialect, which has no triggers.
    testsupport::allow_triggers(db_.handle());
    ASSERT_EQ(sqlite3_exec(db_.handle(),
                           "create temp trigger 不许删除 before delete on 明细账 begin select raise(abort, '不许删除'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Every row of a query, its fields joined by "|".
    auto table = [&](const QString& sql) {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(sql));
        QStringList out;
        for (; !rs.eof(); rs.move_next()) {
            QStringList fields;
            for (const QString& f : {QStringLiteral("科目"), QStringLiteral("凭证编号")}) {
                QString v;
                // A field is kept only when read_text succeeds, so the column list matches the
                // query used.
                if (rs.read_text(f, v)) fields << v;
            }
            out << fields.join(u'|');
        }
        return out;
    };
    const QString ledger_rows = QStringLiteral("select 科目, 凭证编号 from 明细账 order by 编号");
    const QStringList ledger = table(ledger_rows);
    // Clearing first ensures the contains() check below sees only this purge's error text.
    platform::db::clear_sql_error_text();
    // -1 reports the failure, unlike the deleted-row counts of 1 and 0 seen in the other test.
    EXPECT_EQ(purge_parent_rows_from_detail_ledger(db_), -1);
    EXPECT_TRUE(platform::db::last_sql_error_text().contains(QStringLiteral("不许删除")));
    // The work table keeps its earlier row, so its own changes were taken back too.
    EXPECT_EQ(table(QStringLiteral("select 科目 from 清理临时表")), QStringList{"上次的科目"});
    EXPECT_EQ(table(ledger_rows), ledger);
}

TEST_F(PurgeTest, ListingRowsAndTheirTexts) {
    books_.chart({QStringLiteral("库存现金"), QStringLiteral("银行存款"), QStringLiteral("银行存款\\工行")},
                 QStringLiteral("资产类"));
    books_.chart({QStringLiteral("实收资本")}, QStringLiteral("权益类"));
    books_.opening(QStringLiteral("库存现金"), 1000, 0);
    books_.opening(QStringLiteral("实收资本"), 0, 1000);
    books_.post(1, 5, {{QStringLiteral("银行存款\\工行"), 1000, 0}, {QStringLiteral("库存现金"), 0, 1000}});
    // January is closed and February opened before the trial balance for 2015/1 is built from the
    // closed month.
    books_.close(1);
    set_open_month(2);
    build_statement_trial_balance(db_, 2015, 1);
    // With false, every account is listed; the true call below drops accounts whose balance ends
    // at zero.
    const auto all = trial_balance_listing_rows(db_, false);
    QStringList accounts;
    for (const auto& r : all) accounts << r.account;
    // In account-code order (the order the chart was made in here).
    EXPECT_EQ(accounts, QStringList({"库存现金", "银行存款", "银行存款\\工行", "实收资本"}));
    // 库存现金 ends at zero after moving: the zero filter leaves it out.
    accounts.clear();
    for (const auto& r : trial_balance_listing_rows(db_, true)) accounts << r.account;
    EXPECT_EQ(accounts, QStringList({"银行存款", "银行存款\\工行", "实收资本"}));

    // 库存现金 opened at 1,000 debit and paid out 1,000, so it ends with direction 平. Amounts carry
    // thousands separators and two decimals.
    EXPECT_EQ(listing_row_texts(all[0], 2), QStringList({"库存现金", "借", "1,000.00", "借", "1,000.00", "0.00",
                                                          "1,000.00", "0.00", "1,000.00", "平", ""}));
    // 实收资本's opening balance of 1,000 is on the credit side, so it shows 贷.
    EXPECT_EQ(listing_row_texts(all[3], 2).mid(1, 2), QStringList({"贷", "1,000.00"}));

    // When all five classes are selected the scope collapses to [全部]; a single class is appended
    // after a slash.
    EXPECT_EQ(listing_scope_text(QStringLiteral("[全部]"), QStringLiteral("/资产类/负债类/权益类/成本类/损益类")),
              "科目：[全部]");
    EXPECT_EQ(listing_scope_text(QStringLiteral("[全部]"), QStringLiteral("/资产类")), "科目：[全部/资产类]");
    EXPECT_EQ(listing_scope_text(QStringLiteral("银行存款"), QString()), "科目：银行存款");
    // The footer date has no zero padding on month or day.
    EXPECT_EQ(footer_date_text(QDate(2015, 3, 9)), "2015.3.9");
}
