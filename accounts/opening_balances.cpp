/*
 * Moves opening figures between the list's column texts and numbers, tests the balance, and loads
 * and saves 账务初始化. figures_of_row reads texts into numbers, and put_figures writes them back,
 * showing "-" when no money figure is non-zero. load_opening_rows fills the list from the database
 * through put_figures. save_opening_rows writes it back through figures_of_row and skips "-" rows.
 * The balance test sums with compensated sums and compares the formatted texts, not the doubles.
 */
#include "accounts/opening_balances.h"

#include <algorithm>

#include "platform/text/exact_sum.h"
#include "platform/text/names.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"

namespace accounts {

using platform::text::amounts_equal;
using platform::text::CompensatedSum;
using platform::text::leading_number;
using platform::text::number_to_text;

namespace {

const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");
const QString kLevel = QStringLiteral("平");

// A text without a leading number, such as "-" or an empty text, reads as 0.
double number_at(const OpeningRow& row, OpeningColumn column) { return leading_number(row[column]); }

// Touches columns 1 to 7 only; the account name stays.
void fill_figure_columns(OpeningRow& row, const QString& text) {
    for (int c = kOpeningQuantityColumn; c < kOpeningColumnCount; ++c) row[c] = text;
}

}  // namespace

OpeningFigures figures_of_row(const OpeningRow& row) {
    return {number_at(row, kOpeningQuantityColumn), number_at(row, kOpeningBalanceColumn), row[kDirectionColumn],
            number_at(row, kDebitQuantityColumn),   number_at(row, kDebitTotalColumn),     number_at(row, kCreditQuantityColumn),
            number_at(row, kCreditTotalColumn)};
}

void put_figures(OpeningRow& row, const OpeningFigures& f, int decimals) {
    // Quantities are not checked, so a row with only a quantity still shows "-".
    if (amounts_equal(f.opening_balance, 0) && amounts_equal(f.debit_total, 0) && amounts_equal(f.credit_total, 0)) {
        fill_figure_columns(row, kNoFigures);
        return;
    }
    // A negative `decimals` means no rounding; with 2, the value 3.14159 is written from
    // round_to(3.14159, 2).
    auto text = [decimals](double v) { return number_to_text(decimals < 0 ? v : platform::text::round_to(v, decimals)); };
    row[kOpeningQuantityColumn] = text(f.opening_quantity);
    row[kOpeningBalanceColumn] = text(f.opening_balance);
    row[kDirectionColumn] = f.direction;
    row[kDebitQuantityColumn] = text(f.debit_quantity);
    row[kDebitTotalColumn] = text(f.debit_total);
    row[kCreditQuantityColumn] = text(f.credit_quantity);
    row[kCreditTotalColumn] = text(f.credit_total);
}

bool list_has_sub_accounts(const OpeningRows& rows, const QString& account) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const OpeningRow& row) { return is_sub_account_of(row[kAccountColumn], account); });
}

// One SubAccountIndex over all names answers every row. Scanning the list per row, as
// list_has_sub_accounts does, would cost quadratic time. The columns are emptied rather than set
// to "-", and save_opening_rows then turns such rows into "-" rows.
std::vector<int> drop_parent_figures(OpeningRows& rows) {
    std::vector<QString> names;
    names.reserve(rows.size());
    for (const OpeningRow& row : rows) names.push_back(row[kAccountColumn]);
    const SubAccountIndex index(std::move(names));
    std::vector<int> dropped;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (!index.has_sub_accounts(rows[i][kAccountColumn])) continue;
        fill_figure_columns(rows[i], QString());
        dropped.push_back(i);
    }
    return dropped;
}

// Year-to-date totals add over every row. Opening balances are split by direction, so "平" rows add
// to neither side.
BalanceTest test_opening_balance(OpeningRows& rows, std::vector<int>* changed) {
    CompensatedSum debit_opening, credit_opening, debit_total, credit_total;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        OpeningRow& row = rows[i];
        debit_total += number_at(row, kDebitTotalColumn);
        credit_total += number_at(row, kCreditTotalColumn);
        if (row[kDirectionColumn] == kCredit) credit_opening += number_at(row, kOpeningBalanceColumn);
        else if (row[kDirectionColumn] == kDebit) debit_opening += number_at(row, kOpeningBalanceColumn);
        // Only the exact text "0" is normalised; "0.00" is left as it is.
        if (row[kOpeningBalanceColumn] == u"0" && (row[kDirectionColumn] != kLevel || row[kOpeningQuantityColumn] != u"0")) {
            row[kDirectionColumn] = kLevel;
            row[kOpeningQuantityColumn] = QStringLiteral("0");
            if (changed) changed->push_back(i);
        }
    }
    BalanceTest t;
    t.debit_total = number_to_text(debit_total.value());
    t.credit_total = number_to_text(credit_total.value());
    t.debit_opening = number_to_text(debit_opening.value());
    t.credit_opening = number_to_text(credit_opening.value());
    // The texts decide: sums equal to 13 significant digits balance.
    const bool totals_equal = t.debit_total == t.credit_total;
    const bool openings_equal = t.debit_opening == t.credit_opening;
    t.balanced = totals_equal && openings_equal;
    auto difference = [](const QString& debit, const QString& credit) {
        return number_to_text(leading_number(debit) - leading_number(credit));
    };
    if (t.balanced) {
        t.label = QStringLiteral("借贷平");
    } else {
        t.label = QStringLiteral("借贷不平,");
        // With equal totals, a space follows the comma. For example, openings of 500 and 450 give
        // "借贷不平, 年初数相差:50".
        t.label += totals_equal ? QStringLiteral(" ") : "累计数相差:" + difference(t.debit_total, t.credit_total);
        if (!openings_equal) t.label += "年初数相差:" + difference(t.debit_opening, t.credit_opening);
    }
    return t;
}

