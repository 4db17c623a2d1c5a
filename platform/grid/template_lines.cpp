#include "platform/grid/template_lines.h"

#include <QSignalBlocker>

#include <algorithm>
#include <optional>

#include "platform/text/formula_terms.h"

namespace platform::grid {
namespace {

using platform::text::formula_whole_number;
using platform::text::TextSpan;

// Where the lines a reference names go. Numbers are 64-bit: a reference far
// beyond any table (2,000,000,000) still moves without overflowing.
class LineMap {
public:
    explicit LineMap(const LineChange& change)
        : insert_(change.kind == LineChange::Kind::insert_rows || change.kind == LineChange::Kind::insert_columns),
          first_(change.at),
          last_(qint64(change.at) + change.count - 1),
          count_(change.count) {}

    bool deleted(qint64 line) const { return !insert_ && line >= first_ && line <= last_; }

    // A line that stays, at its new place; a deleted line goes to the first
    // line after the deleted ones.
    qint64 forward(qint64 line) const {
        if (line < first_) return line;
        if (insert_) return line + count_;
        return line > last_ ? line - count_ : first_;
    }
    // The same, but a deleted line goes to the last line before them.
    qint64 backward(qint64 line) const {
        if (!deleted(line)) return forward(line);
        return first_ - 1;
    }

private:
    bool insert_;
    qint64 first_, last_, count_;
};

// The new text of one line number; nothing when it keeps its line.
struct NewArgument {
    std::optional<QString> text;
    bool lost = false;
};

NewArgument renumber_line(const QString& argument, const LineMap& map) {
    const qint64 line = formula_whole_number(argument);
    if (map.deleted(line)) return {platform::text::kDeletedReference, true};
    const qint64 moved = map.forward(line);
    if (moved == line) return {};
    return {QString::number(moved)};
}

// Rows as 求和 reads them: one row, or a range "a:b" whose ends are read
// as whole numbers (rows before 1 are not read, and a > b reads nothing).
NewArgument renumber_rows(const QString& argument, const LineMap& map) {
    const qsizetype colon = argument.indexOf(u':');
    if (colon < 0) return renumber_line(argument, map);
    const qint64 a = formula_whole_number(QStringView(argument).left(colon));
    const qint64 b = formula_whole_number(QStringView(argument).mid(colon + 1));
    qint64 new_a = 0, new_b = 0;
    const qint64 low = std::max<qint64>(a, 1);
    if (low > b) {
        // A range that reads nothing stays one that reads nothing.
        new_a = map.forward(a);
        new_b = map.backward(b);
    } else {
        const qint64 new_low = map.forward(low);
        new_b = map.backward(b);
        if (new_low > new_b) return {platform::text::kDeletedReference, true};
        new_a = a < 1 ? a : new_low;
    }
    if (new_a == a && new_b == b) return {};
    return {QStringLiteral("%1:%2").arg(new_a).arg(new_b)};
}

struct Edit {
    TextSpan span;
    QString text;
};

// Renumbers the formula cells of rows first_row to last_row; the cells that
// lost a reference.
std::vector<CellPosition> renumber_cells(DataSource& ds, const LineChange& change, int first_row, int last_row) {
    std::vector<CellPosition> lost;
    bool changed = false;
    {
        const QSignalBlocker quiet(ds);
        for (int r = first_row; r <= last_row; ++r)
            for (int c = 1; c <= ds.column_count(); ++c) {
                const QString text = ds.text(r, c);
                if (!text.startsWith(u'=')) continue;
                const RenumberedFormula renumbered = renumber_formula(text, change);
                if (renumbered.lost) lost.push_back({r, c});
                if (renumbered.text == text) continue;
                ds.set_text(r, c, renumbered.text);
                changed = true;
            }
    }
    if (changed) ds.redraw();
    return lost;
}

}  // namespace

RenumberedFormula renumber_formula(const QString& cell_text, const LineChange& change) {
    RenumberedFormula out{cell_text, false};
    if (!cell_text.startsWith(u'=') || change.count < 1) return out;
    const bool rows = change.kind == LineChange::Kind::insert_rows || change.kind == LineChange::Kind::delete_rows;
    const LineMap map(change);

    const QStringView formula = QStringView(cell_text).mid(1);
    std::vector<Edit> edits;
    for (const platform::text::FormulaTerm& term : platform::text::read_formula(formula).terms) {
        if (!term.call || term.call->name != platform::text::kSumFunction) continue;
        // A call that already lost its lines stays an error as it is.
        if (term.call->refers_to_deleted_lines()) continue;
        const std::optional<QString>& argument = rows ? term.call->first : term.call->second;
        if (!argument || argument->isEmpty()) continue;
        const NewArgument renumbered = rows ? renumber_rows(*argument, map) : renumber_line(*argument, map);
        out.lost = out.lost || renumbered.lost;
        if (renumbered.text) edits.push_back({rows ? term.call->first_span : term.call->second_span, *renumbered.text});
    }
    // From the back, so that the places before each edit stay where they were.
    std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.span.from > y.span.from; });
    for (const Edit& e : edits) out.text.replace(1 + e.span.from, e.span.length, e.text);
    return out;
}

void insert_template_rows(DataSource& ds, int before, int count) {
    if (count < 1 || before < 1 || before > ds.row_count() + 1) return;
    ds.insert_rows(before, count);
    renumber_cells(ds, {LineChange::Kind::insert_rows, before, count}, 1, ds.row_count());
}

void insert_template_columns(DataSource& ds, int before, int count) {
    if (count < 1 || before < 1 || before > ds.column_count() + 1) return;
    ds.insert_columns(before, count);
    renumber_cells(ds, {LineChange::Kind::insert_columns, before, count}, 1, ds.row_count());
}

namespace {

// The lines a deletion of `count` from `first` takes from a table of `total`.
std::optional<int> deleted_count(int first, int count, int total) {
    if (count < 1 || first < 1 || first > total) return std::nullopt;
    return int(std::min<qint64>(count, qint64(total) - first + 1));
}

}  // namespace

std::vector<CellPosition> delete_template_rows(DataSource& ds, int first, int count) {
    const std::optional<int> n = deleted_count(first, count, ds.row_count());
    if (!n) return {};
    ds.delete_rows(first, *n);
    return renumber_cells(ds, {LineChange::Kind::delete_rows, first, *n}, 1, ds.row_count());
}

std::vector<CellPosition> delete_template_columns(DataSource& ds, int first, int count) {
    const std::optional<int> n = deleted_count(first, count, ds.column_count());
    if (!n) return {};
    ds.delete_columns(first, *n);
    return renumber_cells(ds, {LineChange::Kind::delete_columns, first, *n}, 1, ds.row_count());
}

void append_template_rows(DataSource& ds, const DataSource& other) {
    const int base = ds.row_count();
    ds.append_rows_of(other);
    // The appended rows stand below the `base` rows that were there, as if
    // that many rows had been inserted above them.
    if (base > 0) renumber_cells(ds, {LineChange::Kind::insert_rows, 1, base}, base + 1, ds.row_count());
}

}  // namespace platform::grid
