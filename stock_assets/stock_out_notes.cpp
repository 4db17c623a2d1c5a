/*
 * Keeps the month's stock-out notes: checks and stores them, deletes them with or without their
 * voucher, prices their lines at each inventory account's month-end weighted average, and turns
 * the notes still without a voucher into vouchers. An account's average is its carried balance
 * plus the month's debit lines naming it in 凭证库, passed around as the text
 * "price|quantity|amount". save_note runs its checks before one transaction replaces or inserts
 * the note's rows. generate_stock_out_vouchers reprices every row of the month, groups the rows
 * not yet generated by note, then writes each note's voucher under its own savepoint, numbered on
 * from the month's highest 月编号.
 */
#include "stock_assets/stock_out_notes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

#include "accounts/opening_balances.h"
#include "platform/db/recordset.h"
#include "platform/text/exact_sum.h"
#include "platform/text/numbers.h"
#include "shell/carried_forward.h"
#include "shell/globals.h"
#include "vouchers/voucher_texts.h"

namespace stock_assets {

using platform::db::Recordset;
using platform::db::Transaction;
using namespace platform::text;

namespace {

// The month filter of every query here; its two placeholders take month_params, so further
// parameters follow it, or come first when the statement names 月编号=? before it.
const QString kInMonth = QStringLiteral("日期>=? and 日期<=?");
// Each 凭证库 row is one page holding line columns 1 to 7, so a voucher of 9 lines takes two pages.
constexpr int kLinesPerPage = 7;

QVariantList month_params(const StockMonth& m) { return {m.first_day, m.last_day}; }

// Amount and quantity of one inventory account as the average builds them.
struct Holding {
    CompensatedSum amount, quantity;
};

// The balance carried into the month; a "贷" balance counts negative.
void add_carried_balance(Connection& c, const QString& account, Holding& h) {
    Recordset rs(c);
    rs.open(QStringLiteral("select 方向,余额,数量 from 科目余额表 where 科目=?"), {account});
    QString direction;
    double balance = 0, quantity = 0;
    // An account with no row in 科目余额表 adds zero amount and zero quantity.
    if (!rs.eof()) {
        rs.read_text(QStringLiteral("方向"), direction);
        rs.read_double(QStringLiteral("余额"), balance);
        rs.read_double(QStringLiteral("数量"), quantity);
    }
    // Any other direction, including an empty one, keeps the sign; a 贷 balance of 500 with 数量 10
    // adds -500 and -10.
    if (direction == QStringLiteral("贷")) {
        balance = -balance;
        quantity = -quantity;
    }
    h.amount.add(balance);
    h.quantity.add(quantity);
}

// Builds per-line column names such as 科目3 from a base name and the line number 1 to 7.
QString line_field(const char* name, int k) { return QString::fromUtf8(name) + QString::number(k); }

// Adds the debit lines of the pages in `rs` whose account is one of `held`
// (compared exactly) to its holding. Credit lines and debits of 1e-7 or less
// never count.
void add_debit_lines(Recordset& rs, QHash<QString, Holding>& held) {
    for (; !rs.eof(); rs.move_next()) {
        for (int k = 1; k <= kLinesPerPage; ++k) {
            QString account;
            rs.read_text(line_field("科目", k), account);
            // Blank line slots of a page are skipped.
            if (account.isEmpty()) continue;
            // Only accounts already present in `held` count; the lookup never adds one.
            const auto it = held.find(account);
            if (it == held.end()) continue;
            double debit = 0, quantity = 0;
            rs.read_double(line_field("借方金额", k), debit);
            // A line whose debit is within tolerance is skipped whole, so its quantity is ignored
            // too; credit lines, whose debit is zero, drop out here.
            if (std::fabs(debit) <= kAmountTolerance) continue;
            rs.read_double(line_field("数量", k), quantity);
            it->amount.add(debit);
            it->quantity.add(quantity);
        }
    }
}

// The 21 columns 科目k, 借方金额k and 数量k for k = 1 to 7, exactly the fields add_debit_lines reads.
QString page_columns() {
    QStringList cols;
    for (int k = 1; k <= kLinesPerPage; ++k)
        cols << line_field("科目", k) << line_field("借方金额", k) << line_field("数量", k);
    return cols.join(u',');
}

// Field 0 is the unit price, field 1 the quantity, field 2 the amount. With amount 1000 and
// quantity 40 the fields read 25, 40 and 1000; with a quantity within tolerance the price and
// quantity are written as 0 and the amount is kept.
QString cost_text(const Holding& h) {
    const double amount = h.amount.value(), quantity = h.quantity.value();
    if (std::fabs(quantity) <= kAmountTolerance)
        return QStringLiteral("0|0|") + number_to_text(amount);
    return number_to_text(amount / quantity) + u'|' + number_to_text(quantity) + u'|' + number_to_text(amount);
}

// The average cost of each account at once: one pass over the month's pages.
QHash<QString, QString> month_costs(Connection& c, const QStringList& accounts, const StockMonth& m) {
    QHash<QString, Holding> held;
    for (const QString& a : accounts) add_carried_balance(c, a, held[a]);
    Recordset rs(c);
    rs.open(QStringLiteral("select %1 from 凭证库 where %2").arg(page_columns(), kInMonth), month_params(m));
    add_debit_lines(rs, held);
    QHash<QString, QString> out;
    for (auto it = held.cbegin(); it != held.cend(); ++it) out.insert(it.key(), cost_text(it.value()));
    return out;
}

// Whitespace-only text counts as blank.
bool filled(const QString& text) { return !text.trimmed().isEmpty(); }

}  // namespace

// Any day of a month gives the same result: the year, the month, and its first and last days as
// ISO text, the last from vouchers::month_length.
StockMonth stock_month(OleDate period) {
    StockMonth m;
    int d = 0;
    ymd_from_ole(period, m.year, m.month, d);
    OleDate first = 0, last = 0;
    ole_from_ymd(m.year, m.month, 1, first);
    ole_from_ymd(m.year, m.month, vouchers::month_length(m.year, m.month), last);
    m.first_day = ole_to_iso(first);
    m.last_day = ole_to_iso(last);
    return m;
}

// Reads only the pages that name the account on any of their seven lines, through seven ORed
// conditions, each with its own copy of the account as a parameter.
QString month_end_weighted_average_cost(Connection& c, const QString& account, const StockMonth& m) {
    QHash<QString, Holding> held;
    add_carried_balance(c, account, held[account]);
    QStringList any;
    QVariantList params = month_params(m);
    for (int k = 1; k <= kLinesPerPage; ++k) {
        any << line_field("科目", k) + QStringLiteral("=?");
        params << account;
    }
    Recordset rs(c);
    rs.open(QStringLiteral("select %1 from 凭证库 where %2 and (%3)").arg(page_columns(), kInMonth, any.join(" or ")),
            params);
    add_debit_lines(rs, held);
    return cost_text(held[account]);
}

// `field` picks 0 for the price, 1 for the quantity or 2 for the amount from a cost text; the
// section is read by leading_number.
double cost_field(const QString& cost, int field) { return leading_number(cost.section(u'|', field, field)); }

QString short_of_stock_message(const QString& available) {
    return QStringLiteral("出库数量大于当前库存数量（%1），不能保存出库单！如需保存出库单，请先做暂估入库凭证！").arg(available);
}

QString outside_month_message(const StockMonth& m) {
    return QStringLiteral("出库单日期不在当前会计期间【%1年%2月】内，不能保存出库单！").arg(m.year).arg(m.month);
}

// Distinct note numbers of the month, ascending.
QList<int> note_numbers(Connection& c, const StockMonth& m) {
    Recordset rs(c);
    rs.open(QStringLiteral("select distinct 月编号 from 出库单 where %1 order by 月编号").arg(kInMonth), month_params(m));
    QList<int> out;
    for (; !rs.eof(); rs.move_next()) {
        int n = 0;
        rs.read_int(QStringLiteral("月编号"), n);
        out << n;
    }
    return out;
}

// One above the month's highest 月编号; numbers freed below it by deletion are not reused.
int next_note_number(Connection& c, const StockMonth& m) {
    Recordset rs(c);
    rs.open(QStringLiteral("select max(月编号) as ybh from 出库单 where %1").arg(kInMonth), month_params(m));
    int highest = 0;
    rs.read_int(QStringLiteral("ybh"), highest);
    return highest + 1;
}

// Rows come in 序号 order; the header fields are read from every row, so the last row's values
// stand. Returns false when the note has no row, leaving `out` empty but for its number.
bool load_note(Connection& c, const StockMonth& m, int number, Note& out) {
    Recordset rs(c);
    rs.open(QStringLiteral("select * from 出库单 where %1 and 月编号=? order by 序号").arg(kInMonth),
            month_params(m) << number);
    out = Note{};
    out.number = number;
    bool any = false;
    for (; !rs.eof(); rs.move_next()) {
        any = true;
        NoteLine line;
        double quantity = 0;
        rs.read_text(QStringLiteral("摘要"), line.summary);
        rs.read_text(QStringLiteral("存货科目"), line.stock_account);
        rs.read_text(QStringLiteral("对应科目"), line.counter_account);
        rs.read_double(QStringLiteral("数量"), quantity);
        line.quantity = number_to_text(quantity);
        out.lines.push_back(line);
        rs.read_text(QStringLiteral("编制"), out.preparer);
        rs.read_date(QStringLiteral("日期"), out.date);
        rs.read_int(QStringLiteral("单据"), out.attachments);
        rs.read_bool(QStringLiteral("已生成凭证"), out.generated);
    }
    return any;
}

SaveResult save_note(Connection& c, const StockMonth& m, const Note& note, bool replace) {
    SaveResult r;
    // The checks run in a fixed order: carried-forward year, empty note, blank fields, date,
    // stock. Only the first refusal is reported, and nothing is written before all pass.
    if (shell::year_carried_forward(c)) {
        r.outcome = SaveOutcome::year_closed;
        return r;
    }
    if (note.lines.empty()) {
        r.outcome = SaveOutcome::incomplete;
        return r;
    }
    for (size_t i = 0; i < note.lines.size(); ++i) {
        const NoteLine& l = note.lines[i];
        if (!filled(l.summary) || !filled(l.stock_account) || !filled(l.quantity) || !filled(l.counter_account)) {
            r.outcome = SaveOutcome::incomplete;
            // Line numbers in the result are 1-based, matching 序号.
            r.line = int(i) + 1;
            return r;
        }
    }
    // A date text that named no day reads as no date at all.
    const QString date = ole_to_iso(note.date);
    // The ISO texts compare as strings, which follows date order for dates of equal width.
    if (note.date == 0 || date < m.first_day || date > m.last_day) {
        r.outcome = SaveOutcome::outside_month;
        return r;
    }
    // Each line on its own against what its account holds this month.
    for (size_t i = 0; i < note.lines.size(); ++i) {
        const NoteLine& l = note.lines[i];
        const QString cost = month_end_weighted_average_cost(c, l.stock_account, m);
        // A line of 12 against an account holding 10 exceeds it by 2 and is refused with available
        // "10". Two lines of 6 from that account each pass, as each is compared with the whole
        // holding.
        if (leading_number(l.quantity) - cost_field(cost, 1) > kAmountTolerance) {
            r.outcome = SaveOutcome::short_of_stock;
            r.line = int(i) + 1;
            r.available = cost.section(u'|', 1, 1);
            return r;
        }
    }
    // When replacing, the note's old rows are deleted first in the same transaction. The insert
    // loop stops at the first failed statement, and the outcome then rests on commit.
    Transaction t(c);
    if (replace)
        c.execute(QStringLiteral("delete from 出库单 where 月编号=? and %1").arg(kInMonth),
                  QVariantList{note.number} + month_params(m));
    for (size_t i = 0; i < note.lines.size() && !t.failed(); ++i) {
        const NoteLine& l = note.lines[i];
        // Rows go in with 已生成凭证 false, so a replaced note is written a voucher again by the next
        // run. The stock account is credited and the counter account debited; 单价 and 金额 are left
        // for price_month.
        c.execute(QStringLiteral("insert into 出库单(月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,"
                                 "科目方向,对应方向) values(?,?,?,?,?,?,?,?,?,false,'贷','借')"),
                  {note.number, date, l.summary, l.stock_account, l.counter_account, leading_number(l.quantity),
                   note.preparer, int(i) + 1, note.attachments});
    }
    r.outcome = t.commit() ? SaveOutcome::saved : SaveOutcome::failed;
    return r;
}

// 月编号 is taken from the lowest page found; one audited or posted page is enough to mark the whole
// voucher.
NoteVoucher voucher_of_note(Connection& c, const StockMonth& m, int note) {
    Recordset rs(c);
    rs.open(QStringLiteral("select 月编号,审核,登账 from 凭证库 where %1 and 出库单号=? order by 页号").arg(kInMonth),
            month_params(m) << note);
    NoteVoucher v;
    for (; !rs.eof(); rs.move_next()) {
        QString audited, posted;
        if (!v.found) rs.read_int(QStringLiteral("月编号"), v.number);
        v.found = true;
        rs.read_text(QStringLiteral("审核"), audited);
        rs.read_text(QStringLiteral("登账"), posted);
        if (vouchers::mark_set(audited) || vouchers::mark_set(posted)) v.audited_or_posted = true;
    }
    return v;
}

DeleteOutcome delete_note(Connection& c, const StockMonth& m, int note, DeleteMode mode) {
    if (shell::year_carried_forward(c)) return DeleteOutcome::year_closed;
    // A note whose voucher is audited or posted is refused before any transaction opens.
    if (voucher_of_note(c, m, note).audited_or_posted) return DeleteOutcome::refused;
    Transaction t(c);
    const QVariantList in_month = month_params(m);
    c.execute(QStringLiteral("delete from 出库单 where 月编号=? and %1").arg(kInMonth), QVariantList{note} + in_month);
    // with_voucher deletes the voucher's pages, and unlink_voucher keeps them with 出库单号 set to 0;
    // any other mode leaves 凭证库 as it is.
    if (mode == DeleteMode::with_voucher)
        c.execute(QStringLiteral("delete from 凭证库 where %1 and 出库单号=?").arg(kInMonth), in_month + QVariantList{note});
    else if (mode == DeleteMode::unlink_voucher)
        c.execute(QStringLiteral("update 凭证库 set 出库单号=0 where %1 and 出库单号=?").arg(kInMonth),
                  in_month + QVariantList{note});
    return t.commit() ? DeleteOutcome::deleted : DeleteOutcome::failed;
}

namespace {

// One voucher line of a note: an account with its summed quantity and amount.
struct VoucherLine {
    QString account;
    bool debit = false;
    CompensatedSum quantity, amount;
};

// Rows of one note gathered while pricing; `open` marks the header as filled from the note's first
// ungenerated row, whose 序号 is first_line.
struct NoteRows {
    QString summary;  // of its first line
    QString preparer;
    int attachments = 0;
    QString date;
    int first_line = 0;
    bool open = false;
    std::vector<VoucherLine> debits, credits;  // in order of first appearance
};

// Merges by account with a linear search, keeping the order of first appearance; the debit flag is
// the one given when the line was created.
void add_to(std::vector<VoucherLine>& lines, const QString& account, bool debit, double quantity, double amount) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const VoucherLine& l) { return l.account == account; });
    if (it == lines.end()) {
        lines.push_back({account, debit, {}, {}});
        it = lines.end() - 1;
    }
    it->quantity.add(quantity);
    it->amount.add(amount);
}

