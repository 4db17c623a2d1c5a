#pragma once
// Stock-out notes (出库单) of the open month under the month-end weighted
// average: the average cost of an inventory account, saving, showing and
// deleting a note, and the month-end run that prices every note of the month
// and turns each open note into one voucher of 凭证库. Plain functions over a
// connection; every change is one transaction with bound values, so a text
// with an apostrophe is stored as typed and a failure leaves the books as
// they were (the failure itself is in the SQL error box).
#include <QList>
#include <QString>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace stock_assets {

using platform::db::Connection;

// The month the notes live in: the open accounting month.
struct StockMonth {
    int year = 0, month = 0;
    QString first_day, last_day;  // as the database stores dates
};
StockMonth stock_month(platform::text::OleDate period);

// Average cost of an inventory account this month: the balance carried into
// the month (科目余额表; a "贷" balance counts negative) plus the month's
// debit lines on the account (magnitude above 1e-7; credit lines never
// count). "<unit price>|<quantity>|<amount>" in number_to_text form, or
// "0|0|<amount>" when the quantity's magnitude is 1e-7 or less.
QString month_end_weighted_average_cost(Connection& c, const QString& account, const StockMonth& m);
// The fields of such a text: [0] price, [1] quantity, [2] amount.
double cost_field(const QString& cost, int field);

// One line of a note, as the entry grid holds it.
struct NoteLine {
    QString summary;          // 摘要
    QString stock_account;    // 存货科目 (credited)
    QString quantity;         // 数量, as typed
    QString counter_account;  // 对应科目 (debited)
};

struct Note {
    int number = 0;                        // 月编号
    platform::text::OleDate date = 0;      // 日期
    QString preparer;                      // 编制
    int attachments = 0;                   // 单据
    bool generated = false;                // 已生成凭证
    std::vector<NoteLine> lines;           // by 序号
};

// The note numbers of the month, ascending.
QList<int> note_numbers(Connection& c, const StockMonth& m);
// One above the month's highest note number (1 for the first).
int next_note_number(Connection& c, const StockMonth& m);
// The note with its lines in 序号 order; false when it has no row.
bool load_note(Connection& c, const StockMonth& m, int number, Note& out);

enum class SaveOutcome {
    saved,
    incomplete,      // a line with an empty cell, or no line at all
    short_of_stock,  // a line asks for more than the account holds
    outside_month,   // the note's date is no day of the open month
    failed,          // a statement failed: nothing changed
    year_closed,     // the year is carried forward: nothing changed
};
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::failed;
    int line = 0;           // the line that stopped the save (1-based)
    QString available;      // short_of_stock: the quantity the account holds
};
// Refused while the year is carried forward (shell/carried_forward.h).
// Checks the note (every cell filled, at least one line; its date a day of
// the open month; each line's quantity within the account's average-cost
// quantity, lines compared one by one) and stores it: `replace` removes the
// note's stored rows first.
SaveResult save_note(Connection& c, const StockMonth& m, const Note& note, bool replace);

// The voucher generated from a note.
struct NoteVoucher {
    bool found = false;
    int number = 0;                   // its 月编号
    bool audited_or_posted = false;   // any page audited or posted
};
NoteVoucher voucher_of_note(Connection& c, const StockMonth& m, int note);

enum class DeleteMode {
    note_only,       // a note without voucher
    with_voucher,    // the note and its voucher's pages
    unlink_voucher,  // the note; its voucher stays with 出库单号 0
};
enum class DeleteOutcome { deleted, refused, failed, year_closed };
// Deletes a note. A note whose voucher has a page audited or posted is
// refused in every mode, and nothing changes; so is every note of a year
// carried forward (year_closed).
DeleteOutcome delete_note(Connection& c, const StockMonth& m, int note, DeleteMode mode);

// The month-end run: reprices every note line of the month at the average
// cost of its inventory account (金额 = 数量 × 单价 to 2 decimals), then
// writes one voucher per open note, in note-number order, numbered on from
// the month's highest voucher number. Each note's voucher pages and its
// generated mark are stored together or not at all (a note that fails is
// left open, without voucher, and named); the whole run is one commit.
// Nothing runs while the year is carried forward.
struct GenerationResult {
    bool failed = false;         // the pricing or the commit failed: nothing was stored
    bool priced = false;         // the repricing was stored
    bool had_open_notes = false; // some note had no voucher yet
    int generated = 0;           // vouchers written
    QList<int> failed_notes;     // notes whose voucher could not be written
    bool year_closed = false;    // the year is carried forward: nothing was done
    bool month_closed = false;   // the stored books have closed the month: nothing was done
};
GenerationResult generate_stock_out_vouchers(Connection& c, const StockMonth& m);

inline const QString kVoucherSummaryPrefix = QStringLiteral("自动出库凭证:");
inline const QString kIncompleteMessage = QStringLiteral("信息录入不完整");
inline const QString kNoNoteMessage = QStringLiteral("当前无可操作出库单，可点击[新建]按钮添加出库单。");
inline const QString kRefusedDeleteMessage = QStringLiteral("该出库单的凭证已审核或记账，无法删除！");
inline const QString kNothingNewMessage = QStringLiteral("无新出库单，不需生成。");
inline const QString kGenerationFailedMessage = QStringLiteral("月末生成出库凭证失败，出库单与凭证库未作改动！");
inline const QString kGeneratedMessage =
    QStringLiteral("本月【月末一次加权平均法】下出库单月末一次性自动生成出库凭证成功！");
inline const QString kRenumberHint =
    QStringLiteral("记得可以按日期重新整理凭证编号哦(也可在套帐参数设置菜单里设置为按日期自动重排凭证号)");
QString short_of_stock_message(const QString& available);
QString outside_month_message(const StockMonth& m);

}  // namespace stock_assets
