#pragma once
// Taking period-end work back: undoing the open month's posting (反记账) and
// undoing the last closing (反结账). Each change runs in one transaction on
// the connection it is given; a failed statement rolls everything back. The
// questions, messages and the main window's labels are the commands' own
// (closing/windows/undo_commands.h).
#include <QString>

#include <functional>

#include "closing/ledger_rows.h"

namespace closing {

inline const QString kUndoPostingQuestion = QStringLiteral("是否真的要进行撤销本月记账操作？");
inline const QString kUndoPostingDone = QStringLiteral("本月凭证记账均已撤销！");
inline const QString kUndoCloseStartMonth =
    QStringLiteral("已到启用日期，无法再撤销结账！如有需要，可以执行重新初始化！");
inline const QString kUndoClosePosted = QStringLiteral("撤销结账前，应先撤销当前月记账！");
inline const QString kUndoCloseQuestion = QStringLiteral("是否进行撤销结账操作？");
inline const QString kUndoCloseJanuary = QStringLiteral("已到一月份了！");
inline const QString kUndoFailed = QStringLiteral("撤销没有完成，账簿和会计期间都没有改变。");
// The progress texts of undoing a closing, in their order.
inline const QString kUndoCloseDetailStep = QStringLiteral("正在删除明细帐中的本月合计、本年累计.......");
inline const QString kUndoCloseGeneralStep = QStringLiteral("正在删除总分类帐中的本月合计、本年累计.......");
inline const QString kUndoCloseBalanceStep = QStringLiteral("重新生成科目余额表.......");

// The open month (period) loses its posted ledger rows (its opening rows
// stay), its generated carry-forward vouchers and its posting marks (audit
// marks stay). In December the year's closing goes too: December's general
// ledger rows are removed and 科目余额表 is rebuilt as of November. False
// when a statement failed: nothing changed.
bool undo_month_posting_books(Connection& c, OleDate period);

enum class UndoCloseCheck {
    Allowed,
    StartMonth,      // the period is the start month
    PostedVouchers,  // the open month holds posted vouchers
    Failed,          // the books could not be read
};
// Whether the closing before `period` may be undone; `start` gets the date
// part of 基本信息.启用日期. January is not refused here (the question comes
// first).
UndoCloseCheck check_undo_period_close(Connection& c, OleDate period, OleDate& start);

// Moves the stored period from `period` back one month and takes back that
// month's closing: its "本月合计" and "本年累计" rows in 明细账 and 总账库
// go and 科目余额表 shows the month before it. A closed December whose
// closing rows are still there (nothing posted in it) first loses them, as
// undoing December's posting removes them, so that closing it again starts
// from clean books. `period` must not lie in January. `progress` gets the
// three step texts above, each as its step begins. False when a statement
// failed: nothing changed.
bool undo_period_close_books(Connection& c, OleDate period, OleDate& new_period,
                             const std::function<void(const QString&)>& progress = {});

}  // namespace closing
