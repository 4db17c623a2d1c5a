/*
 * Tests how refresh_flow_buttons sets the main window's five flow buttons from the logged-in
 * year's books, and what commands do once December is carried forward. Each test builds a year
 * folder through the BooksTest fixture, creates a 主窗口, logs in to a year and month, then calls the
 * refresh and reads the result back with flow_buttons(). The Script member records message boxes
 * and end requests, so tests check their texts and counts.
 */
#include <gtest/gtest.h>

#include <QToolButton>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/ui/script.h"
#include "shell/carried_forward.h"
#include "shell/flow_buttons.h"
#include "shell/windows/flow_refresh.h"
#include "shell/windows/window_openers.h"

using namespace shell;

namespace {

class RefreshTest : public testsupport::BooksTest {
protected:
    // Read through ui.boxes() and ui.end_requests() to see what the code under test showed or
    // asked for.
    platform::ui::Script ui;
};

TEST_F(RefreshTest, OnTheMainWindowFollowsTheBooks) {
    make_year_folder();
    add_page("2015-03-02", "李四", "王五");
    add_page("2015-03-02", "李四", "-");
    add_page("2015-03-09", "李四", "-");
    主窗口 w;
    log_in(2015, 3);
    // Every button is switched on first, so each false in the expected value can only come from
    // the refresh.
    w.set_all_flow_buttons_enabled(true);
    refresh_flow_buttons();
    EXPECT_EQ(w.flow_buttons(), (FlowButtons{true, false, true, false, false}));
    // The depreciation button is not one of the five, so a refresh that leaves it enabled proves
    // it stays out of the flow set.
    EXPECT_TRUE(w.固定资产折旧按钮->isEnabled()) << "never changed by the refresh";
    EXPECT_TRUE(w.数据库连接1.is_open());
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(RefreshTest, DecemberCarriedForwardDisablesFiveButtons) {
    make_year_folder();
    // A 结转下年 row dated the last day of the year is what makes December count as carried forward
    // here; all five buttons then go off and the flag is set.
    exec("insert into 总账库 (凭证日期, 摘要, 科目) values ('2015-12-31', '结转下年', '库存现金')");
    主窗口 w;
    log_in(2015, 12);
    w.set_all_flow_buttons_enabled(true);
    refresh_flow_buttons();
    EXPECT_EQ(w.flow_buttons(), FlowButtons{});
    EXPECT_TRUE(w.固定资产折旧按钮->isEnabled());
    EXPECT_EQ(g_year_carried_forward, 1);
}

// The commands that lead to writing say so in a carried-forward December
// rather than open their windows; the ledgers still open.
TEST_F(RefreshTest, DecemberCarriedForwardCommandsThatWriteSaySoInsteadOfOpening) {
    make_year_folder();
    exec("insert into 总账库 (凭证日期, 摘要, 科目) values ('2015-12-31', '结转下年', '库存现金')");
    主窗口 w;
    log_in(2015, 12);
    w.apply_user_role();
    QStringList opened;
    const QStringList windows = {"凭证窗口", "凭证记账、结转损益、月末结账窗口", "本月凭证按日期重新编号", "出库", "卡片",
                                 "明细账窗口"};
    for (const QString& name : windows)
        set_window_opener(name, [&opened, name](QWidget*) { opened << name; });
    QToolButton* card_button = nullptr;
    for (QToolButton* b : w.图形按钮)
        if (b && b->text() == "固定资产卡片") card_button = b;
    ASSERT_TRUE(card_button);

    // Each door must raise exactly one box, the carried-forward message, and open no window.
    const std::vector<std::pair<QString, std::function<void()>>> doors = {
        {"编制凭证", [&] { w.menu_item("编制凭证")->trigger(); }},
        {"审核凭证", [&] { w.menu_item("审核凭证")->trigger(); }},
        {"凭证记账", [&] { w.menu_item("凭证记账")->trigger(); }},
        {"结转损益", [&] { w.menu_item("结转损益")->trigger(); }},
        {"期末结账", [&] { w.menu_item("期末结账")->trigger(); }},
        {"撤销审核", [&] { w.menu_item("撤销审核")->trigger(); }},
        {"本月凭证按日期重新编号", [&] { w.menu_item("本月凭证按日期重新编号")->trigger(); }},
        {"出库单", [&] { w.toolbar_button("出库单")->trigger(); }},
        {"固定资产卡片", [&] { card_button->click(); }},
    };
    for (const auto& [door, run] : doors) {
        const size_t boxes = ui.boxes().size();
        run();
        ASSERT_EQ(ui.boxes().size(), boxes + 1) << door.toStdString();
        EXPECT_EQ(ui.boxes().back().text, kYearCarriedForwardMessage) << door.toStdString();
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
    // The ledger only reads the books, so it still opens after carry-forward.
    w.menu_item("明细分类账")->trigger();
    EXPECT_EQ(opened, QStringList{"明细账窗口"});
    // The real openers are put back so the stubs do not leak into later tests.
    for (const QString& name : windows) set_window_opener(name, nullptr);
}

// January of the next year after a carried-forward December: the flag the
// depreciation window reads is cleared by the refresh.
TEST_F(RefreshTest, AMonthThatIsNoCarriedForwardDecemberClearsTheCarriedForwardFlag) {
    make_year_folder();
    主窗口 w;
    log_in(2015, 1);
    g_year_carried_forward = 1;  // what the December of the year before left
    refresh_flow_buttons();
    EXPECT_EQ(g_year_carried_forward, 0);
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
    // With nobody logged in, all five buttons stay as they were set.
    EXPECT_EQ(w.flow_buttons(), (FlowButtons{true, true, true, true, true}));
}

TEST_F(RefreshTest, AMissingDatabaseEndsTheProgramAfterItsMessage) {
    // The year folder was never made, so its database cannot be opened; the window is created only
    // after this login.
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
