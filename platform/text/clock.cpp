/*
 * Keeps one process-wide Clock whose optional fixed moment, guarded by its mutex, overrides the
 * system time in now(); set_fixed_now() stores the moment converted to local time, and
 * reset_clock() clears it.
 */
#include "platform/text/clock.h"

#include <mutex>
#include <optional>

namespace platform::text {
namespace {

struct Clock {
    std::mutex mutex;
    std::optional<QDateTime> fixed;
};
Clock& clock() {
    static Clock c;
    return c;
}

}  // namespace

QDateTime now() {
    Clock& c = clock();
    {
        std::lock_guard lock(c.mutex);
        if (c.fixed) return *c.fixed;
    }
    return QDateTime::currentDateTime();
}

void set_fixed_now(const QDateTime& moment) {
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    c.fixed = moment.toLocalTime();
}

void reset_clock() {
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    c.fixed.reset();
}

}  // namespace platform::text
