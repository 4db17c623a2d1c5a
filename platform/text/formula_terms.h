#pragma once
// How a statement formula is read into its terms, and each term into a call:
// the one reading that the statements' evaluator (statements/report_formula.*)
// computes with and that the template editing (platform/grid/template_lines.*)
// renumbers 求和 references with, so that both always agree on what a
// formula's arguments are.
//
// A formula (the cell text after "=") is read with every space, half- and
// full-width, removed:
// - without any ")" it holds no call;
// - when its first ")" is its last character it is a single term, whose text
//   is the formula's result;
// - otherwise it is cut after every ")": the first piece is a term, signed
//   when it begins with "+" or "-"; every later piece is a term when it
//   begins with "+" or "-" and is skipped otherwise (the ")" after the last
//   term, a trailing "*2"); a last piece without its ")" gets one.
// A call is the name before the first "(", the first argument from the
// second byte after that "(" to the second byte before the first ",", the
// second from the second byte after that "," to the second byte before the
// first ")": the quotes around each argument are skipped unseen, one byte
// each. Bytes are GBK bytes; an argument whose bytes would cut a character in
// two is no text at all (so full-width quotes name nothing).
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace platform::text {

// The function that sums (or copies) cells of the statement itself:
// 求和("rows","column"), rows one number ("24") or a range ("6:14").
inline const QString kSumFunction = QStringLiteral("求和");

// What a 求和 argument becomes when the lines it referred to were deleted
// from the template. A formula with such a call reads as a formula error; the
// text is ASCII so that the editor's encoding conversions leave it alone.
inline const QString kDeletedReference = QStringLiteral("#REF!");

// The text with every space (half- and full-width) removed.
QString without_formula_spaces(QStringView text);

// A whole number as a formula argument reads: the leading number of the text
// (full-width digits folded), cut to an int and kept within ±2,000,000,000.
int formula_whole_number(QStringView text);

// Characters of the text given to the reader (QString indices): where an
// argument stands, spaces inside it included.
struct TextSpan {
    qsizetype from = 0, length = 0;
};

struct FormulaCall {
    QString name;
    // Nothing when the argument's bytes would cut a character in two.
    std::optional<QString> first, second;
    // Where each argument stands in the text read (meaningful for an argument
    // that is present and not empty).
    TextSpan first_span, second_span;

    // A 求和 that lost its lines: one of its arguments is kDeletedReference.
    bool refers_to_deleted_lines() const;
};

// The call of one term; nothing when the term has no "(" (it reads as an
// error). Spaces are removed first; the spans count in `term` as given.
std::optional<FormulaCall> read_formula_call(QStringView term);

struct FormulaTerm {
    // 0 for the first term written without a sign (its value starts the
    // sum), else '+' or '-'.
    char16_t sign = 0;
    // Nothing when the term is no call.
    std::optional<FormulaCall> call;
};

struct FormulaReading {
    enum class Shape {
        no_call,  // no ")" at all
        single,   // one term; the formula's result is the term's text
        sum,      // terms added and subtracted
    };
    Shape shape = Shape::no_call;
    // The terms that are read, in order; skipped pieces are left out. The
    // spans of their calls count in the formula text as given.
    std::vector<FormulaTerm> terms;
};

// The reading of a formula, the cell text without its "=".
FormulaReading read_formula(QStringView formula);

}  // namespace platform::text
