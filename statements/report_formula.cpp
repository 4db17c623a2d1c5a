/*
 * Evaluates the formulas of a statement template into the cells of a report. fill_formula_cells
 * walks every cell starting with '=' in the formula table. Keyword formulas such as Y() or DW()
 * take their text from the context. Any other formula is split into signed calls by read_formula,
 * each call valued from trial-balance figures through ctx.figures or, for 求和, from the report's
 * own cells, and the total is shown with two decimals. Results go into the same report that 求和
 * reads, and a LostLineCells set records cells whose sum lost its lines so that later sums reading
 * them fail too.
 */
#include "statements/report_formula.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text/bytes.h"
#include "platform/text/exact_sum.h"
#include "platform/text/formula_terms.h"
#include "platform/text/numbers.h"

namespace statements {
namespace {

using platform::text::byte_length;
using platform::text::byte_pos_of_index;
using platform::text::formula_whole_number;
using platform::text::FormulaCall;
using platform::text::FormulaReading;
using platform::text::leading_number;
using platform::text::left_bytes;
using platform::text::number_to_text;
using platform::text::without_formula_spaces;

enum class Figure { Closing, Opening, MonthOpening, Month, Year };

// Balance figures are net on the asked side: a closing debit of 500 against a credit of 200 gives
// 300 for 借 and -300 for 贷. Month and Year give that side's turnover alone. No account, no lookup
// or no row gives 0.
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
    // Months are carried into years with floor division in 64 bits: month 13 gives the next
    // January, and month 0 gives y - 1 and m = 12. The leap test is the Gregorian one.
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
        // Reading stops once the exponent passes 400, so a long digit run cannot overflow the int.
        if (exponent > 400) return text;
        exponent = exponent * 10 + (text[i++].unicode() - u'0');
    }
    if (i == exp_start || i != text.size() || exponent > 400) return text;
    if (negative) exponent = -exponent;

    QString digits = whole + fraction;
    // point is where the decimal point falls in the joined digits: "1.5E-05" has digits "15" and
    // point 1 - 5 = -4, giving "0.000015"; "-2e+13" has point 14, giving 2 and thirteen zeros.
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
    // "0012.5e0" comes out as "12.5" and "00e0" as "0"; a leading '+' is dropped and a '-' is put
    // back.
    return sign + out.mid(lead);
}

// The cells a 求和 reads: rows first to last of one column, only those in
// the table (none when first > last), so a range far beyond it costs
// nothing. A single cell (`single`) gives its text as it stands.
struct SumCells {
    int column = 0, first = 1, last = 0;
    bool single = false;
};

SumCells cells_of_sum(const QString& rows, const QString& column, const CellTable* cells) {
    const QString r = without_formula_spaces(rows);
    const qsizetype colon = r.indexOf(u':');
    SumCells out;
    out.column = formula_whole_number(without_formula_spaces(column));
    out.single = colon < 0;
    // A column outside the table, or no table at all, leaves the empty range first 1 to last 0, so
    // the 求和 reads nothing, and a single cell gives the empty text. "3:900" on a 20-row table
    // reads rows 3 to 20.
    if (!cells || out.column < 1 || out.column > cells->column_count()) return out;
    if (out.single) {
        const int row = formula_whole_number(r);
        if (row >= 1 && row <= cells->row_count()) out.first = out.last = row;
    } else {
        out.first = std::max(formula_whole_number(r.left(colon)), 1);
        out.last = std::min(formula_whole_number(r.mid(colon + 1)), cells->row_count());
    }
    return out;
}

// A value, and whether it is the error of deleted lines.
struct FormulaValue {
    QString text;
    bool lost = false;
};

QString sum_of_cells(const SumCells& s, const CellTable* cells) {
    // A single cell keeps its text unchanged; a range adds each cell's leading number with
    // compensated summation.
    if (s.single) return s.first <= s.last ? cells->text(s.first, s.column) : QString();
    platform::text::CompensatedSum sum;
    for (int row = s.first; row <= s.last; ++row) sum.add(leading_number(cells->text(row, s.column)));
    return number_to_text(sum.value());
}

// The value of one call: a number text, a cell text (求和 of one cell) or
// the error text, lost for a 求和 that lost its lines or reads a cell
// showing that error.
FormulaValue evaluate_call(const std::optional<FormulaCall>& call, const FormulaContext& ctx) {
    if (!call) return {kFormulaError};
    // Only a call over deleted lines is marked lost; an unreadable call is a plain error.
    if (call->refers_to_deleted_lines()) return {kFormulaError, true};
    const QString& name = call->name;
    const std::optional<QString>& first = call->first;
    const std::optional<QString>& second = call->second;
    if (name == platform::text::kSumFunction) {
        const SumCells s = cells_of_sum(first.value_or(QString()), second.value_or(QString()), ctx.cells);
        // A 求和 over any cell already marked lost is lost too, which carries the error along chains
        // of sums.
        if (ctx.lost_cells && ctx.lost_cells->any(s.column, s.first, s.last)) return {kFormulaError, true};
        return {sum_of_cells(s, ctx.cells)};
    }

    // Any second argument other than exactly "借", including none, takes the credit side.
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
        // The 选择 forms keep a balance only on the side it falls on: a 借 closing of -50, beyond the
        // tolerance, becomes 0.
        if (value < -platform::text::kAmountTolerance) value = 0;
    } else {
        return {kFormulaError};
    }
    return {number_to_text(value)};
}

}  // namespace

