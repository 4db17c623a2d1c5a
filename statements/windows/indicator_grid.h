#pragma once
// The indicator table of the financial analysis: the template
// Kvdata/report/财务指标.grd loaded afresh, then one column per year of an
// indicator run inserted at 3, 4, … (template columns from 3 on move to the
// right of them), its year centred in row 1 and its rows as texts, the
// indicator blocks right-aligned and the whole table in one font.
#include <QString>

#include "platform/grid/data_source.h"
#include "statements/indicators.h"

namespace statements {

// The template's path under the run folder.
QString indicator_template_path();

// Loads the template into `grid` (whatever it held is discarded) and writes
// `run` into it; whether the template could be loaded (the columns are
// written either way).
bool write_indicator_grid(platform::grid::DataSource& grid, const IndicatorRun& run);

}  // namespace statements
