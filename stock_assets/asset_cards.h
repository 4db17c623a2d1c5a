#pragma once
// The fixed-asset register (固定资产卡片) and its monthly depreciation, as
// plain functions over a connection. Cards are depreciated straight-line over
// their remaining months; a card is due in a month when it depreciates
// normally, has months left and names that month (YYYYMM) in 计提属性2.
//
// Every change is bound, never pasted, and runs in one transaction: a card
// replaced by its changed form, the month's depreciation voucher together with
// the cards it advances.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace stock_assets {

using platform::db::Connection;
using platform::text::OleDate;

inline const QString kDepreciating = QStringLiteral("正常计提");
inline const QString kPaused = QStringLiteral("暂停计提");
inline const QString kStartNextMonth = QStringLiteral("下月开始计提");
inline const QString kStartThisMonth = QStringLiteral("本月开始计提");

// The categories of the card and their default remaining months.
struct AssetCategory {
    QString name;
    int months;
};
const std::vector<AssetCategory>& asset_categories();
// The category's default months; 0 for a text that is no category.
int default_months(const QString& category);

// "201512" for December 2015, and the month after it ("201601").
QString period_code(int year, int month);
QString next_period_code(int year, int month);

// The code proposed for a new card in the month: YYYYMM followed by the
// month's next three-digit number when the highest code is of that month,
// else YYYYMM001.
QString propose_card_code(Connection& c, int year, int month);

// What the card window holds when "保存" is pressed, as typed.
struct CardEntry {
    QString code;            // 编辑框8
    QString category;        // 组合框1
    QString name;            // 编辑框2
    QString department;      // 编辑框5
    OleDate in_service = 0;  // 日期框1
    QString value;           // 编辑框4
    QString rate;            // 编辑框1
    QString accumulated;     // 编辑框7
    QString months;          // 编辑框3
    QString attr1;           // 组合框2
    QString start;           // 组合框3
    QString account;         // 编辑框6
};

// The figures a card computes when saved, each kept to 13 significant
// digits as it is written.
struct CardFigures {
    double residual = 0;     // 预计净残值
    double monthly = 0;      // 月折旧额
    double yearly_rate = 0;  // 年折旧率
    double book_value = 0;   // 期末账面净值
};
CardFigures card_figures(double value, double rate, double accumulated, double months);

// A typed amount, rate or count: blanks around, an optional sign, digits with
// at most one decimal point (full-width forms count as their half-width
// ones); no thousands separators, no letters.
bool is_plain_number(const QString& text);

// Checks of the card before anything is written; the message for each
// refusal (empty when the card may be saved). A year carried forward takes
// no card (shell/carried_forward.h).
// `own_code` is the code of the card being changed (empty for a new card).
QString card_refusal(Connection& c, const CardEntry& entry, const QString& own_code);

enum class CardSave { saved, refused, failed };
struct CardSaveResult {
    CardSave outcome = CardSave::failed;
    QString message;  // the refusal's message
};
// Saves a new card (own_code empty) or replaces the card `own_code` by the
// entry, in one transaction: a failed save leaves the register as it was.
// 录入日期 is `today`; 计提属性2 follows 组合框3 from the open month.
CardSaveResult save_card(Connection& c, const CardEntry& entry, const QString& own_code, int year, int month,
                         OleDate today, const std::function<void()>& before_commit = {});

// One card as the register holds it.
struct AssetCard {
    double code = 0;
    OleDate entered = 0;
    QString category, name, department;
    OleDate in_service = 0;
    double value = 0, rate = 0, accumulated = 0, months = 0;
    QString attr1, attr2, account;
    double residual = 0, yearly_rate = 0, monthly = 0, book_value = 0;
};
// The card of that code; false when there is none.
bool read_card(Connection& c, double code, AssetCard& out);
// Every card in the list's order: 计提属性2 descending, then remaining months
// descending, then code.
std::vector<AssetCard> read_cards(Connection& c);

// The twelve column texts of a card's list row: amounts with `decimals`
// places and thousands separators, the rate with four.
QStringList card_row_texts(const AssetCard& card, int decimals);
const QStringList& card_list_headings();
// Finished cards (no months left) and paused ones are shown apart.
bool card_finished(const AssetCard& card);

// Whether any card is due in the month.
bool depreciation_due(Connection& c, int year, int month);

enum class RunOutcome { done, nothing_due, failed, year_closed, month_closed };
struct RunResult {
    RunOutcome outcome = RunOutcome::failed;
    int number = 0;    // the voucher's 月编号
    int pages = 0;
    double total = 0;  // the credit to 累计折旧
};
// The month's depreciation: one voucher dated the month's last day, one debit
// line per expense account (the sum of its due cards' monthly amounts, each
// rounded to cents first), the credit line 累计折旧 with the total, seven lines
// a page; then the due cards advance by their unrounded amount into the next
// month and paused cards due this month move on. All in one transaction,
// which also reads the due cards. Refused (year_closed) while the year is
// carried forward, and (month_closed) when the stored books have closed the
// month.
RunResult run_depreciation(Connection& c, int year, int month, const QString& preparer,
                           const std::function<void()>& before_commit = {});

inline const QString kCardSaveFailedMessage = QStringLiteral("保存固定资产卡片失败，卡片未作改动！");
inline const QString kCardChangeFailedMessage = QStringLiteral("修改固定资产卡片失败，卡片未作改动！");
inline const QString kCardDeleteFailedMessage = QStringLiteral("删除固定资产卡片失败，卡片未作改动！");
inline const QString kDepreciationFailedMessage = QStringLiteral("计提折旧失败，固定资产卡片与凭证库未作改动！");

// The supervisor's changes of one card; false when the statement failed, or
// when the year is carried forward (nothing changes).
bool pause_card(Connection& c, double code);
// The card depreciates again, due in the open month, or later when it already
// names a later month (so it is never depreciated twice in one month).
bool resume_card(Connection& c, double code, int year, int month);
bool delete_card(Connection& c, double code);

}  // namespace stock_assets
