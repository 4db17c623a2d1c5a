#pragma once
// Sums of many amounts that do not depend on the order of adding.
//
// A plain running sum of doubles loses the low digits of every amount once
// the sum is large: 20,000 amounts near 2e8 drift by more than the 1e-7 the
// books compare with, and by a different amount in each order. The
// compensated (Neumaier) sum keeps the part each addition rounds away and
// adds it back at the end, so the result is the sum of the amounts as given,
// correct to the last bit or two, in any order.
//
// The SQL aggregates `sum` and `total` of every connection add the same way
// (platform/db/jet_functions.cpp).
#include <cmath>
#include <cstdint>

namespace platform::text {

class CompensatedSum {
public:
    void add(double x) {
        const double t = sum_ + x;
        // the part of the smaller operand that the addition rounded away
        if (std::fabs(sum_) >= std::fabs(x)) carry_ += (sum_ - t) + x;
        else carry_ += (x - t) + sum_;
        sum_ = t;
    }

    // An integer as a double loses its low bits beyond 2^53: a large one is
    // added in two parts that are both exact.
    void add_integer(std::int64_t v) {
        constexpr std::int64_t kExact = std::int64_t{1} << 53;
        if (v > -kExact && v < kExact) return add(static_cast<double>(v));
        const std::int64_t low = v % 16384;
        add(static_cast<double>(v - low));
        add(static_cast<double>(low));
    }

    CompensatedSum& operator+=(double x) {
        add(x);
        return *this;
    }

    // The sum. When an infinity or an overflow was met the carried part means
    // nothing (it is not finite) and the plain sum stands.
    double value() const { return std::isfinite(carry_) ? sum_ + carry_ : sum_; }

private:
    double sum_ = 0;
    double carry_ = 0;
};

}  // namespace platform::text
