#include <gtest/gtest.h>

#include <QToolButton>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/ui/script.h"
#include "shell/flow_buttons.h"
#include "shell/windows/flow_refresh.h"

using namespace shell;

namespace {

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
