#pragma once
// How stored values read as the program's field kinds, shared by the
// recordset and the prepared statement so both read a row alike.
#include <QString>

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/text/dates.h"

namespace platform::db::values {

// A number as the books' integer columns hold it (Jet long integers): whole,
// rounded half to even as Jet stores a fraction; false when it does not fit.
inline bool to_long(double v, int& out) {
    v = std::nearbyint(v);
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
}

// The date part of a stored date text ("YYYY-MM-DD", a time after a blank
// or "T" ignored); false when the text holds no date.
inline bool date_part(std::string_view s, platform::text::OleDate& out) {
    if (s.size() < 10 || (s.size() > 10 && s[10] != ' ' && s[10] != 'T')) return false;
    return platform::text::iso_to_ole(QString::fromLatin1(s.data(), 10), out);
}

}  // namespace platform::db::values
