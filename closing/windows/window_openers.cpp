/*
 * Registers the posting window and the two undo commands under the names the shell opens them by.
 * The undo commands are wrapped so that each call fetches shell::current_connection() when the
 * item is chosen, not when it is installed.
 */
#include "closing/windows/window_openers.h"

#include "closing/windows/posting_window.h"
#include "closing/windows/undo_commands.h"
#include "shell/db_access.h"
#include "shell/windows/window_openers.h"

namespace closing {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("凭证记账、结转损益、月末结账窗口"), show_posting_window);
    // The main menu's undo items work on the main window's connection.
    shell::set_window_opener(QStringLiteral("反记账(撤销本月明细账并删除自动结转损益的凭证)"), [](QWidget* owner) {
        undo_month_posting(owner, shell::current_connection());
    });
    shell::set_window_opener(QStringLiteral("反结账(撤销本月总账并将会计期间返回到上月)"), [](QWidget* owner) {
        undo_period_close(owner, shell::current_connection());
    });
}

}  // namespace closing
