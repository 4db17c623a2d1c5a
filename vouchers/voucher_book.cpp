/*
 * Keeps one voucher's pages in the temporary table 凭证临时 while it is being edited, and moves them
 * between that buffer and 凭证库. copy_voucher_to_buffer loads a stored voucher; load_page_from_temp
 * and write_page_to_temp trade one page with the window; insert_page_after and delete_page
 * renumber pages. save_voucher checks the buffer, writes it back under a transaction and reloads
 * it. Each buffer function first ensures the temporary table exists, and writes run inside
 * BufferWrites, so a read-only connection can still edit the buffer. stored_voucher_signature
 * fingerprints the stored rows, and a save compares it with the fingerprint taken at load to
 * detect edits made elsewhere.
 */
#include "vouchers/voucher_book.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>
#include <sqlite3.h>

#include <cmath>

#include "accounts/opening_balances.h"
#include "platform/db/recordset.h"
#include "platform/text/numbers.h"
#include "shell/carried_forward.h"
#include "vouchers/voucher_texts.h"

namespace vouchers {

using platform::db::Recordset;
using platform::db::Transaction;
using namespace platform::text;

namespace {

// The buffer table's name, matching the literal 凭证临时 used in the SQL below.
const QString kBuffer = QStringLiteral("凭证临时");

// The 46 columns a page carries from 月编号 to 总页号, then 出库单号.
QStringList page_columns() {
    QStringList cols{QStringLiteral("月编号"), QStringLiteral("日期")};
    // The groups are laid out group by group, not line by line: every 摘要n, then every 科目n, and so
    // on. write_page_to_temp appends its values in this same order.
    for (const char* group : {"摘要", "科目", "借方金额", "贷方金额", "数量"})
        for (int n = 1; n <= kLinesPerPage; ++n) cols << QString::fromUtf8(group) + QString::number(n);
    cols << QStringLiteral("借方合计") << QStringLiteral("贷方合计") << QStringLiteral("附件数") << QStringLiteral("主管")
         << QStringLiteral("编制") << QStringLiteral("审核") << QStringLiteral("登账") << QStringLiteral("页号")
         << QStringLiteral("总页号") << QStringLiteral("出库单号");
    return cols;
}

const QString& column_list() {
    // Built once and shared by every copy between the buffer and 凭证库, so both sides name the
    // columns in one order.
    static const QString list = page_columns().join(u',');
    return list;
}

// Builds an SQL expression adding a column group across all lines of a row. For 借方金额 with three
// lines it gives sum(借方金额1+借方金额2+借方金额3), a total over every selected page.
QString sum_of(const char* group) {
    QStringList terms;
    for (int n = 1; n <= kLinesPerPage; ++n) terms << QString::fromUtf8(group) + QString::number(n);
    return QStringLiteral("sum(") + terms.join(u'+') + u')';
}

// First and last day of the month of a date, as the database stores them.
void month_range(OleDate date, QString& first, QString& last) {
    // A month of 2015-02 gives first "2015-02-01" and last "2015-02-28". Queries then select the
    // month with 日期>=first and 日期<=last on the ISO texts.
    int y, m, d;
    ymd_from_ole(date, y, m, d);
    OleDate f = 0, l = 0;
    ole_from_ymd(y, m, 1, f);
    ole_from_ymd(y, m, month_length(y, m), l);
    first = ole_to_iso(f);
    last = ole_to_iso(l);
}

QString line_field(const char* group, int n) { return QString::fromUtf8(group) + QString::number(n); }

void fill_page(Recordset& rs, PageTexts& out) {
    // Starts from an empty page, so a field that cannot be read stays blank instead of keeping
    // text from the page shown before.
    out = PageTexts{};
    OleDate date = 0;
    if (rs.read_date(QStringLiteral("日期"), date)) out.date = ole_to_date_text(date);
    int number = 0;
    rs.read_int(QStringLiteral("月编号"), number);
    out.number = QString::number(number);
    rs.read_int(QStringLiteral("页号"), out.page);
    rs.read_int(QStringLiteral("总页号"), out.page_count);
    for (int n = 1; n <= kLinesPerPage; ++n) {
        LineTexts& l = out.lines[n - 1];
        rs.read_text(line_field("摘要", n), l.summary);
        rs.read_text(line_field("科目", n), l.account);
        double v = 0;
        if (rs.read_double(line_field("借方金额", n), v)) l.debit = blank_if_zero_text(v);
        v = 0;
        if (rs.read_double(line_field("贷方金额", n), v)) l.credit = blank_if_zero_text(v);
        v = 0;
        if (rs.read_double(line_field("数量", n), v)) l.quantity = blank_if_zero_text(v);
    }
    double t = 0;
    if (rs.read_double(QStringLiteral("借方合计"), t)) out.debit_total = blank_if_zero_text(t);
    t = 0;
    if (rs.read_double(QStringLiteral("贷方合计"), t)) out.credit_total = blank_if_zero_text(t);
    int attachments = 0;
    rs.read_int(QStringLiteral("附件数"), attachments);
    out.attachments = QString::number(attachments);
    rs.read_text(QStringLiteral("编制"), out.preparer);
    rs.read_text(QStringLiteral("审核"), out.auditor);
    rs.read_text(QStringLiteral("登账"), out.poster);
    OleDate printed = 0;
    // A print date equal to kOleEpoch counts as never printed and leaves the text empty.
    if (rs.read_date(QStringLiteral("打印日期"), printed) && printed != kOleEpoch)
        out.print_date = ole_to_date_text(printed);
}

// Whether a line breaks the rule that an account goes with an amount and an
// amount with an account.
bool line_broken(bool has_account, bool has_amount) { return has_account != has_amount; }

}  // namespace

// Succeeds without doing anything when the temporary table already exists. Otherwise it copies
// 凭证库's table declaration as a temporary one, so the buffer carries the same columns as stored
// vouchers.
bool create_page_buffer(Connection& c) {
    if (!c.is_open()) return false;
    sqlite3* db = c.handle();
    // Reads a table's CREATE statement from the given schema's catalogue. The statement text is
    // empty when the table is absent or the lookup fails.
    auto declaration = [db](const char* schema) {
        QString sql;
        sqlite3_stmt* st = nullptr;
        const std::string q = std::string("SELECT sql FROM ") + schema +
                              ".sqlite_master WHERE type='table' AND name='凭证临时'";
        if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return sql;
    };
    if (!declaration("temp").isEmpty()) return true;
    QString sql = declaration("main");
    // The declaration is cut from the word TABLE onward and prefixed with CREATE TEMP. The new
    // column is inserted just before the last closing parenthesis.
    const qsizetype head = sql.indexOf(QStringLiteral("TABLE"), 0, Qt::CaseInsensitive);
    const qsizetype close = sql.lastIndexOf(u')');
    // With no usable main declaration, the buffer is made with only the stock-out note column.
    if (head < 0 || close < 0) return c.execute(QStringLiteral("CREATE TEMP TABLE 凭证临时 (出库单号 INTEGER)"));
    // The buffer always needs 出库单号, because the column list copies it both ways.
    if (!sql.contains(QStringLiteral("出库单号"))) sql.insert(close, QStringLiteral(",\n  出库单号 INTEGER DEFAULT 0\n"));
    sql = QStringLiteral("CREATE TEMP ") + sql.mid(head);
    // A read-only connection refuses every write, the temporary table's too;
    // its file stays read-only whatever this lifts.
    const bool lift = c.is_read_only();
    if (lift) sqlite3_exec(db, "PRAGMA query_only=0", nullptr, nullptr, nullptr);
    const bool ok = c.execute(sql);
    if (lift) sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    return ok;
}

namespace {
// Runs buffer writes on a connection that may be read-only (another year):
// only the temporary table is ever written by them.
class BufferWrites {
public:
    // Lifts query_only for the object's lifetime and restores it in the destructor. Declared
    // before a Transaction, it outlives that transaction, so the commit or rollback runs while
    // writes are still allowed.
    explicit BufferWrites(Connection& c) : c_(c), lift_(c.is_read_only()) {
        if (lift_) sqlite3_exec(c.handle(), "PRAGMA query_only=0", nullptr, nullptr, nullptr);
    }
    ~BufferWrites() {
        if (lift_) sqlite3_exec(c_.handle(), "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    }

private:
    Connection& c_;
    bool lift_;
};
}  // namespace

bool copy_voucher_to_buffer(Connection& c, OleDate date, int number) {
    if (!create_page_buffer(c)) return false;
    BufferWrites w(c);
    Transaction t(c);
    // Empties the buffer first, so it holds only the requested voucher's pages, ordered by page
    // number.
    c.execute(QStringLiteral("delete from 凭证临时"));
    c.execute(QStringLiteral("insert into 凭证临时(%1) select %1 from 凭证库 where 日期=? and 月编号=? order by 页号")
                  .arg(column_list()),
              {ole_to_iso(date), number});
    return t.commit();
}

bool clear_page_buffer(Connection& c) {
    if (!create_page_buffer(c)) return false;
    BufferWrites w(c);
    return c.execute(QStringLiteral("delete from 凭证临时"));
}

// Returns false when no buffered row has that page number, leaving out untouched.
bool load_page_from_temp(Connection& c, int page, PageTexts& out) {
    if (!create_page_buffer(c)) return false;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select * from 凭证临时 where 页号=?"), {page}) || rs.eof()) return false;
    fill_page(rs, out);
    return true;
}

bool write_page_to_temp(Connection& c, const PageTexts& shown) {
    if (!create_page_buffer(c)) return false;
    // The date box text is converted to ISO form. Text that is not a date is stored as NULL.
    QVariant date;  // NULL for a date box that names no day
    OleDate d = 0;
    if (date_text_to_ole(shown.date, d)) date = ole_to_iso(d);
    QVariantList values;
    // Values are appended in the exact order of column_list. The totals go in as 0 and are filled
    // only when save_voucher runs; 主管 goes in as an empty string.
    values << static_cast<qint64>(leading_number(shown.number)) << date;
    for (const auto& l : shown.lines) values << l.summary;
    for (const auto& l : shown.lines) values << l.account;
    for (const auto& l : shown.lines) values << leading_number(l.debit);
    for (const auto& l : shown.lines) values << leading_number(l.credit);
    for (const auto& l : shown.lines) values << leading_number(l.quantity);
    values << 0.0 << 0.0 << static_cast<qint64>(leading_number(shown.attachments)) << QString() << shown.preparer
           << shown.auditor << shown.poster << shown.page << shown.page_count;

    BufferWrites w(c);
    Transaction t(c);
    // The stock-out note number belongs to the voucher, not to a page.
    int note = 0;
    {
        Recordset rs(c);
        // The largest note number already in the buffer is carried onto the rewritten page,
        // because its own row is deleted just after. An empty buffer leaves the number at 0.
        if (rs.open(QStringLiteral("select max(出库单号) as n from 凭证临时"))) rs.read_int(QStringLiteral("n"), note);
    }
    values << note;
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    // A page is replaced by deleting its row and inserting it again. A page number not yet in the
    // buffer is simply added.
    c.execute(QStringLiteral("delete from 凭证临时 where 页号=?"), {shown.page});
    c.execute(QStringLiteral("insert into 凭证临时(%1) values(%2)").arg(column_list(), marks.join(u',')), values);
    // Every buffered page takes the date of the page just written, so all pages of the voucher
    // share one day.
    c.execute(QStringLiteral("update 凭证临时 set 日期=?"), {date});
    return t.commit();
}

// Only opens a gap; no row is added. Example: with pages 1–3, inserting after 2 moves page 3 to 4
// and sets every 总页号 to 4, so page 3 exists once write_page_to_temp writes it.
bool insert_page_after(Connection& c, int page) {
    BufferWrites w(c);
    Transaction t(c);
    c.execute(QStringLiteral("update 凭证临时 set 总页号=总页号+1"));
    c.execute(QStringLiteral("update 凭证临时 set 页号=页号+1 where 页号>?"), {page});
    return t.commit();
}

// Example: with pages 1–4, deleting 2 drops that row, moves 3 and 4 down to 2 and 3, and sets
// every 总页号 to 3.
bool delete_page(Connection& c, int page) {
    BufferWrites w(c);
    Transaction t(c);
    c.execute(QStringLiteral("delete from 凭证临时 where 页号=?"), {page});
    c.execute(QStringLiteral("update 凭证临时 set 总页号=总页号-1"));
    c.execute(QStringLiteral("update 凭证临时 set 页号=页号-1 where 页号>?"), {page});
    return t.commit();
}

int buffer_page_count(Connection& c) {
    Recordset rs(c);
    int n = 0;
    if (rs.open(QStringLiteral("select count(*) as n from 凭证临时"))) rs.read_int(QStringLiteral("n"), n);
    return n;
}

// Adds the debit and credit columns of every buffered page numbered below page. The outputs are
// reset to 0 first.
bool earlier_pages_totals(Connection& c, int page, double& debit, double& credit) {
    debit = credit = 0;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select %1 as d, %2 as c from 凭证临时 where 页号<?")
                     .arg(sum_of("借方金额"), sum_of("贷方金额")),
                 {page}))
        return false;
    rs.read_double(QStringLiteral("d"), debit);
    rs.read_double(QStringLiteral("c"), credit);
    return true;
}

RunningTotals running_totals(Connection& c, const PageTexts& shown) {
    double debit = 0, credit = 0;
    // Sums buffered pages below the page count, then adds the shown page's lines. With 3 pages,
    // buffer pages 1 and 2 plus the screen give the voucher total.
    earlier_pages_totals(c, shown.page_count, debit, credit);
    for (const auto& l : shown.lines) {
        debit += leading_number(l.debit);
        credit += leading_number(l.credit);
    }
    return {total_text(debit), total_text(credit)};
}

int next_voucher_number(Connection& c, int year, int month) {
    OleDate f = 0;
    ole_from_ymd(year, month, 1, f);
    QString first, last;
    month_range(f, first, last);
    Recordset rs(c);
    int highest = 0;
    // highest starts at 0, so a month whose maximum cannot be read yields number 1.
    if (rs.open(QStringLiteral("select max(月编号) as ybh from 凭证库 where 日期>=? and 日期<=?"), {first, last}))
        rs.read_int(QStringLiteral("ybh"), highest);
    return highest + 1;
}

// Finds the earliest day in the month, then the smallest number on that day, then that voucher's
// smallest page. When unaudited_only is set, each of the three steps keeps only rows whose 审核 is
// '-'.
bool find_first_voucher(Connection& c, int year, int month, bool unaudited_only, VoucherKey& out) {
    OleDate f = 0;
    if (!ole_from_ymd(year, month, 1, f)) return false;
    QString first, last;
    month_range(f, first, last);
    const QString audit = unaudited_only ? QStringLiteral(" and 审核='-'") : QString();
    Recordset rs(c);
    OleDate day = 0;
    if (!rs.open(QStringLiteral("select min(日期) as d from 凭证库 where 日期>=? and 日期<=?") + audit, {first, last}) ||
        !rs.read_date(QStringLiteral("d"), day))
        return false;
    int number = 0;
    if (!rs.open(QStringLiteral("select min(月编号) as n from 凭证库 where 日期=?") + audit, {ole_to_iso(day)}) ||
        !rs.read_int(QStringLiteral("n"), number))
        return false;
    int page = 1;
    // page stays 1 when the smallest page cannot be read.
    if (!rs.open(QStringLiteral("select min(页号) as p from 凭证库 where 日期=? and 月编号=?") + audit,
                 {ole_to_iso(day), number}))
        return false;
    rs.read_int(QStringLiteral("p"), page);
    out = {day, number, page};
    return true;
}

// Fails when the number text is not a whole number or no stored row matches. Otherwise it points
// at the voucher's lowest page.
bool find_requested_voucher(Connection& c, OleDate date, const QString& number_text, VoucherKey& out) {
    int number = 0;
    if (!whole_number(number_text, number)) return false;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 页号 from 凭证库 where 日期=? and 月编号=? order by 页号"),
                 {ole_to_iso(date), number}) ||
        rs.eof())
        return false;
    out = {date, number, 1};
    rs.read_int(QStringLiteral("页号"), out.page);
    return true;
}

