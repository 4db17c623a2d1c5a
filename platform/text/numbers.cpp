#include "platform/text/numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace platform::text {
namespace {

constexpr int kMaxDecimals = 15;

char16_t folded(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    if (c == 0x3000) return u' ';
    return c;
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString fold_full_width(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), out.begin(), [](QChar c) { return QChar(folded(c.unicode())); });
    return out;
}

double leading_number(QStringView text) {
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < text.size() ? folded(text[k].unicode()) : u'\0'; };
    while (at(i) == u' ' || at(i) == u'\t') ++i;

    std::string number;  // ASCII form handed to from_chars
    if (at(i) == u'-') number += '-';
    if (at(i) == u'-' || at(i) == u'+') ++i;
    bool digits = false;
    for (; is_digit(at(i)); ++i, digits = true) number += char(at(i));
    if (at(i) == u'.') {
        number += '.';
        for (++i; is_digit(at(i)); ++i, digits = true) number += char(at(i));
    }
    if (!digits) return 0.0;
    // An exponent counts only when digits follow the letter and its sign.
    if (at(i) == u'e' || at(i) == u'E') {
        qsizetype k = i + 1;
        if (at(k) == u'+' || at(k) == u'-') ++k;
        if (is_digit(at(k))) {
            number += at(i + 1) == u'-' ? "e-" : "e";
            for (; is_digit(at(k)); ++k) number += char(at(k));
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

QString number_to_text(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (value == 0.0) return QStringLiteral("0");
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    std::transform(buffer, result.ptr, buffer, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

double round_to(double value, int decimals) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scale = kPowers[std::clamp(decimals, 0, kMaxDecimals)];
    const double scaled = std::fabs(value) * scale;
    // From 2^52 on a double has no fraction left to round (this also passes
    // infinities and NaN through).
    if (!(scaled < 4503599627370496.0)) return value;
    // A decimal half (1145.475) may come out of the scaling up to two units of
    // the last place below the half, and from about 1e4 on 1e-12 is less than
    // one such unit: the nudge grows with the value so that it covers them. It
    // is weighed against the fraction (exact) rather than added to the value,
    // whose own rounding would otherwise carry whole numbers up near 2^52.
    const double whole = std::floor(scaled);
    const double nudge = std::min(std::max(1e-12, scaled * std::numeric_limits<double>::epsilon()), 0.25);
    const double rounded = whole + (scaled - whole >= 0.5 - nudge ? 1 : 0);
    return rounded == 0.0 ? 0.0 : std::copysign(rounded / scale, value);
}

QString format_number(double value, int decimals, bool thousands) {
    if (!std::isfinite(value)) return number_to_text(value);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    char buffer[400];  // the widest double in fixed notation fits
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, round_to(value, decimals), std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (thousands) {
        const qsizetype first = text.startsWith(u'-') ? 1 : 0;
        const qsizetype point = decimals > 0 ? text.indexOf(u'.') : text.size();
        for (qsizetype at = point - 3; at > first; at -= 3) text.insert(at, u',');
    }
    return text;
}

}  // namespace platform::text
