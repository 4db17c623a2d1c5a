#include "platform/text/typed_date.h"

#include <QStringList>
#include <utility>

namespace platform::text {

namespace {

bool is_separator(QChar ch) {
    static const QString kSeparators = QStringLiteral("/-. 年月日／－．　");
    return kSeparators.contains(ch);
}

// Digits of any script as ASCII digits.
QString ascii_digits(const QString& part) {
    QString out;
    for (const QChar ch : part) out += QChar(u'0' + ch.digitValue());
    return out;
}

// The one date of `year` whose month and day the digits spell, split in every
// way into a month and a day of one or two digits each; nothing when no split
// or more than one gives a date.
std::optional<QDate> month_and_day(int year, const QString& digits) {
    std::optional<QDate> found;
    for (int month_digits = 1; month_digits <= 2; ++month_digits) {
        const int day_digits = int(digits.size()) - month_digits;
        if (day_digits < 1 || day_digits > 2) continue;
        const QDate d(year, digits.left(month_digits).toInt(), digits.mid(month_digits).toInt());
        if (!d.isValid()) continue;
        if (found && *found != d) return std::nullopt;
        found = d;
    }
    return found;
}

}  // namespace

bool is_date_text(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar ch : text)
        if (!ch.isDigit() && !is_separator(ch)) return false;
    return true;
}

std::optional<QDate> read_typed_date(const QString& typed, QDate shown, DatePart part) {
    if (!is_date_text(typed)) return std::nullopt;
    QStringList parts;
    QString piece;
    for (const QChar ch : typed) {
        if (is_separator(ch)) parts << std::exchange(piece, {});
        else piece += ch;
    }
    parts << piece;
    if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();  // "2026年12月1日"
    for (QString& p : parts) {
        if (p.isEmpty()) return std::nullopt;
        p = ascii_digits(p);
    }
    auto valid = [](QDate d) { return d.isValid() ? std::optional(d) : std::nullopt; };
    if (parts.size() == 3) {
        if (parts[0].size() != 4 || parts[1].size() > 2 || parts[2].size() > 2) return std::nullopt;
        return valid(QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()));
    }
    if (parts.size() == 2) {  // month and day of the year shown
        if (parts[0].size() > 2 || parts[1].size() > 2 || !shown.isValid()) return std::nullopt;
        return valid(QDate(shown.year(), parts[0].toInt(), parts[1].toInt()));
    }
    if (parts.size() != 1) return std::nullopt;
    const QString& digits = parts[0];
    const int n = int(digits.size());
    if (n >= 5 && n <= 8) return month_and_day(digits.left(4).toInt(), digits.mid(4));
    if (!shown.isValid()) return std::nullopt;
    // A part of the date shown, typed while that part was selected.
    switch (part) {
    case DatePart::year: return n == 4 ? valid(QDate(digits.toInt(), shown.month(), shown.day())) : std::nullopt;
    case DatePart::month:
    case DatePart::day:
        if (n <= 2)
            return valid(part == DatePart::month ? QDate(shown.year(), digits.toInt(), shown.day())
                                                 : QDate(shown.year(), shown.month(), digits.toInt()));
        return month_and_day(shown.year(), digits);
    case DatePart::none: return std::nullopt;
    }
    return std::nullopt;
}

QString typed_date_refusal(const QString& typed) {
    return QStringLiteral("“%1”不是一个确定的日期，日期未改。请输入完整的日期，如 2026-12-01、2026/12/1 或 20261201。")
        .arg(typed);
}

}  // namespace platform::text