// The insert runs first, so the inner join returns every chart account. Rows are read in code
// order, then name, then level. All-zero accounts show "-", and no rounding is applied.
OpeningRows load_opening_rows(Connection& c) {
    shell::execute_sql(c, QStringLiteral(
        "insert into 账务初始化(科目,数量年初,年初余额,方向年初,数量借,借方累计,数量贷,贷方累计) "
        "SELECT 科目名称,0,0,'平',0,0,0,0 FROM 会计科目 WHERE 科目名称 not in (select 科目 from 账务初始化)"));
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral(
        "select a.科目名称,a.科目分类,a.科目级别,b.数量年初,b.年初余额,b.方向年初,b.数量借,b.借方累计,b.数量贷,b.贷方累计,"
        "a.科目代码 from 会计科目 a inner join 账务初始化 b on a.科目名称=b.科目 order by a.科目代码,a.科目名称,a.科目级别"));
    OpeningRows rows;
    rows.reserve(static_cast<size_t>(rs.record_count()));
    for (; !rs.eof(); rs.move_next()) {
        OpeningRow row;
        OpeningFigures f;
        rs.read_text(QStringLiteral("科目名称"), row[kAccountColumn]);
        rs.read_double(QStringLiteral("数量年初"), f.opening_quantity);
        rs.read_double(QStringLiteral("年初余额"), f.opening_balance);
        rs.read_text(QStringLiteral("方向年初"), f.direction);
        rs.read_double(QStringLiteral("数量借"), f.debit_quantity);
        rs.read_double(QStringLiteral("借方累计"), f.debit_total);
        rs.read_double(QStringLiteral("数量贷"), f.credit_quantity);
        rs.read_double(QStringLiteral("贷方累计"), f.credit_total);
        put_figures(row, f);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows are changed in place, so the list shows "-" for rows that came in empty. `advance` runs for
// every row, including those not inserted.
bool save_opening_rows(Connection& c, OpeningRows& rows, const std::function<void()>& advance) {
    shell::Transaction change(c);
    shell::execute_sql(c, QStringLiteral("delete * from  账务初始化"));
    for (OpeningRow& row : rows) {
        if (row[kOpeningBalanceColumn].isEmpty() && row[kDebitTotalColumn].isEmpty() && row[kCreditTotalColumn].isEmpty())
            fill_figure_columns(row, kNoFigures);
        if (row[kOpeningBalanceColumn] != kNoFigures) {
            const OpeningFigures f = figures_of_row(row);
            shell::execute_sql(c,
                               QStringLiteral("insert into 账务初始化(科目,数量年初,年初余额,方向年初,数量借,借方累计,数量贷,贷方累计) "
                                              "values(?,?,?,?,?,?,?,?)"),
                               {row[kAccountColumn], f.opening_quantity, f.opening_balance, f.direction, f.debit_quantity,
                                f.debit_total, f.credit_quantity, f.credit_total});
        }
        if (advance) advance();
    }
    return change.commit();
}

bool opening_account_is_leaf(Connection& c, const QString& account) {
    // A name with a control character is no account of the chart (the names
    // check refuses them), so none to choose; and a NUL would end the
    // statement's text inside SQLite.
    if (platform::text::has_control_characters(account)) return false;
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, "select count(*) as 记录数 from 会计科目 where 科目名称 like '" +
                                      platform::db::like_escape(account) + "\\%' escape '!'");
    int count = 0;
    rs.read_int(QStringLiteral("记录数"), count);
    return count <= 0;
}

// Reads 数量 of the row found for that exact name; `keeps` starts as false.
bool account_keeps_quantities(Connection& c, const QString& account) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select * from 会计科目 where 科目名称=?"), {account});
    bool keeps = false;
    rs.read_bool(QStringLiteral("数量"), keeps);
    return keeps;
}

}  // namespace accounts
