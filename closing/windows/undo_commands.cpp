/*
 * Carries out the main menu's two undo commands on the main window's connection. Each checks the
 * login, refuses or asks, opens the connection when it is closed, runs the change on the books and
 * reports the outcome in a stored message box. The SQL failure words are cleared before each
 * change, so a failure box is built only from that change. After a success the workflow buttons
 * are recomputed, and 反结账 also moves g_current_period back and rewrites the status bar and the
 * period label.
 */
#include "closing/windows/undo_commands.h"

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/flow_refresh.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"

namespace closing {

namespace {

// Opens the connection on the current data set only when it is not open yet; false when that open
// fails.
bool connected(Connection& c) { return c.is_open() || shell::connect_data_set(c, g_set_folder); }

// Writes one part of the main window's status bar and repaints at once, so step texts show while
// the undo runs. It does nothing when there is no main window.
void show_status(int part, const QString& text) {
    if (shell::主窗口* main = shell::主窗口::instance()) {
        main->set_status_part(part, text);
        main->repaint();
    }
}

}  // namespace

void undo_month_posting(QWidget* owner, Connection& main_connection) {
    if (!shell::require_login(owner)) return;
    if (!shell::store_and_ask(owner, kUndoPostingQuestion)) return;
    platform::db::clear_sql_failure_words();
    if (!connected(main_connection) || !undo_month_posting_books(main_connection, g_current_period)) {
        shell::store_and_inform(owner, platform::db::with_last_failure_words(kUndoFailed));
        return;
    }
    shell::store_and_inform(owner, kUndoPostingDone);
    shell::refresh_flow_buttons();
}

void undo_period_close(QWidget* owner, Connection& main_connection) {
    if (!shell::require_login(owner)) return;
    // The supervisor's command, however it is reached.
    if (g_user_role != 1) return;
    if (!connected(main_connection)) {
        shell::store_and_inform(owner, kUndoFailed);
        return;
    }
    // Filled by the check. g_start_date takes it in every case except Failed.
    OleDate start = 0;
    switch (check_undo_period_close(main_connection, g_current_period, start)) {
    case UndoCloseCheck::Failed:
        shell::store_and_inform(owner, kUndoFailed);
        return;
    case UndoCloseCheck::StartMonth:
        g_start_date = start;
        shell::store_and_inform(owner, kUndoCloseStartMonth);
        return;
    case UndoCloseCheck::PostedVouchers:
        g_start_date = start;
        shell::store_and_inform(owner, kUndoClosePosted);
        return;
    case UndoCloseCheck::Allowed:
        g_start_date = start;
        break;
    }
    // The question comes only after the check allows the undo, so a refused undo asks nothing.
    if (!shell::store_and_ask(owner, kUndoCloseQuestion)) return;
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    // Month 1 cannot be moved back within its year: it stops here after the question, with nothing
    // changed.
    if (m == 1) {
        platform::ui::show_plain(owner, kUndoCloseJanuary);
        return;
    }
    OleDate back = 0;
    platform::db::clear_sql_failure_words();
    // The callback shows each step's text in status part 4 while the change runs; a failure
    // empties that part again.
    if (!undo_period_close_books(main_connection, g_current_period, back,
                                 [](const QString& step) { show_status(4, step); })) {
        show_status(4, {});
        shell::store_and_inform(owner, platform::db::with_last_failure_words(kUndoFailed));
        return;
    }
    // The change is committed: the period, its label and the status bar follow
    // it; the part that showed the steps is emptied.
    g_current_period = back;
    show_status(1, QStringLiteral("  ") + g_company_name);
    show_status(2, QStringLiteral("  操作员：") + g_operator_name);
    show_status(3, QStringLiteral("  ") + g_accounting_system_name);
    if (shell::主窗口* main = shell::主窗口::instance()) main->show_period(back);
    show_status(4, {});
    // y and m still hold the period before the move, so m - 1 is the new month: month 5 gives
    // month 4. m is never 1 here.
    shell::store_and_inform(owner, QStringLiteral("结账已撤销，当前会计期间：%1年%2月").arg(y).arg(m - 1));
    shell::refresh_flow_buttons();
}

}  // namespace closing
