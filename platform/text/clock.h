#pragma once
// The program's clock: the date and time that the program's logic and the
// SQL date()/now() read. It is the system's clock unless a test has fixed
// it at a moment of its own; every test starts with the system's clock.
#include <QDateTime>

namespace platform::text {

// The current local date and time (the fixed moment while one is set).
QDateTime now();

// Fixes the clock at `moment` (local time) until reset_clock().
void set_fixed_now(const QDateTime& moment);
// Back to the system's clock.
void reset_clock();

}  // namespace platform::text
