#pragma once
// The program's date type is the OLE Automation date: a double counting days
// since 30 December 1899; only the whole-day part is used. The database stores
// dates as ISO text "YYYY-MM-DD".
#include <QString>

namespace platform::text {

using OleDate = double;

// Day 0 of the OLE calendar, 30 December 1899.
constexpr OleDate kOleEpoch = 0.0;

// OLE date of a calendar day; NaN-free: an impossible day gives false.
bool ole_from_ymd(int year, int month, int day, OleDate& out);
// The first and the last day of a month (0 for a month that does not exist).
OleDate first_day_of_month(int year, int month);
OleDate last_day_of_month(int year, int month);
// Calendar day of an OLE date (its whole-day part).
void ymd_from_ole(OleDate date, int& year, int& month, int& day);

// "YYYY-MM-DD" of an OLE date (date part only).
QString ole_to_iso(OleDate date);
// Parses exactly "YYYY-MM-DD" (a valid calendar day); false otherwise.
bool iso_to_ole(QStringView iso, OleDate& out);

// "<Y>年<M>月<D>日" of an OLE date, without leading zeros ("2015年12月1日").
QString ole_to_date_text(OleDate date);
// Parses "<Y>年<M>月<D>日" (digits, leading zeros allowed) naming a valid
// calendar day; false otherwise.
bool date_text_to_ole(QStringView text, OleDate& out);

// "星期日" … "星期六": the weekday of an OLE date.
QString weekday_name(OleDate date);

// Today's local date on the program's clock (clock.h).
OleDate today();

}  // namespace platform::text
