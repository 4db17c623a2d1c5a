#include "platform/text/capitals.h"

#include <cmath>

#include "platform/text/numbers.h"

namespace platform::text {
namespace {

constexpr long long kMaxCents = 999999999999999LL;
constexpr char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";

// A whole number in capitals, without 元. Groups of four digits are written
// with 仟佰拾 and joined by 万 and 亿; a zero gap before the lower part
// (fewer digits than its place holds) is written as one 零.
QString whole_in_capitals(long long n) {
    for (const auto& [unit, name] : {std::pair{100000000LL, u'亿'}, std::pair{10000LL, u'万'}}) {
        if (n < unit) continue;
        const long long rest = n % unit;
        QString text = whole_in_capitals(n / unit) + QChar(name);
        if (rest == 0) return text;
        if (rest < unit / 10) text += kDigits[0];
        return text + whole_in_capitals(rest);
    }
    static constexpr char16_t kUnits[] = u"仟佰拾";
    QString text;
    bool zero_pending = false;
    for (int place = 0, divisor = 1000; divisor > 0; ++place, divisor /= 10) {
        const int digit = static_cast<int>(n / divisor % 10);
        if (digit == 0) {
            zero_pending = !text.isEmpty();
            continue;
        }
        if (zero_pending) text += kDigits[0];
        zero_pending = false;
        text += kDigits[digit];
        if (divisor > 1) text += kUnits[place];
    }
    return text;
}

}  // namespace

QString amount_in_capitals(double amount) {
    // Whole cents by the program's rounding rule, so the capitals say what
    // the two-decimal figure says.
    const double cents_value = round_to(std::fabs(amount), 2) * 100.0;
    if (!(cents_value <= static_cast<double>(kMaxCents))) return QStringLiteral("溢出");
    const long long cents = std::llround(cents_value);
    if (cents == 0) return QStringLiteral("零");

    const long long yuan = cents / 100;
    const int jiao = static_cast<int>(cents / 10 % 10);
    const int fen = static_cast<int>(cents % 10);
    QString text = amount < 0 ? QStringLiteral("负") : QString();
    if (yuan > 0) text += whole_in_capitals(yuan) + u'元';
    if (jiao > 0) text += QString(kDigits[jiao]) + u'角';
    else if (yuan > 0 && fen > 0) text += kDigits[0];
    if (fen > 0) text += QString(kDigits[fen]) + u'分';
    if (jiao == 0 && fen == 0) text += u'整';
    return text;
}

}  // namespace platform::text
