// The shell's commands open this subsystem's windows through the openers the
// program installs at start.
#include <QAction>

#include "accounts/window_openers.h"
#include "chart_fixture.h"
#include "platform/ui/script.h"
#include "shell/main_window.h"
#include "shell/window_openers.h"

namespace {

class AccountsWindowsTest : public charttest::ChartTest {
protected:
    void TearDown() override { shell::set_window_opener(QStringLiteral("会计科目窗口"), nullptr); }
    platform::ui::Script ui;
};

TEST_F(AccountsWindowsTest, MenuOpensTheChartOfAccountsOnlyWithALogin) {
    accounts::install_window_openers();
    shell::主窗口 w;  // its creation runs the (cancelled) selection
    w.menu_item(QStringLiteral("科目管理"))->trigger();
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, "请先选择套账并登陆！");
    EXPECT_FALSE(ui.dialogs().contains("会计科目窗口"));

    g_set_folder = charttest::kFolder;
    g_logged_in = 1;
    w.menu_item(QStringLiteral("科目管理"))->trigger();
    EXPECT_EQ(ui.dialogs().count("会计科目窗口"), 1);
}

}  // namespace