// Looks for number+step anywhere in the same month, not only on the same day. The date comes from
// the voucher that is found.
bool find_adjacent_voucher(Connection& c, OleDate date, int number, int step, VoucherKey& out) {
    QString first, last;
    month_range(date, first, last);
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 日期, 页号 from 凭证库 where 日期>=? and 日期<=? and 月编号=? order by 页号"),
                 {first, last, number + step}) ||
        rs.eof())
        return false;
    out = {0, number + step, 1};
    rs.read_date(QStringLiteral("日期"), out.date);
    rs.read_int(QStringLiteral("页号"), out.page);
    return true;
}

// Hashes, with SHA-256, every stored row of this month and number, rowid included, so rewriting a
// voucher with identical content still changes the result. For each column the hash covers the
// type, the byte size and the bytes. Returns an empty array when no row matches, and "?" when the
// query cannot be prepared, so a failure never equals the no-voucher value.
QByteArray stored_voucher_signature(Connection& c, OleDate date, int number) {
    if (!c.is_open()) return {};
    QString first, last;
    month_range(date, first, last);
    const QByteArray f = first.toUtf8(), l = last.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.handle(),
                           "SELECT rowid,* FROM main.凭证库 WHERE 日期>=?1 AND 日期<=?2 AND 月编号=?3 ORDER BY rowid",
                           -1, &st, nullptr) != SQLITE_OK)
        return QByteArrayLiteral("?");
    sqlite3_bind_text(st, 1, f.constData(), f.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, l.constData(), l.size(), SQLITE_STATIC);
    sqlite3_bind_int(st, 3, number);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool any = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        any = true;
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            const char type = static_cast<char>(sqlite3_column_type(st, i));
            hash.addData(QByteArrayView(&type, 1));
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
            const int size = sqlite3_column_bytes(st, i);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            if (bytes) hash.addData(QByteArrayView(bytes, size));
        }
    }
    sqlite3_finalize(st);
    return any ? hash.result() : QByteArray();
}

