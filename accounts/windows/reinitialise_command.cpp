/*
 * Runs the reset of the books on the main window's connection after a login check, a program hold
 * on the set's year folder and a confirmation.
 */
#include "accounts/windows/reinitialise_command.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/connection.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/globals.h"
#include "shell/set_hold.h"
#include "shell/windows/messages.h"

namespace accounts {

void reinitialise_account_set(QWidget* owner, Connection& main_connection) {
    if (!shell::require_login(owner)) return;
    // Refused before the question while another program has the year open
    // (or this one lost its hold); held from here on.
    const shell::ProgramHold hold(QFileInfo(main_connection.path()).dir().dirName());
    if (!hold.ok()) {
        shell::store_and_inform(owner, hold.refusal());
        return;
    }
    if (!shell::store_and_ask(
            owner, QStringLiteral("套账启用后一般不能再更改初始化数据！重新初始化将删除所有账簿数据,但会保留你辛苦录入的凭证"
                                  "（不含自动结转损益的凭证）及初始化时录入的数据,你可通过『凭证记账+结转损益+期末结账』"
                                  "操作快速回到目前状态!真的需要重新初始化吗?")))
        return;
    // The failure words are cleared first so that the message after a failed reset shows only that
    // reset's cause.
    platform::db::clear_sql_failure_words();
    if (!reinitialise_books(main_connection)) {
        shell::store_and_inform(owner, platform::db::with_last_failure_words(
                                           QStringLiteral("重新初始化没有完成，账套数据没有任何改变！")));
        return;
    }
    shell::store_and_inform(owner, QStringLiteral("重新初始化执行结束!保留了你辛苦录入的凭证,你可通过登账+结账操作快速回到目前"
                                                  "状态!现在请退出重新登录系统!"));
    // The program ends only when the reset succeeds.
    platform::ui::end_program();
}

}  // namespace accounts
