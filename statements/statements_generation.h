#pragma once
// The window-free part of the statements window: the purge of stale marker
// rows from the detail ledger, the guards of 生成, and the rows of the
// trial-balance listing "3.科目余额表".
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace statements {

inline const QString kBalanceSheetName = QStringLiteral("1.资产负债表");
inline const QString kTrialBalanceListingName = QStringLiteral("3.科目余额表");

// Deletes the opening and total marker rows (凭证编号 9999) that top-level
// accounts kept in 明细账 from before they were given sub-accounts; such
// rows would overwrite the account's general-ledger figures in the trial
// balance. Posted voucher lines are never deleted. One transaction: returns
// the rows deleted, or -1 when a statement failed and nothing changed (the
// failure is in the SQL error box).
int purge_parent_rows_from_detail_ledger(platform::db::Connection& c);
// What the statements window tells when the purge failed.
inline const QString kPurgeFailed =
    QStringLiteral("清理明细账中上级科目的旧期初、合计行没有完成，账簿没有改变；报表中这些科目的数字可能不对。");

// What 生成 asks for: the boxes' texts and the statement chosen, with the
// repeat test's memory of the last generation.
struct GenerateRequest {
    QString year_text, month_text, report_name;
    bool generated = false;  // g_report_generated
    QString last_name, last_year, last_month;
};

enum class GenerateVerdict {
    Generate,        // go on
    AlreadyShown,    // the same statement of the same month is shown: nothing to do
    BeforeStart,     // "没有账套启用日期前的数据！请检查！"
    NoSuchMonth,     // "无此月份数据！"
    OpenMonth,       // "由于本月还未结账,当月数据只提供科目余额表实时查询。"
    YearNotClosed,   // "无此月份数据！请检查！"
};

struct GenerateCheck {
    GenerateVerdict verdict = GenerateVerdict::Generate;
    int year = 0, month = 0;  // the boxes read as whole numbers
    QString message;          // the message to show, empty for Generate and AlreadyShown
    bool information = false; // shown with the information icon and caption "信息"
};

// The box text read as a whole number; anything else (empty, "3.5", "三")
// reads 0.
int whole_number(const QString& text);

// The guards of 生成, in order: the repeat test, the start month, the year
// of the data set, the open month, the open month of any statement but the
// listing, an unclosed December. `period` is g_current_period, `start` the
// set's start date; `year_closed` is asked only for December.
GenerateCheck check_generate(const GenerateRequest& request, platform::text::OleDate period,
                             platform::text::OleDate start, const std::function<bool()>& year_closed);

// One account of the listing: 试算平衡表's figures in its column order
// (year opening, month opening, month, year to date, month end; each debit
// then credit).
struct ListingRow {
    QString code, account;
    std::array<double, 10> figures{};
};

// The accounts of 试算平衡表 with any non-zero figure, in account-code order;
// with `hide_zero`, accounts whose month-end figures are both zero are left
// out.
std::vector<ListingRow> trial_balance_listing_rows(platform::db::Connection& c, bool hide_zero);

// The texts of columns 2 to 12 of a listing row: the account, then the
// direction ("借", "贷" or "平") and amount of the year opening and of the
// month opening, the month's and the year's debit and credit, and the
// direction and amount of the month end. Amounts with `decimals` decimals and
// thousands separators; a "平" side has no amount.
QStringList listing_row_texts(const ListingRow& row, int decimals);

// Cell (2, 2) of the listing: the account or the classes chosen in the filter.
QString listing_scope_text(const QString& account, const QString& class_path);

// The listing footer's date: "2015.3.9".
QString footer_date_text(const QDate& day);

}  // namespace statements