// The balance check reads only the buffer, so the shown page's amounts count as last written by
// write_page_to_temp. The shown page is also checked for a readable date, at least one account,
// and no line with only an account or only an amount.
bool voucher_complete(Connection& c, const PageTexts& shown) {
    double debit = 0, credit = 0;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select %1 as d, %2 as c from 凭证临时").arg(sum_of("借方金额"), sum_of("贷方金额"))))
        return false;
    rs.read_double(QStringLiteral("d"), debit);
    rs.read_double(QStringLiteral("c"), credit);
    if (std::fabs(debit - credit) > kAmountTolerance) return false;
    if (shown.date.isEmpty()) return false;
    OleDate d = 0;
    if (!date_text_to_ole(shown.date, d)) return false;
    bool any_account = false;
    for (const auto& l : shown.lines) any_account = any_account || !l.account.isEmpty();
    if (!any_account) return false;
    for (const auto& l : shown.lines)
        if (line_broken(!l.account.isEmpty(), !l.debit.isEmpty() || !l.credit.isEmpty())) return false;
    // The other pages as the buffer holds them: posting drops lines without
    // an account, so one of them would unbalance the ledger.
    if (!rs.open(QStringLiteral("select * from 凭证临时 where 页号<>?"), {shown.page})) return false;
    for (; !rs.eof(); rs.move_next()) {
        for (int n = 1; n <= kLinesPerPage; ++n) {
            QString account;
            double dv = 0, cv = 0;
            rs.read_text(line_field("科目", n), account);
            rs.read_double(line_field("借方金额", n), dv);
            rs.read_double(line_field("贷方金额", n), cv);
            if (line_broken(!account.isEmpty(), dv != 0 || cv != 0)) return false;
        }
    }
    return true;
}

