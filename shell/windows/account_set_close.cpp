/*
 * Closes the open account set and compacts its database from the menu. Both close the main
 * window's two recordsets and its main connection first, which leaves the database file free;
 * compaction then reconnects afterwards.
 */
#include "shell/windows/account_set_close.h"

#include "platform/db/connection.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"

namespace shell {

void close_account_set() {
    // The login context is cleared even when no main window exists.
    clear_login_context();
    主窗口* w = 主窗口::instance();
    if (!w) return;
    for (int part = 1; part <= 4; ++part) w->set_status_part(part, {});
    w->记录集1.close();
    w->记录集2.close();
    w->数据库连接1.close();
    w->set_all_flow_buttons_enabled(false);
    w->show_no_set_open();
}

void main_menu_compact_account_set_selected() {
    主窗口* w = 主窗口::instance();
    if (!w || !require_login(w)) return;
    w->记录集1.close();
    w->记录集2.close();
    w->数据库连接1.close();
    QString hold_refusal;
    // The connection was closed just above so the file is free while it is packed.
    const int code = compact_access_database(year_database_path(g_set_folder), database_password(), true, &hold_refusal);
    platform::ui::message_box(w, {compaction_message(code, hold_refusal), QStringLiteral("信息："),
                                  platform::ui::Icon::information});
    // Reconnects only when nothing reopened the connection meanwhile.
    if (!w->数据库连接1.is_open()) w->connect_main_connection();
}

}  // namespace shell
