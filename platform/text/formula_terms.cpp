#include "platform/text/formula_terms.h"

#include <algorithm>

#include "platform/text/bytes.h"
#include "platform/text/numbers.h"

namespace platform::text {
namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';

bool is_formula_space(QChar ch) { return ch == u' ' || ch == kIdeographicSpace; }

// A text without its spaces, and where each of its characters stood.
struct Stripped {
    QString text;
    std::vector<qsizetype> at;  // index in the text given, per character
    qsizetype given_size = 0;
};

Stripped strip(QStringView given) {
    Stripped s;
    s.given_size = given.size();
    s.text.reserve(given.size());
    s.at.reserve(size_t(given.size()));
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (is_formula_space(given[i])) continue;
        s.text.append(given[i]);
        s.at.push_back(i);
    }
    return s;
}

// Characters [from, from + length) of the stripped text, as a span of the text given.
TextSpan given_span(const Stripped& s, qsizetype from, qsizetype length) {
    const qsizetype n = qsizetype(s.at.size());
    const qsizetype start = from < n ? s.at[size_t(from)] : s.given_size;
    if (length <= 0) return {start, 0};
    return {start, s.at[size_t(from + length - 1)] + 1 - start};
}

// Whether a byte position is the first byte of a character (or just past
// the end of the text).
bool on_character_start(QStringView text, int byte_pos, int length) {
    if (byte_pos > length) return true;
    if (byte_pos < 1) return false;
    return byte_pos_of_index(text, index_of_byte_pos(text, byte_pos)) == byte_pos;
}

struct Argument {
    std::optional<QString> text;
    TextSpan span;  // in characters of the text cut
};

// The bytes from `from` to `to` (inclusive, counted from 1); an empty range
// gives "". No text when the range would cut a character in two.
Argument byte_range(QStringView text, int from, int to) {
    const int length = byte_length(text);
    if (to > length) to = length;
    if (from < 1) from = 1;
    if (to < from) return {QString(), {std::min(index_of_byte_pos(text, from), text.size()), 0}};
    if (!on_character_start(text, from, length) || !on_character_start(text, to + 1, length)) return {};
    const qsizetype start = index_of_byte_pos(text, from);
    const qsizetype end = index_of_byte_pos(text, to + 1);
    return {text.mid(start, end - start).toString(), {start, end - start}};
}

// The call of a term without spaces; spans in characters of `t`.
std::optional<FormulaCall> call_of(QStringView t) {
    const int open = find_bytes(t, u"(");
    if (open < 1) return std::nullopt;
    FormulaCall call;
    call.name = left_bytes(t, open - 1);
    // Positions not found count 0, so the arguments come out empty.
    const int comma = std::max(find_bytes(t, u","), 0);
    const int close = std::max(find_bytes(t, u")"), 0);
    Argument first = byte_range(t, open + 2, comma - 2);
    Argument second = byte_range(t, comma + 2, close - 2);
    call.first = std::move(first.text);
    call.first_span = first.span;
    call.second = std::move(second.text);
    call.second_span = second.span;
    return call;
}

// The call of the term that starts at `offset` of the stripped text, its
// spans moved into the text given. `term` may end in a ")" the text lacks;
// no argument reaches it.
std::optional<FormulaCall> call_at(const Stripped& s, const QString& term, qsizetype offset) {
    std::optional<FormulaCall> call = call_of(term);
    if (!call) return call;
    call->first_span = given_span(s, offset + call->first_span.from, call->first_span.length);
    call->second_span = given_span(s, offset + call->second_span.from, call->second_span.length);
    return call;
}

}  // namespace

QString without_formula_spaces(QStringView text) { return strip(text).text; }

int formula_whole_number(QStringView text) {
    const double v = leading_number(text);
    if (!(v > -2e9)) return -2000000000;
    if (!(v < 2e9)) return 2000000000;
    return static_cast<int>(v);
}

bool FormulaCall::refers_to_deleted_lines() const {
    return name == kSumFunction && (first == kDeletedReference || second == kDeletedReference);
}

std::optional<FormulaCall> read_formula_call(QStringView term) {
    const Stripped s = strip(term);
    return call_at(s, s.text, 0);
}

FormulaReading read_formula(QStringView formula) {
    const Stripped s = strip(formula);
    const QString& t = s.text;
    FormulaReading reading;
    const qsizetype first_close = t.indexOf(u')');
    if (first_close < 0) return reading;
    if (first_close == t.size() - 1) {
        reading.shape = FormulaReading::Shape::single;
        reading.terms.push_back({0, call_at(s, t, 0)});
        return reading;
    }
    reading.shape = FormulaReading::Shape::sum;
    qsizetype start = 0;
    for (bool first_piece = true;; first_piece = false) {
        const qsizetype close = t.indexOf(u')', start);
        const qsizetype end = close < 0 ? t.size() : close;
        // Every piece ends in ")", the last one too.
        const QString piece = t.mid(start, end - start) + u')';
        const char16_t op = piece[0].unicode();
        const bool signed_term = op == u'+' || op == u'-';
        if (first_piece && !signed_term) reading.terms.push_back({0, call_at(s, piece, start)});
        else if (signed_term) reading.terms.push_back({op, call_at(s, piece.mid(1), start + 1)});
        if (close < 0) break;
        start = close + 1;
    }
    return reading;
}

}  // namespace platform::text
