#include <gtest/gtest.h>

#include <QToolButton>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/ui/script.h"
#include "shell/flow_buttons.h"
#include "shell/windows/flow_refresh.h"

using namespace shell;

namespace {

struct Case {
    const char* name;
    FlowBooks books;
    int month;
    FlowButtons before;
    FlowButtons after;
    int carried_after;  // g_year_carried_forward, starting from 7 (unchanged = 7)
};

// enter, audit, post, carry, close
constexpr FlowButtons kAllOn{true, true, true, true, true};
constexpr FlowButtons kAllOff{};

TEST(FlowButtonRules, FollowTheBooks) {
    const Case cases[] = {
        {"no voucher", {false, 0, 0, 0, 0}, 3, kAllOff, {false, false, false, false, true}, 7},
        {"no voucher, residue", {false, 10, 0, 0, 0}, 3, kAllOn, {true, false, false, false, true}, 7},
        {"unaudited pages", {false, 0, 2, 0, 2}, 3, kAllOn, {true, true, false, false, false}, 7},
        {"one of three posted", {false, 0, 3, 1, 0}, 3, kAllOn, {true, false, true, false, false}, 7},
        {"all posted, residue 0.00000005", {false, 0.00000005, 3, 3, 0}, 3, kAllOff, {false, false, false, false, true}, 7},
        {"all posted, residue 0.01", {false, 0.01, 3, 3, 0}, 3, kAllOff, {false, false, false, true, false}, 7},
        {"all posted, residue -0.01", {false, -0.01, 3, 3, 0}, 3, kAllOn, {true, false, false, true, false}, 7},
        {"all posted, residue 10", {false, 10, 3, 3, 0}, 3, kAllOff, {false, false, false, true, false}, 7},
        {"all posted, residue -10", {false, -10, 3, 3, 0}, 3, kAllOn, {true, false, false, true, false}, 7},
        {"December carried forward", {true, 10, 3, 0, 3}, 12, kAllOn, kAllOff, 1},
        {"December open", {false, 0, 0, 0, 0}, 12, kAllOff, {true, false, false, false, true}, 0},
    };
    for (const Case& c : cases) {
        FlowButtons b = c.before;
        int carried = 7;
        decide_flow_buttons(c.books, c.month, b, carried);
        EXPECT_EQ(b, c.after) << c.name;
        EXPECT_EQ(carried, c.carried_after) << c.name;
    }
}

class FlowBooksTest : public testsupport::BooksTest {
protected:
    FlowBooks read(int year, int month) {
        platform::text::OleDate period = 0;
        platform::text::ole_from_ymd(year, month, 1, period);
        return read_flow_books(books, period);
    }
};

TEST_F(FlowBooksTest, CountsPagesOfThePeriodOnly) {
    make_year_folder();
    add_page("2015-03-02", "-", "-");   // one voucher of two pages, unaudited
    add_page("2015-03-02", "-", "-");
    add_page("2015-03-09", "李四", "王五");
    add_page("2015-04-01", "-", "-");    // another month
    add_page("2014-03-05", "-", "-");    // another year
    const FlowBooks b = read(2015, 3);
    EXPECT_EQ(b.all, 3);
    EXPECT_EQ(b.unaudited, 2);
    EXPECT_EQ(b.posted, 1);
    EXPECT_FALSE(b.carried_forward);

    const FlowBooks empty = read(2015, 6);
    EXPECT_EQ(empty.all, 0);
    EXPECT_EQ(empty.unaudited, 0);
    EXPECT_EQ(empty.posted, 0);
}

TEST_F(FlowBooksTest, ResidueOfProfitAndLossAccountsOnly) {
    make_year_folder();
    exec("insert into 会计科目 (科目名称, 科目分类) values ('测试收入', '损益类')");
    exec("insert into 会计科目 (科目名称, 科目分类) values ('以前年度损益调整测试', '损益类')");
    add_ledger_row("2015-03-10", "测试收入", 30, 20);
    add_ledger_row("2015-03-31", "测试收入", 30, 0, "本月合计");
    add_ledger_row("2015-03-31", "测试收入", 30, 0, "本年累计");
    add_ledger_row("2015-03-10", "以前年度损益调整测试", 500, 0);
    add_ledger_row("2015-03-10", "库存现金", 700, 0);
    add_ledger_row("2015-02-10", "测试收入", 40, 0);
    EXPECT_DOUBLE_EQ(read(2015, 3).residue, 10);
}

TEST_F(FlowBooksTest, DecemberCarriedForwardStopsTheReading) {
    make_year_folder();
    add_page("2015-12-03", "-", "-");
    EXPECT_FALSE(read(2015, 12).carried_forward);
    exec("insert into 总账库 (凭证日期, 摘要, 科目) values ('2015-12-31', '结转下年', '库存现金')");
    const FlowBooks b = read(2015, 12);
    EXPECT_TRUE(b.carried_forward);
    EXPECT_EQ(b.all, 0) << "nothing else is read";
}

class RefreshTest : public testsupport::BooksTest {
protected:
    platform::ui::Script ui;
};

TEST_F(RefreshTest, OnTheMainWindowFollowsTheBooks) {
    make_year_folder();
    add_page("2015-03-02", "李四", "王五");
    add_page("2015-03-02", "李四", "-");
    add_page("2015-03-09", "李四", "-");
    主窗口 w;
    log_in(2015, 3);
    w.set_all_flow_buttons_enabled(true);
    refresh_flow_buttons();
    EXPECT_EQ(w.flow_buttons(), (FlowButtons{true, false, true, false, false}));
    EXPECT_TRUE(w.固定资产折旧按钮->isEnabled()) << "never changed by the refresh";
    EXPECT_TRUE(w.数据库连接1.is_open());
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(RefreshTest, DecemberCarriedForwardDisablesFiveButtons) {
    make_year_folder();
    exec("insert into 总账库 (凭证日期, 摘要, 科目) values ('2015-12-31', '结转下年', '库存现金')");
    主窗口 w;
    log_in(2015, 12);
    w.set_all_flow_buttons_enabled(true);
    refresh_flow_buttons();
    EXPECT_EQ(w.flow_buttons(), FlowButtons{});
    EXPECT_TRUE(w.固定资产折旧按钮->isEnabled());
    EXPECT_EQ(g_year_carried_forward, 1);
}

TEST_F(RefreshTest, WithNobodyLoggedInShowsTheMessageAndChangesNothing) {
    主窗口 w;
    w.set_all_flow_buttons_enabled(true);
    refresh_flow_buttons();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请先选择套账并登陆！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, "请先选择套账并登陆！");
    EXPECT_TRUE(ui.end_requests().empty());
    EXPECT_EQ(w.flow_buttons(), (FlowButtons{true, true, true, true, true}));
}

TEST_F(RefreshTest, AMissingDatabaseEndsTheProgramAfterItsMessage) {
    log_in(2015, 3, 1, "无此公司(2015)");
    主窗口 w;
    refresh_flow_buttons();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "无法连接账套数据库，请与系统管理员联系！");
    EXPECT_EQ(ui.boxes()[0].caption, "提示信息");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::error);
    EXPECT_EQ(ui.end_requests().size(), 1u);
}

}  // namespace
