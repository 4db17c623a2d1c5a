// The fixed-asset card typed by the keyboard in the real program: the date
// put into service typed whole and left by Tab is that date, in the box and
// in the stored card, and 资产原值 after it gets only what is typed there; a
// text that is no date is refused in a box in front, the date box keeps the
// focus and the digits typed next never reach 资产原值.
//
// The books are generated before the program starts (no vouchers).
#include <gtest/gtest.h>

#include "platform/db/recordset.h"
#include "platform/paths.h"
#include "session/generated_set.h"
#include "session/session.h"
#include "shell/db_access.h"
#include "support/books_generator.h"

namespace {

using session::Session;
using session::Window;

class AssetCardSession : public ::testing::Test {
protected:
    void SetUp() override {
        session::Options options;
        // The program is not started yet, so the books can be generated in the session's run
        // folder first; s->start() at the end of SetUp launches it.
        options.start_program = false;
        s = std::make_unique<Session>(options);
        // Points generate_books at the session's run folder; the override is cleared again just
        // before the program starts.
        platform::set_run_dir_override(s->run_dir());
        testsupport::BooksSpec spec;
        // Twenty accounts and no voucher pages: the card needs a chart of accounts to pick from,
        // not any vouchers.
        spec.accounts = 20;
        spec.voucher_pages = 0;
        const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
        // A failed ASSERT here ends SetUp, so the program is never started for that test.
        ASSERT_TRUE(books.ok) << books.error.toStdString();
        set_name = spec.set_name;
        // An expense account the card may name, and the initials the picker finds it by.
        {
            // The block ends the connection's and recordset's lifetime before the override is
            // cleared and the program starts.
            shell::Connection c;
            ASSERT_TRUE(shell::connect_data_set(c, books.folder));
            platform::db::Recordset rs(c);
            // Picks a debit-side 损益类 leaf account (no account names it as 上级科目) with a non-empty
            // 记忆码 and no backslash in its name, in 科目代码 order; the doubled backslash in the C++
            // literal gives one backslash in the SQL.
            ASSERT_TRUE(rs.open(QStringLiteral(
                "select 科目名称, 记忆码 from 会计科目 where 科目分类 = '损益类' and 余额方向 = '借' and "
                "instr(科目名称, '\\') = 0 and 记忆码 <> '' and "
                "科目名称 not in (select 上级科目 from 会计科目 where 上级科目 is not null) order by 科目代码")));
            // Without such an account the picker step has nothing to find, so the test stops here.
            ASSERT_FALSE(rs.eof());
            // Only the first row, the lowest 科目代码, is read.
            rs.read_text(QStringLiteral("科目名称"), expense);
            rs.read_text(QStringLiteral("记忆码"), initials);
        }
        platform::set_run_dir_override(QString());
        s->start();
    }

    Window log_in() {
        s->step("log in to the generated set");
        return session::log_in(*s, set_name);
    }
    void wait_focus(const Window& w, const QString& control) {
        // The window is read afresh on each poll, so the focus flag follows the live program.
        s->wait_until(control + " has the focus", [&] { return s->window(w).find(control)->focus; });
    }
    QString text(const Window& w, const QString& control) { return s->window(w).find(control)->text; }

