#include "platform/text/dates.h"

#include <QDate>
#include <cmath>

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

OleDate today() { return static_cast<OleDate>(kEpoch.daysTo(QDate::currentDate())); }

}  // namespace platform::text
