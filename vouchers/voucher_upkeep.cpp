/*
 * Changes the vouchers stored in 凭证库 one month at a time. It deletes a voucher together with its
 * stock-out note, sets or clears audit marks for one voucher or a whole month, and renumbers a
 * month's vouchers. Each change first refuses a year that is already carried forward, then runs
 * inside a Transaction: it counts what would block it, updates, and commits. The window's temp
 * page buffer is given the new audit marks before the commit. A successful renumbering is also
 * handed to every listener registered with add_renumber_listener.
 */
#include "vouchers/voucher_upkeep.h"

#include <QVariantList>
#include <sqlite3.h>

#include <map>
#include <mutex>

#include "platform/db/recordset.h"
#include "shell/carried_forward.h"
#include "vouchers/voucher_texts.h"

namespace vouchers {

using platform::db::Recordset;
using platform::db::Transaction;
using namespace platform::text;

namespace {

// First and last day of the month, as the database stores them.
struct MonthRange {
    QString first, last;
};
MonthRange month_range(int year, int month) {
    OleDate f = 0, l = 0;
    ole_from_ymd(year, month, 1, f);
    // The last day comes from month_length, so February 2016 ends on day 29.
    ole_from_ymd(year, month, month_length(year, month), l);
    return {ole_to_iso(f), ole_to_iso(l)};
}

// The buffer is the temp table 凭证临时 of this connection. A failed prepare leaves found false, and
// finalizing a null statement does nothing in SQLite.
bool has_page_buffer(Connection& c) {
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(c.handle(), "SELECT 1 FROM temp.sqlite_master WHERE type='table' AND name='凭证临时'", -1,
                           &st, nullptr) == SQLITE_OK)
        found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// The window's page buffer takes the stored marks of the pages it holds.
void sync_buffer_marks(Connection& c) {
    if (!has_page_buffer(c)) return;
    // Buffer rows with no matching stored page keep their own mark through coalesce.
    c.execute(QStringLiteral("update temp.凭证临时 set 审核=coalesce((select k.审核 from main.凭证库 k where "
                             "k.日期=凭证临时.日期 and k.月编号=凭证临时.月编号 and k.页号=凭证临时.页号), 审核)"));
}

// Counts rows of a query with one count column `n`.
int count_of(Connection& c, const QString& sql, const QVariantList& params, bool& ok) {
    Recordset rs(c);
    int n = 0;
    // ok is false when the query fails or gives no n, and the count is then 0.
    ok = rs.open(sql, params) && rs.read_int(QStringLiteral("n"), n);
    return n;
}

// Each query that uses this clause binds the month's first and last day, in that order, where the
// clause stands in the SQL.
const QString kInMonth = QStringLiteral("日期>=? and 日期<=?");

std::mutex& listeners_lock() {
    static std::mutex m;
    return m;
}
// Listeners are keyed by the id that add_renumber_listener returned, and the map is only touched
// under listeners_lock.
std::map<int, std::function<void(int, int, const RenumberResult&)>>& listeners() {
    static std::map<int, std::function<void(int, int, const RenumberResult&)>> l;
    return l;
}

}  // namespace

int voucher_note_number(Connection& c, int year, int month, int number) {
    const MonthRange r = month_range(year, month);
    Recordset rs(c);
    int note = 0;
    // Pages are ordered by page number, so the first page's note number is read. No page, or an
    // unreadable number, gives 0.
    if (rs.open(QStringLiteral("select 出库单号 from 凭证库 where %1 and 月编号=? order by 页号").arg(kInMonth),
                {r.first, r.last, number}) &&
        !rs.eof() && !rs.read_int(QStringLiteral("出库单号"), note))
        note = 0;
    return note;
}

DeleteOutcome delete_voucher(Connection& c, const DeleteRequest& q) {
    if (shell::year_carried_forward(c)) return DeleteOutcome::year_closed;
    const MonthRange r = month_range(q.year, q.month);
    Transaction t(c);
    bool ok = false;
    const int pages = count_of(c, QStringLiteral("select count(*) as n from 凭证库 where %1 and 月编号=?").arg(kInMonth),
                               {r.first, r.last, q.number}, ok);
    if (!ok) return DeleteOutcome::failed;
    if (pages == 0) return DeleteOutcome::not_found;
    const int marked = count_of(
        c,
        QStringLiteral("select count(*) as n from 凭证库 where %1 and 月编号=? and (审核<>'-' or 登账<>'-')").arg(kInMonth),
        {r.first, r.last, q.number}, ok);
    if (!ok) return DeleteOutcome::failed;
    // A voucher with any audited or posted page is not deleted, and returning here leaves the
    // transaction uncommitted.
    if (marked > 0) return DeleteOutcome::audited;
    // The note number is read before the pages are deleted, because it is read from them.
    const int note = voucher_note_number(c, q.year, q.month, q.number);
    c.execute(QStringLiteral("delete from 凭证库 where %1 and 月编号=?").arg(kInMonth), {r.first, r.last, q.number});
    // The note query binds the number first, because 月编号=? comes before the month clause.
    if (note != 0) {
        if (q.remove_note)
            c.execute(QStringLiteral("delete from 出库单 where 月编号=? and %1").arg(kInMonth), {note, r.first, r.last});
        else
            c.execute(QStringLiteral("update 出库单 set 已生成凭证=0 where 月编号=? and %1").arg(kInMonth),
                      {note, r.first, r.last});
    }
    // Closes the gap: deleting number 5 of 8 turns 6, 7 and 8 into 5, 6 and 7.
    if (q.renumber)
        c.execute(QStringLiteral("update 凭证库 set 月编号=月编号-1 where %1 and 月编号>?").arg(kInMonth),
                  {r.first, r.last, q.number});
    // The hook runs inside the transaction, after every change and before the commit.
    if (q.before_commit) q.before_commit();
    return t.commit() ? DeleteOutcome::deleted : DeleteOutcome::failed;
}

AuditOutcome set_voucher_audit(Connection& c, int year, int month, int number, const QString& auditor) {
    if (shell::year_carried_forward(c)) return AuditOutcome::year_closed;
    const MonthRange r = month_range(year, month);
    Transaction t(c);
    Recordset rs(c);
    // One query gives the page count, the posted pages, and the last pages whose debit and credit
    // totals differ by more than kTotalsTolerance.
    if (!rs.open(QStringLiteral("select count(*) as n, sum(登账<>'-') as posted, "
                                "sum(页号=总页号 and abs(借方合计-贷方合计)>%2) as unbalanced "
                                "from 凭证库 where %1 and 月编号=?")
                     .arg(kInMonth)
                     .arg(kTotalsTolerance),
                 {r.first, r.last, number}))
        return AuditOutcome::failed;
    int pages = 0, posted = 0, unbalanced = 0;
    rs.read_int(QStringLiteral("n"), pages);
    rs.read_int(QStringLiteral("posted"), posted);
    rs.read_int(QStringLiteral("unbalanced"), unbalanced);
    rs.close();
    if (pages == 0) return AuditOutcome::not_found;
    if (posted > 0) return AuditOutcome::posted;
    // "-" clears the mark. Clearing skips the balance check, but a posted voucher is refused
    // either way.
    const bool undo = auditor == QStringLiteral("-");
    if (!undo && unbalanced > 0) return AuditOutcome::unbalanced;
    c.execute(QStringLiteral("update 凭证库 set 审核=? where %1 and 月编号=?").arg(kInMonth),
              {auditor, r.first, r.last, number});
    // The buffer is synced inside the transaction, so it carries the new marks when the commit
    // lands.
    sync_buffer_marks(c);
    return t.commit() ? AuditOutcome::done : AuditOutcome::failed;
}

int unbalanced_voucher_count(Connection& c, int year, int month) {
    const MonthRange r = month_range(year, month);
    bool ok = false;
    // distinct 月编号 counts a voucher once, however many of its pages are unbalanced; a failed query
    // counts 0.
    return count_of(c,
                    QStringLiteral("select count(*) as n from (select distinct 月编号 from 凭证库 where %1 and "
                                   "abs(借方合计-贷方合计)>%2)")
                        .arg(kInMonth)
                        .arg(kTotalsTolerance),
                    {r.first, r.last}, ok);
}

MonthAuditResult set_month_audit(Connection& c, int year, int month, const QString& auditor) {
    const MonthRange r = month_range(year, month);
    MonthAuditResult out;
    if (shell::year_carried_forward(c)) {
        out.year_closed = true;
        return out;
    }
    Transaction t(c);
    // Vouchers with a posted page stay as they are.
    const QString unposted =
        QStringLiteral("月编号 not in (select 月编号 from 凭证库 where %1 and 登账<>'-')").arg(kInMonth);
    if (auditor == QStringLiteral("-")) {
        c.execute(QStringLiteral("update 凭证库 set 审核='-' where %1 and %2").arg(kInMonth, unposted),
                  {r.first, r.last, r.first, r.last});
    } else {
        const QString balanced = QStringLiteral("月编号 not in (select 月编号 from 凭证库 where %1 and "
                                                "abs(借方合计-贷方合计)>%2)")
                                     .arg(kInMonth)
                                     .arg(kTotalsTolerance);
        c.execute(QStringLiteral("update 凭证库 set 审核=? where %1 and %2 and %3").arg(kInMonth, unposted, balanced),
                  {auditor, r.first, r.last, r.first, r.last, r.first, r.last});
    }
    sync_buffer_marks(c);
    // On a failed commit, out.ok stays false and unbalanced is not counted.
    if (!t.commit()) return out;
    out.ok = true;
    // Counted after the commit: these are the vouchers that the month audit left out for being
    // unbalanced.
    out.unbalanced = unbalanced_voucher_count(c, year, month);
    return out;
}

// All pages of one voucher get the same new number, so the lowest page matching the date and the
// old number is taken; 0 when no row matches.
int RenumberResult::new_number(OleDate date, int before) const {
    int best_page = 0, number = 0;
    for (const RenumberedRow& row : rows)
        if (row.date == date && row.before == before && (best_page == 0 || row.page < best_page)) {
            best_page = row.page;
            number = row.after;
        }
    return number;
}

RenumberResult renumber_month_vouchers(Connection& c, int year, int month, const std::function<void()>& before_commit) {
    const MonthRange r = month_range(year, month);
    RenumberResult out;
    if (shell::year_carried_forward(c)) {
        out.outcome = RenumberOutcome::year_closed;
        return out;
    }
    {
        Transaction t(c);
        bool ok = false;
        const int marked = count_of(
            c, QStringLiteral("select count(*) as n from 凭证库 where %1 and (登账<>'-' or 审核<>'-')").arg(kInMonth),
            {r.first, r.last}, ok);
        if (!ok) return out;
        if (marked > 0) {
            out.outcome = RenumberOutcome::refused;
            return out;
        }
        struct Row {
            qint64 id;
            RenumberedRow moved;
        };
        std::vector<Row> rows;
        {
            Recordset rs(c);
            if (!rs.open(QStringLiteral("select rowid as rid, 日期, 月编号, 页号, 总页号 from 凭证库 where %1 "
                                        "order by 日期, 月编号, 页号")
                             .arg(kInMonth),
                         {r.first, r.last}))
                return out;
            // New numbers follow the date, then the old number, and n rises only after a page
            // whose 页号 equals 总页号. With #2 dated the 3rd (one page) and #1 dated the 5th (two
            // pages), #2 becomes 1 and both pages of #1 become 2.
            int n = 1;
            for (; !rs.eof(); rs.move_next()) {
                Row row{};
                double id = 0;
                int pages = 0, small_id = 0;
                // rid is read as an int, and as a double when the int read fails.
                if (rs.read_int(QStringLiteral("rid"), small_id)) id = small_id;
                else if (!rs.read_double(QStringLiteral("rid"), id)) return out;
                row.id = static_cast<qint64>(id);
                rs.read_date(QStringLiteral("日期"), row.moved.date);
                rs.read_int(QStringLiteral("月编号"), row.moved.before);
                rs.read_int(QStringLiteral("页号"), row.moved.page);
                rs.read_int(QStringLiteral("总页号"), pages);
                row.moved.after = n;
                rows.push_back(row);
                if (row.moved.page == pages) ++n;
            }
        }
        // Only rows whose number changes are written.
        for (const Row& row : rows)
            if (row.moved.before != row.moved.after)
                c.execute(QStringLiteral("update 凭证库 set 月编号=? where rowid=?"), {row.moved.after, row.id});
        if (before_commit) before_commit();
        if (!t.commit()) return out;
        // out.rows is filled only after a commit, so a renumbering that fails returns no rows.
        out.rows.reserve(rows.size());
        for (const Row& row : rows) out.rows.push_back(row.moved);
    }
    out.outcome = RenumberOutcome::done;
    // The listeners are copied under the lock and called after it is released, so a listener can
    // add or remove listeners without locking the mutex twice.
    std::vector<std::function<void(int, int, const RenumberResult&)>> told;
    {
        std::lock_guard<std::mutex> g(listeners_lock());
        for (auto& [id, l] : listeners()) told.push_back(l);
    }
    for (auto& l : told) l(year, month, out);
    return out;
}

int add_renumber_listener(std::function<void(int, int, const RenumberResult&)> listener) {
    // Ids start at 1 and grow under the lock, and a removed id is never handed out again.
    static int next = 0;
    std::lock_guard<std::mutex> g(listeners_lock());
    listeners()[++next] = std::move(listener);
    return next;
}

void remove_renumber_listener(int id) {
    std::lock_guard<std::mutex> g(listeners_lock());
    listeners().erase(id);
}

}  // namespace vouchers
