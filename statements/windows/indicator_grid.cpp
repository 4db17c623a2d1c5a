/*
 * Writes an indicator run into a grid data source laid out from the indicator template. The
 * template is loaded first, or the grid is emptied to 0×0 when loading fails. The grid is then
 * grown to hold every row any year names and at least two columns, and each year gets its own
 * column from 3 on. Fonts and block alignments are applied only after all columns exist, and the
 * grid is redrawn once at the end.
 */
#include "statements/windows/indicator_grid.h"

#include <algorithm>

#include "shell/db_access.h"

namespace statements {
namespace {

constexpr int kYearColumnWidth = 220;  // tenths of a millimetre
constexpr int kFontSize = 31;          // tenths of a millimetre
constexpr int kCentred = 5;
constexpr int kRightMiddle = 6;

}  // namespace

QString indicator_template_path() { return shell::get_run_dir() + QStringLiteral("Kvdata/report/财务指标.grd"); }

bool write_indicator_grid(platform::grid::DataSource& grid, const IndicatorRun& run) {
    const bool loaded = grid.load_file(indicator_template_path());
    if (!loaded) grid.reset(0, 0);
    int last_row = 0;
    for (const IndicatorYear& y : run.years)
        if (!y.rows.empty()) last_row = std::max(last_row, y.rows.rbegin()->first);
    if (grid.row_count() < last_row) grid.append_rows(last_row - grid.row_count());
    if (grid.column_count() < 2) grid.append_columns(2 - grid.column_count());

    const int n = int(run.years.size());
    for (int k = 1; k <= n; ++k) {
        const int column = k + 2;
        const IndicatorYear& y = run.years[size_t(k - 1)];
        if (column > grid.column_count()) grid.append_columns(column - grid.column_count());
        else grid.insert_columns(column);
        grid.set_column_width(column, 1, kYearColumnWidth);
        grid.set_text(1, column, QString::number(y.year));
        grid.set_alignment({1, column, 1, 1}, kCentred);
        for (const auto& [row, text] : y.rows) grid.set_text(row, column, text);
    }
    const platform::grid::Block all{1, 1, grid.row_count(), grid.column_count()};
    grid.set_font_name(all, QStringLiteral("宋体"));
    grid.set_font_size(all, kFontSize);
    // With no years the blocks would be n = 0 columns wide, so the alignment is skipped.
    if (n > 0)
        for (const IndicatorBlock& b : kIndicatorBlocks) grid.set_alignment({b.first_row, 3, b.rows, n}, kRightMiddle);
    grid.redraw();
    return loaded;
}

}  // namespace statements
