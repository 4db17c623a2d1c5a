#pragma once
// The rules of the seven voucher lines, apart from any window: the edit
// guard, an account's movement in the period and the labels that show it,
// quantity accounts and the moving weighted average unit cost of stock, the
// amount entry rules, the quantity and unit-price arithmetic of the two
// quantity dialogs, the attachment count, the summary carried down and the
// lines inserted and deleted. Account names and summaries reach SQL bound.
#include <QString>
#include <array>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"
#include "vouchers/voucher_book.h"

namespace vouchers {

using Lines = std::array<LineTexts, kLinesPerPage>;

// --- The edit guard ---------------------------------------------------------

inline const QString kEditable = QStringLiteral("可执行");
inline const QString kNoVoucherText = QStringLiteral("当前无可操作凭证，可点击[新建凭证]按钮添加凭证。");
inline const QString kAuditedText = QStringLiteral("当前凭证已审核，修改前要先撤销审核。");

// From the preparer and auditor cells alone: no preparer → kNoVoucherText,
// an auditor other than "-" or empty → kAuditedText, else kEditable.
QString voucher_edit_verdict(const QString& preparer, const QString& auditor);

// --- Accounts ---------------------------------------------------------------

inline const QString kLeafOnlyMessage = QStringLiteral("编制凭证只能选择末级科目！");

// The movement of an account in the month of `period`: the sums of its lines
// in every voucher of the month, whatever their marks.
struct Turnover {
    double quantity = 0, debit = 0, credit = 0;
};
Turnover account_month_turnover(Connection& c, const QString& account, platform::text::OleDate period);

// "<name>|<quantity>|<debit>|<credit>": the quantity as a number text, the
// amounts completed to two decimals ("库存现金|0|500.00|0.00").
QString account_period_turnover(Connection& c, const QString& account, platform::text::OleDate period);

// The four labels under the lines (标签9, 标签10, 标签2, 标签8), their captions
// and whether each is shown, from a turnover text. The name is everything
// before the last three fields, so a name holding "|" survives.
struct TurnoverLabels {
    std::array<QString, 4> captions;  // "科目:…", "数量:…", "本期借方发生:…", "本期贷方发生:…"
    std::array<bool, 4> shown{};
};
TurnoverLabels turnover_labels(const QString& turnover_text);

// 1: keeps quantities and belongs to 资产类 (stock, the moving-average
// window); 2: keeps quantities, another class (the quantity dialog); 3: no
// quantities, or no such account.
int account_quantity_kind(Connection& c, const QString& account);

// The moving weighted average unit cost of a stock account for voucher
// `voucher_number` of the month of `period`: the balance of 科目余额表 (a
// "贷" balance negated) moved by the account's lines in the month's vouchers
// numbered below it (a line with a debit receives, else one with a credit
// issues, else it is ignored). 0 when the quantity on hand is within 1e-7 of 0.
struct MovingAverage {
    double unit_cost = 0;
    double on_hand = 0;
};
MovingAverage moving_average_unit_cost(Connection& c, const QString& account, platform::text::OleDate period,
                                       int voucher_number);

// The lines of the page buffer, in page and line order, whose account keeps
// quantities and that carry an amount (beyond 1e-7) with a quantity of 0:
// the quantity ledger would take the amount without its units. Such a line
// is legal (an adjustment of the amount alone), so the save asks.
std::vector<LineAccount> quantity_lines_without_units(Connection& c);

// The save's question naming those lines.
QString amount_only_question(const std::vector<LineAccount>& lines);

// --- Amounts ------------------------------------------------------------------

inline const QString kAmountTypingMessage = QStringLiteral("金额录入错误！");
inline const QString kAccountFirstMessage = QStringLiteral("先输入科目名称！");
inline const QString kSummaryFirstMessage = QStringLiteral("先输入摘要内容！");
inline const QString kMonthEndCostingNotice = QStringLiteral(
    "本软件提供两种存货发出计价方式，移动加权平均法和月末一次加权平均法。你本年度选用的是月末一次加权平均法，"
    "该方法不能直接录入凭证，需要平时录入出库单，然后月末一次性生成出库凭证！");
inline const QString kMovingAverageMethod = QStringLiteral("移动加权");

// An amount cell left with a text: rounded to two decimals and completed
// ("12" → "12.00", "12.345" → "12.35", "1.005" → "1.01", "abc" → "0.00");
// an empty text stays empty.
QString amount_text_on_leaving(const QString& text);

// Whether a typed amount asks for the opposite total: its trimmed text is "=".
bool asks_opposite_total(const QString& text);

// The check of the character typed last: an empty text, or one ending in an
// ASCII digit, ".", "-" or "=" passes.
bool amount_last_character_ok(const QString& text);

// The costing label's text for a credit press of a stock line.
QString costing_label_text(int line, bool moving_average);

// --- The quantity dialogs' arithmetic -------------------------------------------

inline const QString kNoPriceText = QStringLiteral("不需录单价");

// Issue at unit cost p: the amount for a quantity (two decimals) and the
// quantity for an amount (four decimals), as number texts.
QString issue_amount_text(double quantity, double unit_cost);
QString issue_quantity_text(double amount, double unit_cost);

// The warning of an issue opened on a line whose amount differs from
// quantity × unit cost by more than 1: "数量×单价≠金额,差额= <difference>";
// empty when it does not.
QString issue_mismatch_text(double quantity, double unit_cost, double amount);

// The quantity dialog's price at opening: amount ÷ quantity, not rounded,
// while the quantity text is neither empty nor "0" and its number is not
// zero; kNoPriceText otherwise.
QString opening_unit_price_text(const QString& quantity_text, const QString& amount_text);

// The price while typing: amount ÷ quantity rounded to `decimals` when both
// texts are neither empty nor "0" and the quantity's number is not zero;
// otherwise `shown`, the price box's text, unchanged.
QString typed_unit_price_text(const QString& quantity_text, const QString& amount_text, int decimals,
                              const QString& shown);

// Quantity and amount must not have opposite signs.
bool same_direction(double quantity, double amount);

// --- Attachments, summaries, lines -----------------------------------------------

// The attachment count typed: the leading number, truncated toward zero.
qint64 attachment_count_from_text(const QString& text);

// Line n (1 … 7) pressed in its summary: the summary it takes over from the
// line above (untrimmed), when its own is blank and the one above is not;
// false when nothing is carried (always on line 1).
bool carried_summary(const Lines& lines, int n, QString& out);

// A line holds text when any of its cells does (a quantity "0" is no text).
bool line_holds_text(const LineTexts& line);

enum class InsertOutcome { inserted, nothing, last_line_full };
inline const QString kLastLineFullMessage = QStringLiteral("已填写到最后一行，无法再插入！");

// An empty line above the selected line 1 … 6, the lines below moving down.
// Refused while line 7 holds text, so nothing written is ever pushed out;
// a selection of 0 or 7 changes nothing.
InsertOutcome insert_line_above(Lines& lines, int selected);

// The selected line 1 … 7 removed, the lines below moving up and line 7
// emptied; false (nothing changed) for no selection.
bool delete_line(Lines& lines, int selected);

// The date cell after the day dialog: in new entry the period's year and
// month with the day; else the cell's text up to its first "月" and the day
// (a text without "月" stays as it is).
QString date_text_with_day(const QString& current, bool new_entry, platform::text::OleDate period, int day);

}  // namespace vouchers
