#pragma once
// How the voucher window writes and reads the texts of its cells: amounts
// shown without zeros, completed to two decimals while browsing, the day of a
// voucher's date text, the month check of the accounting period, and the
// messages the window shows.
#include <QString>
#include <QStringView>

#include "platform/text/dates.h"

namespace vouchers {

// A number as a cell shows it: at most 13 significant digits, no thousands
// separator, and the empty text for 0 (1500 → "1500", 12.5 → "12.5").
QString blank_if_zero_text(double value);

// Completes an amount text to two decimals the way the browsing timer does:
// a text without "." that is not blank (half- or full-width spaces) gets
// ".00"; then a text ending in one decimal gets "0". Nothing is ever removed:
// "12" → "12.00", "12.5" → "12.50", "1,000" → "1,000.00", "12.345", "12." and
// "0.00" stay, blanks stay.
QString pad_amount_text(const QString& text);

// A total as the total boxes show it: its number text, padded.
QString total_text(double value);

// The number of days of a month (Gregorian leap rule).
int month_length(int year, int month);

// The day part of a date text "<Y>年<M>月<D>日": what follows the first "月"
// up to the closing "日" ("2015年12月31日" → "31"); empty when there is no "月".
QString day_part_of_date_text(const QString& date_text);

// Whether the date text names a day in the month of the period (the years
// are not compared: a year data set holds one year). An empty or unreadable
// date is not in the period.
bool date_text_in_period(const QString& date_text, platform::text::OleDate period);

// "当前会计期间[2015年3月],凭证<what>只能操作当前会计期间的凭证！" with
// <what> "修改" or "保存".
QString period_message(platform::text::OleDate period, const QString& what);

// Whether a voucher was generated from a stock-out note: the first 12 GBK
// bytes of its first summary read "自动出库凭证".
bool is_stock_out_summary(const QString& summary1);

// A status mark is set when it is neither "-" nor empty.
bool mark_set(const QString& mark);

// A number of the voucher given as text (a request, a cell) when it is a
// whole number; false for anything else, so such a text never reaches SQL.
bool whole_number(const QString& text, int& out);

inline const QString kSavedMessage = QStringLiteral("当前凭证保存成功！");
inline const QString kSaveFailedMessage = QStringLiteral("当前凭证保存失败！");
inline const QString kIncompleteMessage = QStringLiteral("当前凭证填制不完整或不平衡，不能被保存！");
// The shown page could not be written into the window's page buffer: the
// command stops before it changes anything.
inline const QString kWriteBackFailedMessage = QStringLiteral("当前凭证页未能写回凭证缓存，操作已停止，凭证未作改动！");
// The window's page buffer could not be made: the window does not open.
inline const QString kOpenFailedMessage = QStringLiteral("凭证缓存无法使用，凭证窗口没有打开！");
// Stored, but the window could not read the stored voucher back.
inline const QString kNotReloadedMessage =
    QStringLiteral("当前凭证已保存，但未能重新读入，请关闭凭证窗口后重新打开再继续修改！");
inline const QString kDeleteFailedMessage = QStringLiteral("删除凭证失败！");
inline const QString kRenumberFailedMessage = QStringLiteral("重编凭证号失败！");
// An audit mark (or its removal) that could not be stored: nothing changed.
inline QString audit_failed_message(bool audit) {
    return audit ? QStringLiteral("审核当前凭证失败，凭证未作改动！") : QStringLiteral("撤销当前凭证的审核失败，凭证未作改动！");
}
inline QString month_audit_failed_message(bool audit) {
    return audit ? QStringLiteral("审核本月凭证失败，凭证未作改动！") : QStringLiteral("撤销本月凭证的审核失败，凭证未作改动！");
}
inline const QString kChangedElsewhereMessage = QStringLiteral("当前凭证已被其他操作改动，请重新打开后再修改！");
inline const QString kOnePageMessage =
    QStringLiteral("只有当凭证页面多于1页时，才可删除页！一张凭证仅1页时只能通过删除凭证按钮来删除。");
inline const QString kLineSevenIncompleteMessage = QStringLiteral("凭证录入不全不能增加下页!");
inline const QString kNoPreviousMessage = QStringLiteral("本月向上已无凭证！");
inline const QString kNoNextMessage = QStringLiteral("本月向下已无凭证！");
// What printing messages call a voucher ("没有可用的打印机，凭证未打印！…",
// "凭证打印失败：…"), and the two messages as they read.
inline const QString kPrintedThing = QStringLiteral("凭证");
// No printer to print on: said before anything is printed.
inline const QString kNoPrinterMessage = QStringLiteral("没有可用的打印机，凭证未打印！请先在系统中安装打印机并设为默认打印机。");
// A print that the printer refused part-way: what went wrong follows.
inline const QString kPrintFailedMessage = QStringLiteral("凭证打印失败：");
inline const QString kDeletedMessage = QStringLiteral("凭证已经删除！");
inline const QString kStockOutPrefix = QStringLiteral("自动出库凭证");

}  // namespace vouchers
