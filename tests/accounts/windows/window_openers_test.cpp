// The shell's commands open this subsystem's windows through the openers the
// program installs at start.
#include <QAction>

#include "accounts/windows/window_openers.h"
#include "../chart_fixture.h"
#include "platform/ui/script.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"

namespace {

// Each test installs the subsystem's openers, which are registered with shell::set_window_opener
// by name; TearDown clears them so no later test finds them installed.
class AccountsWindowsTest : public charttest::ChartTest {
protected:
    void TearDown() override {
        for (const char* window : {"会计科目窗口", "账务初始化窗口", "摘要窗口", "辅助核算"})
            shell::set_window_opener(QString::fromUtf8(window), nullptr);
    }
    // Collects the message boxes and dialogs shown during the test, read back through boxes() and
    // dialogs().
    platform::ui::Script ui;
};

TEST_F(AccountsWindowsTest, MenuOpensTheWindowsOfTheChartOnlyWithALogin) {
    accounts::install_window_openers();
    shell::主窗口 w;  // its creation runs the (cancelled) selection
    // No set is chosen yet, so the command only shows the box and opens no chart window.
    w.menu_item(QStringLiteral("科目管理"))->trigger();
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, "请先选择套账并登陆！");
    EXPECT_FALSE(ui.dialogs().contains("会计科目窗口"));

    // With a set folder and g_logged_in nonzero, the same menu items now open their windows.
    g_set_folder = charttest::kFolder;
    g_logged_in = 1;
    const std::pair<const char*, const char*> items[] = {
        {"科目管理", "会计科目窗口"}, {"常用摘要预先设置便于调用", "摘要窗口"}, {"辅助核算", "辅助核算"}};
    for (const auto& [item, window] : items) {
        w.menu_item(QString::fromUtf8(item))->trigger();
        // Exactly one dialog for each window name; the item text in the failure message tells
        // which pair failed.
        EXPECT_EQ(ui.dialogs().count(QString::fromUtf8(window)), 1) << item;
    }
}

}  // namespace
