/*
 * Registers named openers with the shell so the voucher window and the month-renumbering command
 * can be opened by name. The renumbering command requires a login, renumbers the current period's
 * month under a wait cursor, then reports its outcome in a message box.
 */
#include "vouchers/windows/window_openers.h"

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/voucher_upkeep.h"
#include "vouchers/windows/voucher_window.h"

namespace vouchers {

void renumber_month_vouchers_by_date(QWidget* owner) {
    if (!shell::require_login(owner)) return;
    int y, m, d;
    // Only the year and month of the current period are used; the day is ignored.
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    RenumberResult r;
    {
        // The block ends the wait cursor before any message box is shown.
        platform::ui::WaitCursor wait;
        // Clearing first means a failure message carries only the failure words from this
        // renumbering.
        platform::db::clear_sql_failure_words();
        r = renumber_month_vouchers(shell::current_connection(), y, m);
    }
    switch (r.outcome) {
    case RenumberOutcome::refused:
        shell::store_and_inform(owner, QStringLiteral("本月已有凭证被审核或记账!无法重新编号!如确需重排号请先撤消审核与记账."));
        break;
    case RenumberOutcome::failed:
        shell::store_and_inform(owner, platform::db::with_last_failure_words(kRenumberFailedMessage));
        break;
    case RenumberOutcome::year_closed:
        shell::store_and_inform(owner, shell::kYearCarriedForwardMessage);
        break;
    case RenumberOutcome::done:
        shell::store_and_inform(owner, QStringLiteral("重编凭证号完成."));
        break;
    }
}

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("凭证窗口"), open_voucher_window);
    // The main menu's maintenance item works on the main window's connection.
    shell::set_window_opener(QStringLiteral("本月凭证按日期重新编号"), renumber_month_vouchers_by_date);
}

}  // namespace vouchers
