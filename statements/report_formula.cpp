#include "statements/report_formula.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text/bytes.h"
#include "platform/text/exact_sum.h"
#include "platform/text/numbers.h"

namespace statements {
namespace {

using platform::text::byte_length;
using platform::text::byte_pos_of_index;
using platform::text::find_bytes;
using platform::text::index_of_byte_pos;
using platform::text::leading_number;
using platform::text::left_bytes;
using platform::text::mid_bytes;
using platform::text::number_to_text;

constexpr char16_t kIdeographicSpace = u'\u3000';

QString without_spaces(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text)
        if (ch != u' ' && ch != kIdeographicSpace) out.append(ch);
    return out;
}

// A whole number read from the front of a text, kept within int.
int whole_number(const QString& text) {
    const double v = leading_number(text);
    if (!(v > -2e9)) return -2000000000;
    if (!(v < 2e9)) return 2000000000;
    return static_cast<int>(v);
}

// Whether a byte position is the first byte of a character (or just past
// the end of the text).
bool on_character_start(const QString& text, int byte_pos, int length) {
    if (byte_pos > length) return true;
    if (byte_pos < 1) return false;
    return byte_pos_of_index(text, index_of_byte_pos(text, byte_pos)) == byte_pos;
}

// The bytes from `from` to `to` (inclusive, counted from 1); an empty range
// gives "". Nothing when the range would cut a character in two.
std::optional<QString> byte_range(const QString& text, int from, int to) {
    const int length = byte_length(text);
    if (to > length) to = length;
    if (from < 1) from = 1;
    if (to < from) return QString();
    if (!on_character_start(text, from, length) || !on_character_start(text, to + 1, length)) return std::nullopt;
    return mid_bytes(text, from, to - from + 1);
}

enum class Figure { Closing, Opening, MonthOpening, Month, Year };

double account_figure(const FormulaContext& ctx, const std::optional<QString>& account, bool debit, Figure what) {
    if (!account || !ctx.figures) return 0;
    const std::optional<TrialBalanceFigures> row = ctx.figures(*account);
    if (!row) return 0;
    switch (what) {
    case Figure::Closing:
        return debit ? row->closing_debit - row->closing_credit : row->closing_credit - row->closing_debit;
    case Figure::Opening:
        return debit ? row->opening_debit - row->opening_credit : row->opening_credit - row->opening_debit;
    case Figure::MonthOpening:
        return debit ? row->month_opening_debit - row->month_opening_credit
                     : row->month_opening_credit - row->month_opening_debit;
    case Figure::Month:
        return debit ? row->month_debit : row->month_credit;
    case Figure::Year:
        return debit ? row->year_debit : row->year_credit;
    }
    return 0;
}

// The last day of a month; months outside 1 to 12 run on into the years
// around (month 13 is January of the next year, month 0 December before).
int days_in_month(int year, int month) {
    std::int64_t y = year, m = static_cast<std::int64_t>(month) - 1;
    y += m >= 0 ? m / 12 : -((-m + 11) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A number text in exponent form ("1.5E-05", "-2e+13") written out in plain
// decimals; any other text comes back unchanged. Exponents beyond the range
// of a double are left as they are, so no text grows without bound.
QString expand_exponent(const QString& text) {
    qsizetype i = 0;
    QString sign;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') sign = QStringLiteral("-");
        ++i;
    }
    QString whole, fraction;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') whole.append(text[i++]);
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') fraction.append(text[i++]);
    }
    if (whole.isEmpty() && fraction.isEmpty()) return text;
    if (i >= text.size() || (text[i] != u'e' && text[i] != u'E')) return text;
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const qsizetype exp_start = i;
    int exponent = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (exponent > 400) return text;
        exponent = exponent * 10 + (text[i++].unicode() - u'0');
    }
    if (i == exp_start || i != text.size() || exponent > 400) return text;
    if (negative) exponent = -exponent;

    QString digits = whole + fraction;
    const qsizetype point = whole.size() + exponent;
    QString out;
    if (point <= 0) {
        out = QStringLiteral("0.") + QString(-point, u'0') + digits;
    } else if (point >= digits.size()) {
        out = digits + QString(point - digits.size(), u'0');
    } else {
        out = digits.left(point) + u'.' + digits.mid(point);
    }
    // no leading zeros before the whole part (one stays)
    qsizetype lead = 0;
    while (lead + 1 < out.size() && out[lead] == u'0' && out[lead + 1] != u'.') ++lead;
    return sign + out.mid(lead);
}

}  // namespace

std::optional<QString> formula_keyword_text(const QString& formula, const FormulaContext& ctx) {
    const auto days = [&ctx] {
        return QString::number(days_in_month(whole_number(ctx.year_text), whole_number(ctx.month_text)));
    };
    if (formula == QStringLiteral("Y()")) return ctx.year_text + QStringLiteral("年");
    if (formula == QStringLiteral("M()")) return ctx.month_text + QStringLiteral("月");
    if (formula == QStringLiteral("D()")) return days() + QStringLiteral("日");
    if (formula == QStringLiteral("YM()")) return ctx.year_text + QStringLiteral("年") + ctx.month_text + QStringLiteral("月");
    if (formula == QStringLiteral("YMD()")) return ctx.year_text + QStringLiteral("年") + ctx.month_text + QStringLiteral("月") + days() + QStringLiteral("日");
    if (formula == QStringLiteral("DW()")) return QStringLiteral("单位：") + ctx.company;
    return std::nullopt;
}