std::optional<QString> formula_keyword_text(const QString& formula, const FormulaContext& ctx) {
    // Each keyword must match the whole formula exactly. D() is the month's last day from the year
    // and month texts, so 2024 and 2 give "29日".
    const auto days = [&ctx] {
        return QString::number(days_in_month(formula_whole_number(ctx.year_text), formula_whole_number(ctx.month_text)));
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
    return evaluate_call(platform::text::read_formula_call(term), ctx).text;
}

QString formula_sum_cells(const QString& rows, const QString& column, const CellTable* cells) {
    return sum_of_cells(cells_of_sum(rows, column, cells), cells);
}

namespace {

FormulaValue evaluate_reading(const FormulaReading& reading, const FormulaContext& ctx) {
    // A formula with no call is 0; a single call passes its value through unchanged, so a 求和 of
    // one cell copies that cell's text.
    if (reading.shape == FormulaReading::Shape::no_call) return {QStringLiteral("0")};
    if (reading.shape == FormulaReading::Shape::single) return evaluate_call(reading.terms.front().call, ctx);

    platform::text::CompensatedSum value;
    for (const platform::text::FormulaTerm& term : reading.terms) {
        const FormulaValue v = evaluate_call(term.call, ctx);
        // A 求和 that lost its lines, itself or through the cells it reads,
        // makes the whole formula an error: the cell never shows a sum
        // without them. Other errors count 0.
        if (v.lost) return v;
        const double n = leading_number(v.text);
        // A term signed '-' is subtracted; any other sign adds.
        value.add(term.sign == u'-' ? -n : n);
    }
    return {number_to_text(value.value())};
}

}  // namespace

QString evaluate_report_formula(const QString& formula, const FormulaContext& ctx) {
    return evaluate_reading(platform::text::read_formula(formula), ctx).text;
}

QString format_two_decimals(const QString& text) {
    const QString t = expand_exponent(without_formula_spaces(text));
    const qsizetype dot = t.indexOf(u'.');
    // No dot gets ".00" and one decimal gets a '0': "12" gives "12.00" and "3.5" gives "3.50".
    // Decimals are counted in bytes, and longer fractions are cut by byte position, not rounded.
    if (dot < 0) return t + QStringLiteral(".00");
    const int after = byte_length(QStringView(t).mid(dot + 1));
    if (after == 1) return t + u'0';
    if (after <= 2) return t;  // two decimals, or a text ending in "."
    return left_bytes(t, byte_pos_of_index(t, dot) + 2);
}

void clear_formula_cells(CellTable& report) {
    // Blanks every cell whose text starts with '=', in every row and column of the table.
    const int rows = report.row_count(), cols = report.column_count();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (report.text(r, c).startsWith(u'=')) report.set_text(r, c, QString());
}

bool LostLineCells::any(int column, int first, int last) const {
    const auto rows = rows_by_column_.find(column);
    // Rows are kept ordered per column, so lower_bound finds the first marked row at or after
    // first: marks at rows 4 and 9 make 5 to 8 false and 5 to 9 true.
    if (rows == rows_by_column_.end() || first > last) return false;
    const auto at = rows->second.lower_bound(first);
    return at != rows->second.end() && *at <= last;
}

void fill_formula_cells(const CellTable& formulas, CellTable& report, const FormulaContext& ctx, bool keywords_only) {
    // A copy of the context points its 求和 at the report being filled and at a fresh lost set, so
    // sums read cells written earlier in this walk, which goes row by row and column by column.
    FormulaContext here = ctx;
    here.cells = &report;
    LostLineCells lost;
    here.lost_cells = &lost;
    const int rows = formulas.row_count(), cols = formulas.column_count();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const QString text = formulas.text(r, c);
            if (!text.startsWith(u'=')) continue;
            const QString formula = text.mid(1);
            QString result;
            bool lost_lines = false;
            if (std::optional<QString> keyword = formula_keyword_text(formula, here)) {
                result = *keyword;
            } else if (keywords_only) {
                // With keywords_only, the other formulas leave their report cells as they are.
                continue;
            } else {
                const FormulaValue value = evaluate_reading(platform::text::read_formula(formula), here);
                result = format_two_decimals(value.text);
                lost_lines = value.lost;
            }
            // Formulas beyond the report's size are evaluated but neither written nor marked.
            if (r > report.row_count() || c > report.column_count()) continue;
            report.set_text(r, c, result);
            // Marked after writing, so any later 求和 over this cell turns into the lost error.
            if (lost_lines) lost.add(r, c);
        }
    }
}

}  // namespace statements
