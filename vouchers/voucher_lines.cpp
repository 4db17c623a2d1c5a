/*
 * Implements the voucher window's line rules as free functions: a few read the books through a
 * shell Recordset on the connection, and the rest work only on texts or on the seven-line array.
 * Each voucher row keeps its seven lines in numbered columns (科目1 … 科目7 and so on), so the queries
 * build those column names with field and repeat per line or join them into one statement. Month
 * bounds come from period_days as ISO texts that the SQL compares with 日期. Sums of many amounts go
 * through CompensatedSum rather than plain double addition.
 */
#include "vouchers/voucher_lines.h"

#include <cmath>
#include <limits>

#include <QHash>
#include <QStringList>

#include "platform/text/exact_sum.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "vouchers/voucher_texts.h"

namespace vouchers {

using namespace platform::text;
using shell::Recordset;

namespace {

// First and last day of the month of `period`, as 凭证库 stores dates.
void period_days(OleDate period, QString& first, QString& last) {
    // The month is taken from `period`; its day is ignored, and the last day comes from
    // month_length, so the range always covers the whole month whatever day `period` falls on.
    int y, m, d;
    ymd_from_ole(period, y, m, d);
    OleDate f = 0, l = 0;
    ole_from_ymd(y, m, 1, f);
    ole_from_ymd(y, m, month_length(y, m), l);
    first = ole_to_iso(f);
    last = ole_to_iso(l);
}

// Builds a numbered column name, e.g. field("科目", 3) gives "科目3".
QString field(const char* group, int n) { return QString::fromUtf8(group) + QString::number(n); }

// Only the exact texts "" and "0" count as zero; "0.00" or " 0" do not.
bool is_zero_text(const QString& t) { return t.isEmpty() || t == QLatin1String("0"); }

}  // namespace

QString voucher_edit_verdict(const QString& preparer, const QString& auditor) {
    // The preparer is checked first, so an empty preparer gives kNoVoucherText even when an
    // auditor is filled in.
    if (preparer.isEmpty()) return kNoVoucherText;
    if (!auditor.isEmpty() && auditor != QLatin1String("-")) return kAuditedText;
    return kEditable;
}

Turnover account_month_turnover(Connection& c, const QString& account, OleDate period) {
    QString first, last;
    period_days(period, first, last);
    CompensatedSum quantity, debit, credit;
    Recordset rs(c);
    // An account may sit on any of the seven lines, so one query runs per line column and the
    // seven partial sums are added up; the recordset is closed after each read so it can be
    // reopened.
    for (int i = 1; i <= kLinesPerPage; ++i) {
        shell::open_recordset_sql(
            rs,
            QStringLiteral("select sum(%1) as jj, sum(%2) as dd, sum(%3) as ss from 凭证库 "
                           "where %4=? and 日期>=? and 日期<=?")
                .arg(field("借方金额", i), field("贷方金额", i), field("数量", i), field("科目", i)),
            {account, first, last});
        double jj = 0, dd = 0, ss = 0;
        rs.read_double(QStringLiteral("jj"), jj);
        rs.read_double(QStringLiteral("dd"), dd);
        rs.read_double(QStringLiteral("ss"), ss);
        rs.close();
        debit.add(jj);
        credit.add(dd);
        quantity.add(ss);
    }
    return {quantity.value(), debit.value(), credit.value()};
}

QString account_period_turnover(Connection& c, const QString& account, OleDate period) {
    const Turnover t = account_month_turnover(c, account, period);
    return QStringList{account, number_to_text(t.quantity), pad_amount_text(number_to_text(t.debit)),
                       pad_amount_text(number_to_text(t.credit))}
        .join(u'|');
}

TurnoverLabels turnover_labels(const QString& text) {
    // Padding to four parts before taking the last three from the end keeps a name holding "|"
    // whole, e.g. "a|b|1|2.00|3.00" gives the name "a|b"; a bare "x" gives the name "x" and three
    // empty fields.
    QStringList parts = text.split(u'|');
    while (parts.size() < 4) parts.append(QString());
    const QString credit = parts.takeLast();
    const QString debit = parts.takeLast();
    const QString quantity = parts.takeLast();
    const QString name = parts.join(u'|');
    TurnoverLabels out;
    out.captions = {QStringLiteral("科目:") + name, QStringLiteral("数量:") + quantity,
                    QStringLiteral("本期借方发生:") + debit, QStringLiteral("本期贷方发生:") + credit};
    // A field counts as unmoved only when its text is exactly "0.00", which is how
    // account_period_turnover pads a zero amount.
    const bool debit_moved = out.captions[2] != QStringLiteral("本期借方发生:0.00");
    const bool credit_moved = out.captions[3] != QStringLiteral("本期贷方发生:0.00");
    // The name label shows when either side moved and the quantity label only when exactly one
    // moved; debit "500.00" and credit "0.00" give {true, true, true, false}.
    out.shown = {debit_moved || credit_moved, debit_moved != credit_moved, debit_moved, credit_moved};
    return out;
}

int account_quantity_kind(Connection& c, const QString& account) {
    Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select 数量, 科目分类 from 会计科目 where 科目名称=?"), {account});
    bool keeps = false;
    QString kind_of_account;
    rs.read_bool(QStringLiteral("数量"), keeps);
    rs.read_text(QStringLiteral("科目分类"), kind_of_account);
    // Not keeping quantities wins over the class, so the class is compared only for accounts that
    // keep them.
    if (!keeps) return 3;
    return kind_of_account == QStringLiteral("资产类") ? 1 : 2;
}

std::vector<LineAccount> quantity_lines_without_units(Connection& c) {
    std::vector<LineAccount> out;
    QStringList columns;
    for (int n = 1; n <= kLinesPerPage; ++n)
        columns << field("科目", n) << field("借方金额", n) << field("贷方金额", n) << field("数量", n);
    Recordset rs(c);
    // When the buffer cannot be read the list comes back empty, which the save treats as nothing
    // to ask.
    if (!rs.open(QStringLiteral("select 页号,%1 from 凭证临时 order by 页号").arg(columns.join(u',')))) return out;
    QHash<QString, bool> keeps;  // account → keeps quantities
    for (; !rs.eof(); rs.move_next()) {
        int page = 0;
        rs.read_int(QStringLiteral("页号"), page);
        for (int n = 1; n <= kLinesPerPage; ++n) {
            QString account;
            double debit = 0, credit = 0, quantity = 0;
            rs.read_text(field("科目", n), account);
            rs.read_double(field("借方金额", n), debit);
            rs.read_double(field("贷方金额", n), credit);
            rs.read_double(field("数量", n), quantity);
            // Lines without an account, with a nonzero quantity, or with neither amount beyond the
            // tolerance are not reported.
            if (account.isEmpty() || std::fabs(quantity) > kAmountTolerance) continue;
            if (std::fabs(debit) <= kAmountTolerance && std::fabs(credit) <= kAmountTolerance) continue;
            auto it = keeps.find(account);
            // Each account's kind is looked up once and cached, since the same account often
            // appears on many lines.
            if (it == keeps.end()) it = keeps.insert(account, account_quantity_kind(c, account) != 3);
            if (it.value()) out.push_back({page, n, account});
        }
    }
    return out;
}

QString amount_only_question(const std::vector<LineAccount>& lines) {
    QStringList named;
    for (const LineAccount& l : lines)
        named << QStringLiteral("第%1页第%2行的科目“%3”").arg(l.page).arg(l.line).arg(l.account);
    return named.join(QStringLiteral("、")) +
           QStringLiteral("按数量核算，有金额而数量为0，数量账将只记金额。只调整金额时可以这样保存；"
                          "要录数量请选“否”，再单击该行金额栏。是否保存当前凭证？");
}

MovingAverage moving_average_unit_cost(Connection& c, const QString& account, OleDate period, int voucher_number) {
    CompensatedSum amount, quantity;
    Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select 方向, 余额, 数量 from 科目余额表 where 科目=?"), {account});
    QString direction;
    double balance = 0, count = 0;
    rs.read_text(QStringLiteral("方向"), direction);
    rs.read_double(QStringLiteral("余额"), balance);
    rs.read_double(QStringLiteral("数量"), count);
    rs.close();
    // A credit balance is negated so that amount and quantity are both counted on the debit side,
    // the side receipts add to.
    if (direction == QStringLiteral("贷")) {
        balance = -balance;
        count = -count;
    }
    amount.add(balance);
    quantity.add(count);

    QString first, last;
    period_days(period, first, last);
    QStringList columns, names;
    // The parameters follow the placeholders: the two month bounds, the voucher number for 月编号<?,
    // then the account seven times for the OR over the line columns.
    QVariantList params{first, last, voucher_number};
    for (int i = 1; i <= kLinesPerPage; ++i) {
        columns << field("科目", i) << field("借方金额", i) << field("贷方金额", i) << field("数量", i);
        names << field("科目", i) + QStringLiteral("=?");
        params << account;
    }
    shell::open_recordset_sql(rs,
                              QStringLiteral("select %1 from 凭证库 where 日期>=? and 日期<=? and 月编号<? and (%2)")
                                  .arg(columns.join(u','), names.join(QStringLiteral(" or "))),
                              params);
    for (; !rs.eof(); rs.move_next()) {
        for (int i = 1; i <= kLinesPerPage; ++i) {
            QString name;
            rs.read_text(field("科目", i), name);
            // A matching row may carry other accounts on its other lines, so each line is checked
            // again by name.
            if (name != account) continue;
            double d = 0, cr = 0, q = 0;
            rs.read_double(field("借方金额", i), d);
            rs.read_double(field("贷方金额", i), cr);
            rs.read_double(field("数量", i), q);
            // A line with a debit is a receipt even if it also has a credit. Example: balance 1000
            // for 10 units, then a receipt of 500 for 5 units gives 1500 / 15 = 100 per unit.
            if (std::fabs(d) > kAmountTolerance) {
                amount.add(d);
                quantity.add(q);
            } else if (std::fabs(cr) > kAmountTolerance) {
                amount.add(-cr);
                quantity.add(-q);
            }
        }
    }
    MovingAverage out;
    out.on_hand = quantity.value();
    // When the quantity on hand is within the tolerance of zero, unit_cost stays 0 instead of
    // dividing.
    if (std::fabs(out.on_hand) > kAmountTolerance) out.unit_cost = amount.value() / out.on_hand;
    return out;
}

QString amount_text_on_leaving(const QString& text) {
    if (text.isEmpty()) return text;
    // The leading number of the text is rounded to two decimals and then padded, so "12" becomes
    // "12.00".
    return pad_amount_text(number_to_text(round_to(leading_number(text), 2)));
}

bool asks_opposite_total(const QString& text) { return text.trimmed() == QLatin1String("="); }

bool amount_last_character_ok(const QString& text) {
    if (text.isEmpty()) return true;
    const QChar last = text.back();
    // Only the last character is checked, as each keystroke is checked when it is typed.
    return (last >= u'0' && last <= u'9') || last == u'.' || last == u'-' || last == u'=';
}

QString costing_label_text(int line, bool moving_average) {
    return QStringLiteral("本年度你%1了：%2")
        .arg(line == 1 ? QStringLiteral("选用") : QStringLiteral("采用"),
             moving_average ? QStringLiteral("移动加权平均法") : QStringLiteral("月末一次加权平均法"));
}

QString issue_amount_text(double quantity, double unit_cost) { return number_to_text(round_to(quantity * unit_cost, 2)); }

QString issue_quantity_text(double amount, double unit_cost) {
    // A zero unit cost yields the text "0" instead of a division by zero.
    if (std::fabs(unit_cost) <= kAmountTolerance) return QStringLiteral("0");
    return number_to_text(round_to(amount / unit_cost, 4));
}

QString issue_mismatch_text(double quantity, double unit_cost, double amount) {
    const double difference = quantity * unit_cost - amount;
    // Differences up to 1 are accepted: 3 × 10.5 = 31.5 against an amount of 31 differs by 0.5, so
    // no warning text is returned.
    if (std::fabs(difference) - 1 <= kAmountTolerance) return {};
    return QStringLiteral("数量×单价≠金额,差额= ") + number_to_text(round_to(difference, 2));
}

QString opening_unit_price_text(const QString& quantity_text, const QString& amount_text) {
    const double q = leading_number(quantity_text);
    // A text like "abc" is not zero text but its leading number is 0, so the second test also
    // leads to kNoPriceText.
    if (is_zero_text(quantity_text) || q == 0) return kNoPriceText;
    return number_to_text(leading_number(amount_text) / q);
}

QString typed_unit_price_text(const QString& quantity_text, const QString& amount_text, int decimals,
                              const QString& shown) {
    const double q = leading_number(quantity_text);
    // Leaving the price box's own text keeps whatever was last computed or typed while either
    // input is still empty or zero.
    if (is_zero_text(quantity_text) || is_zero_text(amount_text) || q == 0) return shown;
    return number_to_text(round_to(leading_number(amount_text) / q, decimals));
}

// A zero in either value passes, and so does a tiny negative product within the tolerance.
bool same_direction(double quantity, double amount) { return quantity * amount >= -kAmountTolerance; }

qint64 attachment_count_from_text(const QString& text) {
    const double v = std::trunc(leading_number(text));
    // The value is clamped before the cast, because converting a double outside the qint64 range
    // is undefined; 9.2e18 lies just below 2^63.
    constexpr double kLimit = 9.2e18;
    if (v >= kLimit) return std::numeric_limits<qint64>::max();
    if (v <= -kLimit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

bool carried_summary(const Lines& lines, int n, QString& out) {
    // lines[n - 2] is the line above line n and lines[n - 1] is line n itself, as lines are
    // numbered from 1.
    if (n < 2 || n > kLinesPerPage) return false;
    const QString& above = lines[n - 2].summary;
    if (!lines[n - 1].summary.trimmed().isEmpty() || above.trimmed().isEmpty()) return false;
    out = above;
    return true;
}

bool line_holds_text(const LineTexts& l) {
    return !l.summary.isEmpty() || !l.account.isEmpty() || !l.debit.isEmpty() || !l.credit.isEmpty() ||
           !is_zero_text(l.quantity);
}

InsertOutcome insert_line_above(Lines& lines, int selected) {
    if (line_holds_text(lines[kLinesPerPage - 1])) return InsertOutcome::last_line_full;
    if (selected < 1 || selected >= kLinesPerPage) return InsertOutcome::nothing;
    for (int k = kLinesPerPage - 1; k >= selected; --k) lines[k] = lines[k - 1];
    lines[selected - 1] = LineTexts{};
    return InsertOutcome::inserted;
}

bool delete_line(Lines& lines, int selected) {
    if (selected < 1 || selected > kLinesPerPage) return false;
    for (int j = selected; j < kLinesPerPage; ++j) lines[j - 1] = lines[j];
    lines[kLinesPerPage - 1] = LineTexts{};
    return true;
}

QString date_text_with_day(const QString& current, bool new_entry, OleDate period, int day) {
    if (new_entry) {
        int y, m, d;
        ymd_from_ole(period, y, m, d);
        return QStringLiteral("%1年%2月%3日").arg(y).arg(m).arg(day);
    }
    // Only the text up to the first "月" is kept, so "<Y>年3月15日" with day 9 becomes "<Y>年3月9日".
    const qsizetype p = current.indexOf(u'月');
    if (p < 0) return current;
    return current.left(p + 1) + QString::number(day) + u'日';
}

}  // namespace vouchers