QString evaluate_formula_term(const QString& term, const FormulaContext& ctx) {
    const QString t = without_spaces(term);
    const int open = find_bytes(t, QStringLiteral("("));
    if (open < 1) return kFormulaError;
    const QString name = left_bytes(t, open - 1);
    // Positions not found count 0, so the arguments come out empty.
    const int comma = std::max(find_bytes(t, QStringLiteral(",")), 0);
    const int close = std::max(find_bytes(t, QStringLiteral(")")), 0);
    // The quotes around each argument are skipped unseen, one byte each.
    const std::optional<QString> first = byte_range(t, open + 2, comma - 2);
    const std::optional<QString> second = byte_range(t, comma + 2, close - 2);

    if (name == QStringLiteral("求和")) return formula_sum_cells(first.value_or(QString()), second.value_or(QString()), ctx.cells);

    const bool debit = second && *second == QStringLiteral("借");
    double value = 0;
    if (name == QStringLiteral("取期末数")) {
        value = account_figure(ctx, first, debit, Figure::Closing);
    } else if (name == QStringLiteral("取年初数")) {
        value = account_figure(ctx, first, debit, Figure::Opening);
    } else if (name == QStringLiteral("取月初数")) {
        value = account_figure(ctx, first, debit, Figure::MonthOpening);
    } else if (name == QStringLiteral("取本月数")) {
        value = account_figure(ctx, first, debit, Figure::Month);
    } else if (name == QStringLiteral("取本年累计数")) {
        value = account_figure(ctx, first, debit, Figure::Year);
    } else if (name == QStringLiteral("选择取期末数") || name == QStringLiteral("选择取年初数")) {
        value = account_figure(ctx, first, debit, name == QStringLiteral("选择取期末数") ? Figure::Closing : Figure::Opening);
        if (value < -platform::text::kAmountTolerance) value = 0;
    } else {
        return kFormulaError;
    }
    return number_to_text(value);
}

QString formula_sum_cells(const QString& rows, const QString& column, const CellTable* cells) {
    const QString r = without_spaces(rows);
    const int col = whole_number(without_spaces(column));
    const auto cell = [&](int row) {
        if (!cells || row < 1 || col < 1 || row > cells->row_count() || col > cells->column_count()) return QString();
        return cells->text(row, col);
    };
    const qsizetype colon = r.indexOf(u':');
    if (colon < 0) return cell(whole_number(r));
    // Only rows of the table are read, so a range far beyond it costs nothing.
    const int first = std::max(whole_number(r.left(colon)), 1);
    const int last = std::min(whole_number(r.mid(colon + 1)), cells ? cells->row_count() : 0);
    platform::text::CompensatedSum sum;
    for (int row = first; row <= last; ++row) sum.add(leading_number(cell(row)));
    return number_to_text(sum.value());
}

QString evaluate_report_formula(const QString& formula, const FormulaContext& ctx) {
    const QString t = without_spaces(formula);
    const qsizetype first_close = t.indexOf(u')');
    if (first_close < 0) return QStringLiteral("0");
    if (first_close == t.size() - 1) return evaluate_formula_term(t, ctx);

    const QStringList pieces = t.split(u')');
    platform::text::CompensatedSum value;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = pieces[i] + u')';
        const QChar op = piece[0];
        if (i == 0 && op != u'+' && op != u'-') {
            value.add(leading_number(evaluate_formula_term(piece, ctx)));
            continue;
        }
        // Anything but a sign in front (the ")" after the last term, a
        // trailing "*2") is skipped.
        if (op != u'+' && op != u'-') continue;
        const double term = leading_number(evaluate_formula_term(piece.mid(1), ctx));
        value.add(op == u'+' ? term : -term);
    }
    return number_to_text(value.value());
}

QString format_two_decimals(const QString& text) {
    const QString t = expand_exponent(without_spaces(text));
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0) return t + QStringLiteral(".00");
    const int after = byte_length(QStringView(t).mid(dot + 1));
    if (after == 1) return t + u'0';
    if (after <= 2) return t;  // two decimals, or a text ending in "."
    return left_bytes(t, byte_pos_of_index(t, dot) + 2);
}

void clear_formula_cells(CellTable& report) {
    const int rows = report.row_count(), cols = report.column_count();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (report.text(r, c).startsWith(u'=')) report.set_text(r, c, QString());
}

void fill_formula_cells(const CellTable& formulas, CellTable& report, const FormulaContext& ctx, bool keywords_only) {
    FormulaContext here = ctx;
    here.cells = &report;
    const int rows = formulas.row_count(), cols = formulas.column_count();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const QString text = formulas.text(r, c);
            if (!text.startsWith(u'=')) continue;
            const QString formula = text.mid(1);
            QString result;
            if (std::optional<QString> keyword = formula_keyword_text(formula, here)) {
                result = *keyword;
            } else if (keywords_only) {
                continue;
            } else {
                result = format_two_decimals(evaluate_report_formula(formula, here));
            }
            if (r <= report.row_count() && c <= report.column_count()) report.set_text(r, c, result);
        }
    }
}

}  // namespace statements