// Reprices every line of the month: 单价 at its account's average, 金额 =
// 数量 × 单价 to 2 decimals. The notes' rows, grouped by note, come back.
bool price_month(Connection& c, const StockMonth& m, std::map<int, NoteRows>& notes) {
    Recordset accounts_rs(c);
    accounts_rs.open(QStringLiteral("select distinct 存货科目 from 出库单 where %1 order by 存货科目").arg(kInMonth),
                     month_params(m));
    QStringList accounts;
    for (; !accounts_rs.eof(); accounts_rs.move_next()) {
        QString a;
        accounts_rs.read_text(QStringLiteral("存货科目"), a);
        accounts << a;
    }
    const QHash<QString, QString> costs = month_costs(c, accounts, m);

    Transaction t(c);
    Recordset rs(c);
    // The costs are read before this transaction; only the rewrite of 单价 and 金额 happens inside it.
    if (!rs.open(QStringLiteral("select * from 出库单 where %1 order by 月编号,序号").arg(kInMonth), month_params(m)))
        return false;
    for (; !rs.eof() && !t.failed(); rs.move_next()) {
        int number = 0, line = 0, attachments = 0;
        bool generated = false;
        double quantity = 0;
        QString stock, counter, summary, preparer;
        platform::text::OleDate date = 0;
        rs.read_int(QStringLiteral("月编号"), number);
        rs.read_int(QStringLiteral("序号"), line);
        rs.read_double(QStringLiteral("数量"), quantity);
        rs.read_text(QStringLiteral("存货科目"), stock);
        rs.read_text(QStringLiteral("对应科目"), counter);
        rs.read_bool(QStringLiteral("已生成凭证"), generated);
        // The price as its text reads back: 13 significant digits.
        const double price = leading_number(costs.value(stock).section(u'|', 0, 0));
        // Quantity 3 at price 3.3333333333333 gives 9.9999999999999, which rounds to an amount of
        // 10.
        const double amount = round_to(quantity * price, 2);
        rs.write_double(QStringLiteral("单价"), price);
        rs.write_double(QStringLiteral("金额"), amount);
        // Generated rows are still repriced, but they get no voucher and are not grouped.
        if (generated) continue;
        NoteRows& n = notes[number];
        if (!n.open) {
            rs.read_text(QStringLiteral("摘要"), summary);
            rs.read_text(QStringLiteral("编制"), preparer);
            rs.read_int(QStringLiteral("单据"), attachments);
            rs.read_date(QStringLiteral("日期"), date);
            n = NoteRows{summary, preparer, attachments, ole_to_iso(date), line, true, {}, {}};
        }
        // Each row adds the same quantity and amount to a credit of its stock account and a debit
        // of its counter account, so the two sides of a note total the same.
        add_to(n.credits, stock, false, quantity, amount);
        add_to(n.debits, counter, true, quantity, amount);
    }
    rs.close();
    return t.commit();
}

