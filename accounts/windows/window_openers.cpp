/*
 * Registers, under fixed window names, the functions the shell calls to open this subsystem's
 * windows: two opener functions, two modal openers instantiated for the 摘要窗口 and 辅助核算 types, and
 * two lambdas for maintenance actions. The lambdas fetch the current connection or the main
 * window's 图片框3 only when they are invoked, not when they are installed.
 */
#include "accounts/windows/window_openers.h"

#include <QLabel>

#include "accounts/windows/aux_window.h"
#include "accounts/windows/chart_window.h"
#include "accounts/windows/cleanup_window.h"
#include "accounts/windows/opening_window.h"
#include "accounts/windows/reinitialise_command.h"
#include "shell/db_access.h"
#include "accounts/windows/summary_window.h"
#include "shell/windows/controls.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"

namespace accounts {
void install_window_openers() {
    shell::set_window_opener(QStringLiteral("会计科目窗口"), open_chart_window);
    shell::set_window_opener(QStringLiteral("账务初始化窗口"), open_opening_window);
    shell::set_window_opener(QStringLiteral("摘要窗口"), shell::open_modal<摘要窗口>);
    shell::set_window_opener(QStringLiteral("辅助核算"), shell::open_modal<辅助核算>);
    // The main menu's maintenance items work on the main window's connection and busy picture.
    shell::set_window_opener(QStringLiteral("重新初始化"), [](QWidget* owner) {
        reinitialise_account_set(owner, shell::current_connection());
    });
    shell::set_window_opener(QStringLiteral("清理不再使用的科目，有利于提高运行速度"), [](QWidget* owner) {
        open_cleanup_window(owner, shell::主窗口::instance()->图片框3);
    });
}

}  // namespace accounts