    std::unique_ptr<Session> s;
    QString set_name, expense, initials;
};

TEST_F(AssetCardSession, TypedInServiceDateIsThatDateAndTabLeavesTheValueAlone) {
    const Window main = log_in();
    s->step("固定资产卡片 in the sidebar opens the card; 新添 starts a new one");
    s->click(s->window(main), QStringLiteral("固定资产卡片"));
    const Window card = s->wait_front(QStringLiteral("卡片"));
    s->click(card, QStringLiteral("新添"));
    // After 新添 the focus is on 编辑框2, so the keystrokes that follow land there without a click.
    wait_focus(card, QStringLiteral("编辑框2"));
    // The 资产原值 box before anything is typed; the later checks compare against it to show that no
    // keystroke leaked into it.
    const QString value_before = text(card, QStringLiteral("编辑框4"));

    s->step("name and department typed, Tab into the date");
    s->type(QStringLiteral("电脑"));
    s->key("Tab");
    // Each Tab is followed by a wait for the next box, so typing never runs ahead of the focus.
    wait_focus(card, QStringLiteral("编辑框5"));
    s->type(QStringLiteral("财务部"));
    s->key("Tab");
    wait_focus(card, QStringLiteral("日期框1"));

    s->step("a text that is no date, then Tab: refused in front, the focus kept");
    // The date box's text before the bad entry; after the refusal the box must show this again.
    const QString shown_before = text(card, QStringLiteral("日期框1"));
    // A year and month with no day, so it names no single date.
    s->type("2023-7");
    s->key("Tab");
    // The test goes on only once a box holding 不是一个确定的日期 has come up and been answered with 确定.
    s->answer_box(QStringLiteral("确定"), QStringLiteral("不是一个确定的日期"));
    s->wait_text(card, QStringLiteral("日期框1"), shown_before);
    wait_focus(card, QStringLiteral("日期框1"));
    // The refused text did not move the focus, so 资产原值 is still untouched.
    EXPECT_EQ(text(card, QStringLiteral("编辑框4")), value_before);

    s->step("the whole date typed, then Tab: that date, the focus on 资产原值 with nothing typed in it");
    // Typed with no click: the date box still has the focus after the refusal.
    s->type("2023-07-01");
    s->key("Tab");
    s->wait_text(card, QStringLiteral("日期框1"), QStringLiteral("2023-07-01"));
    wait_focus(card, QStringLiteral("编辑框4"));
    EXPECT_EQ(text(card, QStringLiteral("编辑框4")), value_before);
    // Once 7200 is typed into the empty box, the box must read exactly 7200; any leftover
    // character from the date would show here.
    s->type("7200");
    s->wait_text(card, QStringLiteral("编辑框4"), QStringLiteral("7200"));
    EXPECT_EQ(text(card, QStringLiteral("日期框1")), QStringLiteral("2023-07-01"));

    s->step("the rest of the card, the expense account through the picker");
    // type_into names its box, so these entries do not depend on where the focus is.
    s->type_into(card, QStringLiteral("编辑框3"), QStringLiteral("36"));
    s->type_into(card, QStringLiteral("组合框1"), QStringLiteral("电子设备类"));
    // A click on 编辑框6 brings up the account picker rather than taking typed text.
    s->click(card, QStringLiteral("编辑框6"));
    const Window picker = s->wait_front(QStringLiteral("会计科目窗口"));
    s->type_into(picker, QStringLiteral("编辑框2"), initials);
    s->wait_until("the search finds " + expense, [&] {
        for (const session::Item& i : s->items(picker, QStringLiteral("查找科目超级列表框")))
            if (i.text == expense) return true;
        return false;
    });
    // The double click picks the account and closes the picker; the name then appears in 编辑框6.
    s->double_click_item(picker, QStringLiteral("查找科目超级列表框"), expense);
    s->wait_window_gone(picker);
    s->wait_text(card, QStringLiteral("编辑框6"), expense);

    s->step("保存 stores the date typed and the value typed");
    s->click(card, QStringLiteral("保存"));
    s->answer_box(QStringLiteral("确定"), QStringLiteral("保存成功"));
    // Waits until the save has reached the data set before the card is read back.
    s->wait_rows(QStringLiteral("select 1 from 固定资产卡片"));
    const auto rows = s->query(QStringLiteral("select 投入使用日期, 资产原值, 资产名称, 使用部门 from 固定资产卡片"));
    ASSERT_EQ(rows.size(), 1u);
    // The date is stored as typed, and the value 7200 comes back as 7200.0 from the query.
    EXPECT_EQ(rows[0], (QStringList{"2023-07-01", "7200.0", QStringLiteral("电脑"), QStringLiteral("财务部")}));
    s->close_window(card);
    s->wait_window_gone(card);
}

}  // namespace
