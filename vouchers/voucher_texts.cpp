/*
 * Small text and date helpers for the voucher window. They cover number and amount texts, month
 * lengths, the day and month read from a date text, the period message, the stock-out test, status
 * marks, and the whole-number check applied before a voucher number is used.
 */
#include "vouchers/voucher_texts.h"

#include <cmath>

#include "platform/text/bytes.h"
#include "platform/text/numbers.h"

namespace vouchers {

using namespace platform::text;

QString blank_if_zero_text(double value) {
    const QString t = number_to_text(value);
    return t == QLatin1String("0") ? QString() : t;
}

QString pad_amount_text(const QString& text) {
    QString t = text;
    // Half- and full-width spaces are trimmed only to tell whether the text is blank; the returned
    // text keeps them.
    if (!t.contains(u'.')) {
        QString trimmed = t;
        while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\u3000')) trimmed.remove(0, 1);
        while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\u3000')) trimmed.chop(1);
        if (!trimmed.isEmpty()) t += QLatin1String(".00");
    }
    // The byte before the last one is "." only when the last character is a
    // single byte and the one before it is the point.
    if (t.size() >= 2 && t.back().unicode() < 0x80 && t.at(t.size() - 2) == u'.') t += u'0';
    return t;
}

QString total_text(double value) { return pad_amount_text(number_to_text(value)); }

int month_length(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // February has 29 days in 2000 and 2016 and 28 in 1900; a month outside 1 to 12 gives 0.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

QString day_part_of_date_text(const QString& date_text) {
    const qsizetype p = date_text.indexOf(u'月');
    if (p < 0) return {};
    QString rest = date_text.mid(p + 1);
    // Without a closing "日", everything after "月" is returned.
    if (rest.endsWith(u'日')) rest.chop(1);
    return rest;
}

bool date_text_in_period(const QString& date_text, OleDate period) {
    OleDate d = 0;
    if (!date_text_to_ole(date_text, d)) return false;
    int y, m, dd, py, pm, pd;
    ymd_from_ole(d, y, m, dd);
    ymd_from_ole(period, py, pm, pd);
    return m == pm;
}

QString period_message(OleDate period, const QString& what) {
    int y, m, d;
    ymd_from_ole(period, y, m, d);
    return QStringLiteral("当前会计期间[%1年%2月],凭证%3只能操作当前会计期间的凭证！").arg(y).arg(m).arg(what);
}

bool is_stock_out_summary(const QString& summary1) { return left_bytes(summary1, 12) == kStockOutPrefix; }

bool mark_set(const QString& mark) { return !mark.isEmpty() && mark != QLatin1String("-"); }

bool whole_number(const QString& text, int& out) {
    const QString t = text.trimmed();
    // At most nine digits keeps toInt within int range; "999999999" is the largest number
    // accepted.
    if (t.isEmpty() || t.size() > 9) return false;
    for (QChar ch : t)
        if (!ch.isDigit() || ch.unicode() > 0x7f) return false;
    out = t.toInt();
    return true;
}

}  // namespace vouchers
