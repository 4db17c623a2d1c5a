/*
 * Undoes posting and closing. Each public call deletes generated rows and resets marks inside one
 * shell::Transaction, and commits only when every statement succeeded. Months are half-open ISO
 * date ranges, from the first day up to the day after month_end. remove_december_closing is
 * shared. Undoing December's posting always calls it. Undoing a closing from December calls it
 * only when December's closing rows are still there. Both paths then rebuild the balance table
 * with rebuild_account_balance_table.
 */
#include "closing/undo.h"

#include "closing/month_close.h"
#include "shell/db_access.h"

namespace closing {

namespace {

using platform::text::first_day_of_month;
using platform::text::ole_to_iso;
using platform::text::ymd_from_ole;


// December's closing: its month, year-to-date and carry-over rows in both
// ledgers, then the balance table as of November.
bool remove_december_closing(Connection& c, int year) {
    // Example: year 2024 gives 2024-12-01 up to 2025-01-01. Only marker rows (凭证编号 9999) with the
    // three closing summaries leave 明细账, but every December row leaves 总账库.
    const QVariantList december = {ole_to_iso(first_day_of_month(year, 12)), ole_to_iso(month_end(year, 12) + 1)};
    return c.execute(QStringLiteral("delete from 明细账 where 凭证编号=9999 and 摘要 in ('本月合计','本年累计','结转下年') "
                                    "and 凭证日期>=? and 凭证日期<?"),
                     december) &&
           c.execute(QStringLiteral("delete from 总账库 where 凭证日期>=? and 凭证日期<?"), december) &&
           rebuild_account_balance_table(c, year, 11);
}

}  // namespace

bool undo_month_posting_books(Connection& c, OleDate period) {
    int y = 0, m = 0, d = 0;
    ymd_from_ole(period, y, m, d);
    const QVariantList month = {ole_to_iso(first_day_of_month(y, m)), ole_to_iso(month_end(y, m) + 1)};
    shell::Transaction change(c);
    // Every ledger row of the month except opening rows goes, marker rows included. After the
    // generated carry-forward vouchers are deleted, every remaining page of the month gets 登账 '-'
    // again, and its audit mark stays.
    bool ok = c.execute(QStringLiteral("delete from 明细账 where 摘要<>'年初余额' and 凭证日期>=? and 凭证日期<?"), month) &&
              c.execute(QStringLiteral("delete from 凭证库 where 摘要1=? and 日期>=? and 日期<?"),
                        {kCarryForwardSummary, month[0], month[1]}) &&
              c.execute(QStringLiteral("update 凭证库 set 登账='-' where 日期>=? and 日期<?"), month);
    if (ok && m == 12) ok = remove_december_closing(c, y);
    return ok && change.commit();
}

UndoCloseCheck check_undo_period_close(Connection& c, OleDate period, OleDate& start) {
    {
        shell::Recordset rs(c);
        if (!rs.open(QStringLiteral("select 启用日期 from 基本信息"))) return UndoCloseCheck::Failed;
        OleDate stored = 0;
        rs.read_date(QStringLiteral("启用日期"), stored);
        start = stored;
    }
    int py = 0, pm = 0, sy = 0, sm = 0, d = 0;
    ymd_from_ole(period, py, pm, d);
    ymd_from_ole(start, sy, sm, d);
    // Month distance: a start of November 2023 and a period of March 2024 give 12 + (3 - 11) = 4.
    // Zero means the period is the start month itself.
    if ((py - sy) * 12 + (pm - sm) == 0) return UndoCloseCheck::StartMonth;
    shell::Recordset rs(c);
    if (!rs.open(QStringLiteral("select count(*) as zs from 凭证库 where 日期>=? and 日期<? and 登账<>'-'"),
                 {ole_to_iso(first_day_of_month(py, pm)), ole_to_iso(month_end(py, pm) + 1)}))
        return UndoCloseCheck::Failed;
    int posted = 0;
    rs.read_int(QStringLiteral("zs"), posted);
    return posted >= 1 ? UndoCloseCheck::PostedVouchers : UndoCloseCheck::Allowed;
}

bool undo_period_close_books(Connection& c, OleDate period, OleDate& new_period,
                             const std::function<void(const QString&)>& progress) {
    // Always true, so the step texts can sit inside the && chain. Each text shows only when every
    // statement before it succeeded.
    const auto step = [&](const QString& text) {
        if (progress) progress(text);
        return true;
    };
    int y = 0, m = 0, d = 0;
    ymd_from_ole(period, y, m, d);
    // January has no earlier month in the year to reopen. This false return touches no table.
    if (m <= 1) return false;
    const int back = m - 1;
    new_period = first_day_of_month(y, back);
    shell::Transaction change(c);
    bool ok = true;
    if (m == 12) {
        // A closed December with nothing posted still holds its closing rows.
        shell::Recordset rs(c);
        ok = rs.open(QStringLiteral("select count(*) as zs from 明细账 where 凭证编号=9999 and 摘要 in "
                                    "('本月合计','本年累计','结转下年') and 凭证日期>=? and 凭证日期<?"),
                     {ole_to_iso(first_day_of_month(y, 12)), ole_to_iso(month_end(y, 12) + 1)});
        int rows = 0;
        rs.read_int(QStringLiteral("zs"), rows);
        if (ok && rows > 0) ok = remove_december_closing(c, y);
    }
    // Example: period May 2024 gives new_period 2024-04-01. April's month-total and year-to-date
    // rows go from both ledgers, and 科目余额表 is rebuilt as of March (back - 1). From February it is
    // rebuilt as of 0, the opening balances alone.
    const QVariantList reopened = {ole_to_iso(new_period), ole_to_iso(month_end(y, back) + 1)};
    ok = ok && c.execute(QStringLiteral("update 基本信息 set 会计期间=?"), {ole_to_iso(new_period)}) &&
         step(kUndoCloseDetailStep) &&
         c.execute(QStringLiteral("delete from 明细账 where 凭证日期>=? and 凭证日期<? and (摘要='本月合计' or 摘要='本年累计')"),
                   reopened) &&
         step(kUndoCloseGeneralStep) &&
         c.execute(QStringLiteral("delete from 总账库 where 凭证日期>=? and 凭证日期<? and (摘要='本月合计' or 摘要='本年累计')"),
                   reopened) &&
         step(kUndoCloseBalanceStep) && rebuild_account_balance_table(c, y, back - 1);
    return ok && change.commit();
}

}  // namespace closing
