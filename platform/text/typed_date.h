#pragma once
// How a date typed by a person is read, the same in every date entry: a date
// typed whole, "2026-12-01", "2026/12/1", "2026.12.1", "2026 12 1",
// "2026年12月1日" or the digits alone, "20261201" (digits of any script);
// typed over one part of a date shown, that part alone. A text that reads as
// no date, or as more than one ("2026121": 12月1日 or 1月21日), reads as
// nothing: it is refused, never taken as another date.
#include <QDate>
#include <QString>
#include <optional>

namespace platform::text {

// The part of a date shown that was selected when typing began.
enum class DatePart { none, year, month, day };

// Whether every character is a digit or a date's separator.
bool is_date_text(const QString& text);

// The date `typed` reads as: whole, or, with `shown` and the part selected,
// the shown date with that part typed over (the year: four digits; the month
// or the day: one or two, or the month and the day together).
std::optional<QDate> read_typed_date(const QString& typed, QDate shown = {}, DatePart part = DatePart::none);

// "“<typed>”不是一个确定的日期，日期未改。…": the refusal of a text that reads as
// no date.
QString typed_date_refusal(const QString& typed);

}  // namespace platform::text