bool first_account_outside_chart(Connection& c, LineAccount& out) {
    QStringList accounts;
    for (int n = 1; n <= kLinesPerPage; ++n) accounts << line_field("科目", n);
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 页号,%1 from 凭证临时 order by 页号").arg(accounts.join(u','))))
        return false;
    // Caches each account name's verdict, so each distinct name is looked up once in 会计科目.
    QHash<QString, bool> known;  // account → leaf of the chart
    for (; !rs.eof(); rs.move_next()) {
        int page = 0;
        rs.read_int(QStringLiteral("页号"), page);
        for (int n = 1; n <= kLinesPerPage; ++n) {
            QString account;
            rs.read_text(line_field("科目", n), account);
            if (account.isEmpty()) continue;
            auto it = known.find(account);
            if (it == known.end()) {
                Recordset chart(c);
                int count = 0;
                if (chart.open(QStringLiteral("select count(*) as n from 会计科目 where 科目名称=?"), {account}))
                    chart.read_int(QStringLiteral("n"), count);
                // An account passes only if 会计科目 names it and it is a leaf of the chart.
                it = known.insert(account, count > 0 && accounts::opening_account_is_leaf(c, account));
            }
            if (!it.value()) {
                // Reports the first failing account in page order, then line order.
                out = {page, n, account};
                return true;
            }
        }
    }
    return false;
}

