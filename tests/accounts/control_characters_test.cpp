// Names and search texts with control characters are refused before any
// statement: a NUL would end the text inside SQLite, so the stored name would
// not be the typed one.
#include <gtest/gtest.h>

#include <functional>

#include "accounts/account_add.h"
#include "accounts/account_rename.h"
#include "accounts/chart.h"
#include "accounts/opening_balances.h"
#include "accounts/summaries.h"
#include "chart_fixture.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/names.h"
#include "shell/account_sets.h"

using namespace accounts;

namespace {

class ControlCharactersTest : public charttest::ChartTest {
protected:
    // Everything a refused name could have changed.
    QString state() {
        // Joins the row counts of the chart, summary and user tables and the count of accounts
        // named 库存现金 with "|", so any write by a refused call changes the text.
        return QString::number(number("select count(*) as n from 会计科目")) + "|" +
               QString::number(number("select count(*) as n from 摘要库")) + "|" +
               QString::number(number("select count(*) as n from 用户")) + "|" +
               QString::number(accounts_named("库存现金"));
    }
};

// The accepted texts show that a quote, the LIKE wildcards and the ideographic space U+3000 are no
// control characters; the refused ones cover NUL, tab, newline, DEL 0x7F and the C1 control
// U+0085.
TEST(ControlCharacters, TheSharedCheck) {
    const struct {
        QString text;
        bool refused;
    } cases[] = {
        {QStringLiteral("工商银行"), false},
        {QStringLiteral("O'Neil 50%_[]"), false},
        {QStringLiteral("全角\u3000空格"), false},
        {QStringLiteral("a") + QChar(0) + "b", true},
        {QStringLiteral("a\tb"), true},
        {QStringLiteral("a\nb"), true},
        {QStringLiteral("a\x7f"), true},
        {QStringLiteral("a") + QChar(0x85), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::text::has_control_characters(c.text), c.refused) << c.text.toStdString();
        // name_and_direction_problem returns an empty text for an acceptable name, so emptiness is
        // the opposite of refusal.
        EXPECT_EQ(name_and_direction_problem(c.text, "借").isEmpty(), !c.refused) << c.text.toStdString();
    }
    EXPECT_EQ(name_and_direction_problem(QStringLiteral("a\tb"), "借"), platform::text::kControlCharactersRefusal);
    // fits_file_name counts UTF-8 bytes: 255 x fit, 250 x with 6 more make 256 and do not, and 86
    // 账 of three bytes each make 258.
    EXPECT_TRUE(platform::text::fits_file_name(QString(255, u'x')));
    EXPECT_FALSE(platform::text::fits_file_name(QString(250, u'x'), 6));
    EXPECT_FALSE(platform::text::fits_file_name(QString(86, u'账')));  // 258 bytes
}

// Each call gets a name or search text holding a NUL or tab and must report failure with no SQL
// error text and no change to state(), so the refusal comes before any statement.
TEST_F(ControlCharactersTest, NoStatementRunsForSuchANameOrSearch) {
    const QString nul = QStringLiteral("现金") + QChar(0) + QStringLiteral("x");
    const QString before = state();
    const struct {
        const char* what;
        std::function<bool()> refused;
    } cases[] = {
        {"add an account",
         [&] {
             const NewAccount a{"1001009", QStringLiteral("库存现金"), nul, QStringLiteral("资产类"), "借", 1, false};
             return accounts::add_account(db_, a, {}).outcome == AddResult::Outcome::failed;
         }},
        {"rename an account",
         [&] {
             const AccountChange ch{QStringLiteral("库存现金"), {}, nul, "1001", "借", false};
             return change_account(db_, ch).outcome == ChangeResult::Outcome::failed;
         }},
        {"add a summary", [&] { return !add_phrase(db_, summary_table(), nul, {}); }},
        {"rename a summary", [&] { return !rename_phrase(db_, summary_table(), QStringLiteral("收款"), "a\tb"); }},
        {"add a user", [&] { return !shell::add_user(db_, nul, "pw", 0); }},
        {"search the chart", [&] { return search_accounts(db_, nul).empty(); }},
        {"opening-balance leaf test", [&] { return !opening_account_is_leaf(db_, nul); }},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an error left by an earlier case cannot hide or fake this
        // one's.
        platform::db::clear_sql_error_text();
        EXPECT_TRUE(c.refused()) << c.what;
        EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty()) << c.what;
        EXPECT_EQ(state(), before) << c.what;
    }
    // The same calls with a plain name do write.
    EXPECT_TRUE(add_phrase(db_, summary_table(), QStringLiteral("收款"), {}));
    EXPECT_TRUE(shell::add_user(db_, QStringLiteral("出纳"), "pw", 0));
    EXPECT_FALSE(search_accounts(db_, QStringLiteral("kc")).empty());
}

}  // namespace
