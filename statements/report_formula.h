#pragma once
// The report formula language of the statement templates.
//
// A template cell whose text begins with "=" is a formula. The rest of the
// text is either one of six keywords ("Y()", "M()", "D()", "YM()", "YMD()",
// "DW()"), written into the cell as it is, or a sum and difference of terms,
// each term one call: 取期末数, 取年初数, 取月初数, 取本月数, 取本年累计数,
// 选择取期末数, 选择取年初数 (an account's figure in the trial balance) or
// 求和 (cells of the statement itself). Results of the sums are written
// through format_two_decimals.
//
// Positions inside a term count GBK bytes, as the templates were written
// for; an argument whose byte range would cut a character in two names
// nothing (no account, no cell), so a term with full-width quotes reads 0.
// How a formula is cut into terms and a term into its call is
// platform/text/formula_terms.h, which the template editing shares.
//
// A 求和 whose lines were deleted from the template (an argument "#REF!",
// written by the table editor) makes the whole formula kFormulaError, also
// inside a sum of terms, and so does a 求和 that reads a cell the walk has
// already filled with that error: the error goes up through every total
// above it, so no total is printed without the figure it lost. Other errors
// (a misspelt function name) count 0 in a sum, as they always have.
//
// This file depends on platform/text only: the figures come through a
// lookup and the cells through CellTable, so the language can be evaluated
// without a database or a window.
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace statements {

// The figures of one account's row of 试算平衡表.
struct TrialBalanceFigures {
    double opening_debit = 0, opening_credit = 0;              // 年初余额借方 / 贷方
    double month_opening_debit = 0, month_opening_credit = 0;  // 本月期初余额借 / 贷
    double month_debit = 0, month_credit = 0;                  // 本月发生借方 / 贷方
    double year_debit = 0, year_credit = 0;                    // 本年累计借方 / 贷方
    double closing_debit = 0, closing_credit = 0;              // 本月期末余额借 / 贷
};

// The row of an account (its full name), or nothing when it has none.
using FigureLookup = std::function<std::optional<TrialBalanceFigures>(const QString& account)>;

// Cells of a statement, rows and columns counted from 1. A cell outside the
// table reads "" and is not written.
class CellTable {
public:
    virtual ~CellTable() = default;
    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    virtual QString text(int row, int column) const = 0;
    virtual void set_text(int row, int column, const QString& text) = 0;
};

// The cells of a statement that show the error of deleted lines: their own
// 求和 lost its lines, or it read such a cell. Kept by column, so a range of
// any length is looked up at once.
class LostLineCells {
public:
    void add(int row, int column) { rows_by_column_[column].insert(row); }
    // One of the rows first to last of the column is such a cell.
    bool any(int column, int first, int last) const;

private:
    std::map<int, std::set<int>> rows_by_column_;
};

// What a formula is evaluated against.
struct FormulaContext {
    QString year_text;   // the year as the statement's year box holds it ("2015")
    QString month_text;  // the month, likewise ("3")
    QString company;     // the company name, for DW()
    FigureLookup figures;             // no lookup: every account reads 0
    const CellTable* cells = nullptr;  // the statement being generated, for 求和
    // The cells of `cells` that show the error of deleted lines; none when
    // null. fill_formula_cells keeps its own as it writes.
    const LostLineCells* lost_cells = nullptr;
};

// The text of "!公式错误", the result of a term that is no known call.
inline const QString kFormulaError = QStringLiteral("!公式错误");

// The text of a keyword formula (the cell text less "="), compared byte for
// byte; nothing when the text is not a keyword.
std::optional<QString> formula_keyword_text(const QString& formula, const FormulaContext& ctx);

// A formula that is no keyword: a single term gives that term's text; a sum
// of terms gives the sum as a number text. No ")" at all gives "0"; a 求和
// that lost its lines, or reads one of ctx.lost_cells, gives kFormulaError.
QString evaluate_report_formula(const QString& formula, const FormulaContext& ctx);

// One term: a number text, the text of a cell (求和 of one cell) or
// kFormulaError.
QString evaluate_formula_term(const QString& term, const FormulaContext& ctx);

// 求和: one cell ("24") gives its text unchanged; a range ("6:14") the sum
// of its cells read as numbers, rows outside the table left out.
QString formula_sum_cells(const QString& rows, const QString& column, const CellTable* cells);

// The text written into a statement cell: exponent forms written out,
// then exactly two decimals, cut (not rounded) at the second:
// "123.567" → "123.56", "-0.004" → "-0.00", "7" → "7.00", "" → ".00".
QString format_two_decimals(const QString& text);

// Blanks every cell of `report` whose text begins with "=".
void clear_formula_cells(CellTable& report);

// The formula walk of a generated statement: every "=" cell of `formulas`,
// row by row and left to right, is evaluated and its result written into
// the same cell of `report` (keywords as they are, other formulas through
// format_two_decimals). 求和 reads `report` as it fills, and a cell whose
// formula lost its lines, or reads a cell filled so before it, is written as
// the formula error (ctx.lost_cells is not read: each walk starts afresh).
// Only cells already filled count, as for every figure, so no cycle of
// references is ever followed. With `keywords_only`, only keyword cells are
// written (the trial-balance listing).
void fill_formula_cells(const CellTable& formulas, CellTable& report, const FormulaContext& ctx,
                        bool keywords_only = false);

}  // namespace statements