QString account_outside_chart_message(const LineAccount& line) {
    return QStringLiteral("第%1页第%2行的科目“%3”不是会计科目中的末级科目，当前凭证不能被保存！请单击科目栏选择科目。")
        .arg(line.page)
        .arg(line.line)
        .arg(line.account);
}

// Before the transaction it refuses a year already carried forward, a voucher that is incomplete,
// or one with an account outside the chart. These checks only read.
SaveResult save_voucher(Connection& c, const SaveRequest& request) {
    SaveResult r;
    if (shell::year_carried_forward(c)) {
        r.outcome = SaveOutcome::year_closed;
        return r;
    }
    if (!voucher_complete(c, request.shown)) {
        r.outcome = SaveOutcome::incomplete;
        return r;
    }
    if (first_account_outside_chart(c, r.refused)) {
        r.outcome = SaveOutcome::not_in_chart;
        return r;
    }
    OleDate date = 0;
    date_text_to_ole(request.shown.date, date);
    int y, m, d;
    ymd_from_ole(date, y, m, d);
    int number = static_cast<int>(leading_number(request.shown.number));
    QString first, last;
    month_range(date, first, last);
    {
        Transaction t(c);
        // The year or the month may have been closed since the window read
        // the period (the scope rolls back on each refusal).
        if (shell::year_carried_forward(c)) {
            r.outcome = SaveOutcome::year_closed;
            return r;
        }
        switch (shell::month_in_books(c, date)) {
        case shell::MonthInBooks::open:
            break;
        case shell::MonthInBooks::closed:
            r.outcome = SaveOutcome::month_closed;
            return r;
        case shell::MonthInBooks::unreadable:
            r.outcome = SaveOutcome::failed;
            return r;
        }
        // The fingerprint of whatever is now stored under this month and number.
        const QByteArray stored = stored_voucher_signature(c, date, number);
        if (request.new_voucher) {
            // A new voucher whose number is already taken is given the month's next number, and
            // every buffered page is renumbered to it.
            if (!stored.isEmpty()) {
                number = next_voucher_number(c, y, m);
                c.execute(QStringLiteral("update 凭证临时 set 月编号=?"), {number});
            }
        } else if (stored != request.loaded) {
            r.outcome = SaveOutcome::changed_elsewhere;
            return r;  // the scope rolls back
        }
        double debit = 0, credit = 0;
        Recordset rs(c);
        if (rs.open(QStringLiteral("select %1 as d, %2 as c from 凭证临时").arg(sum_of("借方金额"), sum_of("贷方金额")))) {
            rs.read_double(QStringLiteral("d"), debit);
            rs.read_double(QStringLiteral("c"), credit);
        }
        // Closes the read before the writes that follow.
        rs.close();
        // The voucher totals are stored only on the last page (页号=总页号); every other page gets 0.
        // Example: pages summing to 11700 on each side put 11700/11700 on page 2 of 2.
        c.execute(QStringLiteral("update 凭证临时 set 借方合计=0,贷方合计=0 where 页号<>总页号"));
        c.execute(QStringLiteral("update 凭证临时 set 借方合计=?,贷方合计=? where 页号=总页号"), {debit, credit});
        // Replaces the stored voucher by deleting its rows and inserting every buffered page.
        c.execute(QStringLiteral("delete from 凭证库 where 日期>=? and 日期<=? and 月编号=?"), {first, last, number});
        c.execute(QStringLiteral("insert into 凭证库(%1) select %1 from 凭证临时 order by 页号").arg(column_list()));
        // Runs the caller's hook while the transaction is still open, before the commit.
        if (request.before_commit) request.before_commit();
        if (!t.commit()) {
            r.outcome = SaveOutcome::failed;
            return r;
        }
    }
    // Reloads the buffer from 凭证库 using the saved date and number. A failed reload still counts as
    // saved in the database and is reported as not_reloaded. The signature returned is the value a
    // later save of this voucher must present as loaded.
    r.outcome = copy_voucher_to_buffer(c, date, number) ? SaveOutcome::saved : SaveOutcome::not_reloaded;
    r.number = number;
    r.signature = stored_voucher_signature(c, date, number);
    return r;
}

}  // namespace vouchers
