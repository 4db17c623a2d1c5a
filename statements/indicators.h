#pragma once
// The financial indicators across the year chain: for every year from
// g_first_chain_year to g_set_year the analysis trial balance and the VAT
// return table are rebuilt in that year's data set, the year's figures read
// and one column of indicators worked out as texts; from the second year
// on, the rows comparing the year with the one before follow.
//
// Cells are texts in these forms (d = g_amount_decimals): an amount or a
// ratio rounded to d decimals without separators; a per cent as the value
// times 100 in that form with "%"; 元 after an amount; days as a whole
// number with thousands separators and "天". A quotient without a value (a
// zero divisor) is "—", which reads back as 0.
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace statements {

// The text that stands for a quotient without a value.
inline const QString kNoValue = QStringLiteral("—");

enum class NumberForm { Amount, PerCent, Yuan, Days, AmountPerCent };
// A value in one of the cell forms.
QString indicator_text(double value, NumberForm form, int decimals);
// The number a cell's text stands for: its leading number, thousands
// separators skipped ("1,200天" is 1200).
double indicator_value(const QString& text);

struct IndicatorYear {
    int year = 0;
    int month = 0;                            // the month the trial balance was built for
    platform::text::OleDate prestart = 0;     // g_ind_prestart_totals_date of the year
    std::map<int, QString> rows;              // row number → text
};

struct IndicatorRun {
    std::vector<IndicatorYear> years;  // ascending
    QStringList notes;                 // settings that could not be used, once each
};

// The rows of one year from the g_ind_* figures just read; the depreciation
// rate and the receivables turnover are given.
std::map<int, QString> indicator_rows_of_year(double depreciation_rate, double receivables_turnover, int decimals);
// The rows comparing a year with the year before.
std::map<int, QString> comparison_rows(const std::map<int, QString>& year, const std::map<int, QString>& before,
                                       int decimals);

// The whole run on `c`, which is pointed at each year data set in turn and
// closed after each. Leaves g_scratch_loop_year one above g_set_year.
IndicatorRun compute_financial_indicators(platform::db::Connection& c);

// The blocks of indicator rows: first row and number of rows.
struct IndicatorBlock {
    int first_row;
    int rows;
};
inline constexpr IndicatorBlock kIndicatorBlocks[] = {{3, 29}, {33, 31}, {65, 12}, {78, 5}, {84, 7}, {92, 4}};

}  // namespace statements
