/*
 * Converts between OLE day numbers, counted from 30 December 1899, and calendar days, ISO text and
 * 年月日 text, all by QDate arithmetic on that epoch. Every conversion from an OLE value takes its
 * whole days first, and every parse ends in ole_from_ymd, which rejects impossible days.
 */
#include "platform/text/dates.h"

#include <QDate>
#include <cmath>

#include "platform/text/clock.h"

namespace platform::text {
namespace {
const QDate kEpoch(1899, 12, 30);

int whole_days(OleDate d) {
    // OLE dates before the epoch count the fraction towards zero; the program
    // never stores a time part, so the whole days are the floor of the value.
    return static_cast<int>(std::floor(d + 1e-9));
}
}  // namespace

bool ole_from_ymd(int year, int month, int day, OleDate& out) {
    QDate d(year, month, day);
    if (!d.isValid()) return false;
    out = static_cast<OleDate>(kEpoch.daysTo(d));
    return true;
}

OleDate first_day_of_month(int year, int month) {
    OleDate d = 0;
    ole_from_ymd(year, month, 1, d);
    return d;
}

OleDate last_day_of_month(int year, int month) {
    // December wraps to 1 January of the next year, and the day before that first day is taken.
    return month == 12 ? first_day_of_month(year + 1, 1) - 1 : first_day_of_month(year, month + 1) - 1;
}

void ymd_from_ole(OleDate date, int& year, int& month, int& day) {
    QDate d = kEpoch.addDays(whole_days(date));
    year = d.year();
    month = d.month();
    day = d.day();
}

QString ole_to_iso(OleDate date) {
    int y, m, d;
    ymd_from_ole(date, y, m, d);
    return QStringLiteral("%1-%2-%3")
        .arg(y, 4, 10, QChar('0'))
        .arg(m, 2, 10, QChar('0'))
        .arg(d, 2, 10, QChar('0'));
}

bool iso_to_ole(QStringView iso, OleDate& out) {
    if (iso.size() != 10 || iso[4] != u'-' || iso[7] != u'-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!iso[i].isDigit() || iso[i].unicode() > '9') return false;
    return ole_from_ymd(iso.mid(0, 4).toInt(), iso.mid(5, 2).toInt(), iso.mid(8, 2).toInt(), out);
}

QString ole_to_date_text(OleDate date) {
    int y, m, d;
    ymd_from_ole(date, y, m, d);
    return QStringLiteral("%1年%2月%3日").arg(y).arg(m).arg(d);
}

bool date_text_to_ole(QStringView text, OleDate& out) {
    // Three runs of digits, each closed by its mark.
    int parts[3];
    qsizetype at = 0;
    for (int k = 0; k < 3; ++k) {
        const qsizetype begin = at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') ++at;
        // A run fails when it is empty, longer than nine digits (so toInt stays within int) or not
        // closed by its mark; "2015年12月1日" reads 2015, 12, 1.
        if (at == begin || at - begin > 9 || at >= text.size() || text[at] != u"年月日"[k]) return false;
        parts[k] = text.sliced(begin, at - begin).toInt();
        ++at;
    }
    return at == text.size() && ole_from_ymd(parts[0], parts[1], parts[2], out);
}

QString weekday_name(OleDate date) {
    static constexpr char16_t kNames[] = u"日一二三四五六";
    // dayOfWeek gives 1 for Monday through 7 for Sunday; % 7 turns Sunday into 0, the index of 日.
    return QStringLiteral("星期") + QChar(kNames[kEpoch.addDays(whole_days(date)).dayOfWeek() % 7]);
}

OleDate today() { return static_cast<OleDate>(kEpoch.daysTo(now().date())); }

}  // namespace platform::text