// Writes the pages of one note's voucher and marks the note generated.
bool write_note_voucher(Connection& c, const StockMonth& m, int note, const NoteRows& rows, int number,
                        QHash<QString, bool>& keeps_quantities) {
    std::vector<const VoucherLine*> lines;
    for (const auto& l : rows.debits) lines.push_back(&l);
    for (const auto& l : rows.credits) lines.push_back(&l);
    // Debits come first, then credits, seven lines a page; 3 debits and 5 credits make 8 lines, so
    // 2 pages, the second holding one credit.
    const int pages = int(lines.size() + kLinesPerPage - 1) / kLinesPerPage;
    OleDate date = 0;
    iso_to_ole(rows.date, date);
    CompensatedSum total;
    // The total comes from the debit lines alone and is written later as both 借方合计 and 贷方合计.
    for (const VoucherLine* l : lines)
        if (l->debit) total.add(l->amount.value());

    platform::db::Savepoint part(c);
    Recordset rs(c);
    bool ok = rs.open_table(QStringLiteral("凭证库"));
    size_t next = 0;
    for (int p = 1; ok && p <= pages; ++p) {
        ok = rs.add_new() && rs.write_int(QStringLiteral("月编号"), number) && rs.write_int(QStringLiteral("页号"), p) &&
             rs.write_int(QStringLiteral("总页号"), pages) && rs.write_text(QStringLiteral("审核"), QStringLiteral("-")) &&
             rs.write_text(QStringLiteral("登账"), QStringLiteral("-")) && rs.write_date(QStringLiteral("日期"), date) &&
             rs.write_int(QStringLiteral("附件数"), rows.attachments) &&
             rs.write_text(QStringLiteral("编制"), rows.preparer) && rs.write_int(QStringLiteral("出库单号"), note);
        // `next` carries on across pages, so each page continues where the last one stopped.
        for (int j = 1; ok && j <= kLinesPerPage && next < lines.size(); ++j, ++next) {
            const VoucherLine& l = *lines[next];
            ok = rs.write_text(line_field("摘要", j), kVoucherSummaryPrefix + rows.summary) &&
                 rs.write_text(line_field("科目", j), l.account);
            if (!ok) break;
            if (l.debit) {
                auto known = keeps_quantities.find(l.account);
                if (known == keeps_quantities.end())
                    known = keeps_quantities.insert(l.account, accounts::account_keeps_quantities(c, l.account));
                g_scratch_quantity_flag = known.value() ? 1 : 0;
                // A debit line writes its quantity only when its account keeps quantities; credit
                // lines always write it.
                ok = rs.write_double(line_field("借方金额", j), l.amount.value()) &&
                     (!known.value() || rs.write_double(line_field("数量", j), l.quantity.value()));
            } else {
                ok = rs.write_double(line_field("贷方金额", j), l.amount.value()) &&
                     rs.write_double(line_field("数量", j), l.quantity.value());
            }
        }
        // The totals go only on the last page.
        if (ok && p == pages)
            ok = rs.write_double(QStringLiteral("借方合计"), total.value()) &&
                 rs.write_double(QStringLiteral("贷方合计"), total.value());
        ok = ok && rs.update();
    }
    rs.close();
    // The note is marked generated only when every page was stored; the savepoint covers both the
    // pages and the mark.
    if (ok)
        c.execute(QStringLiteral("update 出库单 set 已生成凭证=true where 月编号=? and %1").arg(kInMonth),
                  QVariantList{note} + month_params(m));
    return ok && part.commit();
}

}  // namespace

GenerationResult generate_stock_out_vouchers(Connection& c, const StockMonth& m) {
    GenerationResult r;
    // The notes without a voucher, the month and the year are all read inside
    // the run's one transaction (below): a run made meanwhile by another
    // writer has marked its notes, and a closed month takes no voucher.
    // The open notes, named as failed when nothing could be stored.
    auto all_open_failed = [&] {
        r.generated = 0;
        r.failed_notes.clear();
        for (const int n : note_numbers(c, m)) {
            Note note;
            if (load_note(c, m, n, note) && !note.generated) r.failed_notes << n;
        }
        r.had_open_notes = !r.failed_notes.isEmpty();
        r.priced = false;
        r.failed = true;
        return r;
    };
    std::map<int, NoteRows> notes;
    // One commit for the whole run; each note's voucher is a part of it that
    // stands or fails alone.
    Transaction t(c);
    if (shell::year_carried_forward(c)) {
        r.year_closed = true;
        return r;
    }
    OleDate first = 0;
    ole_from_ymd(m.year, m.month, 1, first);
    switch (shell::month_in_books(c, first)) {
    case shell::MonthInBooks::open:
        break;
    case shell::MonthInBooks::closed:
        r.month_closed = true;
        return r;
    case shell::MonthInBooks::unreadable:
        return all_open_failed();
    }
    if (!price_month(c, m, notes)) {
        t.commit();
        return all_open_failed();
    }
    r.priced = true;
    r.had_open_notes = !notes.empty();

    Recordset rs(c);
    // The month's highest voucher number; each written voucher takes the next one.
    rs.open(QStringLiteral("select max(月编号) as bh from 凭证库 where %1").arg(kInMonth), month_params(m));
    int base = 0;
    rs.read_int(QStringLiteral("bh"), base);
    rs.close();

    QHash<QString, bool> keeps_quantities;
    for (const auto& [note, rows] : notes) {
        // A failed note takes no number: with a highest of 12 and notes 3, 5 and 8 where 5 fails,
        // note 3 gets 13 and note 8 gets 14.
        if (write_note_voucher(c, m, note, rows, base + r.generated + 1, keeps_quantities))
            ++r.generated;
        else
            r.failed_notes << note;
    }
    // The lambda rewrites `r` in place, so the failure report is what is returned.
    if (!t.commit()) all_open_failed();
    return r;
}

}  // namespace stock_assets
