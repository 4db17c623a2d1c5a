/*
 * The constructor keeps the date box to the month of opening_day and shows that day. ok_clicked
 * lets the box finish what was typed, then writes g_picked_day with g_day_dialog_cancelled 0.
 * reject writes the box's day as well, with g_day_dialog_cancelled 1.
 */
#include "vouchers/windows/voucher_day_dialog.h"

#include <QPushButton>

#include <algorithm>

#include "platform/text/numbers.h"
#include "shell/globals.h"
#include "shell/windows/controls.h"
#include "shell/windows/date_box.h"
#include "vouchers/voucher_texts.h"

namespace vouchers {

using namespace platform::text;

凭证日期窗口::凭证日期窗口(QWidget* owner, const QString& voucher_date_text)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), voucher_date_(voucher_date_text) {
    shell::name_window(this, QStringLiteral("凭证日期窗口"), {200, 90});
    shell::place_label(this, QStringLiteral("凭证日期："), {10, 14, 70, 20});
    日期输入框 = shell::place<shell::DateBox>(this, QStringLiteral("日期输入框"), {80, 12, 60, 22});
    shell::place_label(this, QStringLiteral("日"), {146, 14, 20, 20});
    取消 = shell::place_button(this, QStringLiteral("取消"), QStringLiteral("取消"), {20, 52, 70, 26});
    确定 = shell::place_button(this, QStringLiteral("确定"), QStringLiteral("确定"), {110, 52, 70, 26});
    确定->setDefault(true);

    日期输入框->keep_to_month(opening_day());
    日期输入框->leave_escape_to_window();  // Esc is 取消, as in any dialog
    日期输入框->setFocus();
    日期输入框->selectAll();
    connect(确定, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(取消, &QPushButton::clicked, this, [this] { reject(); });
}

// Example: voucher text with day "31" in a 30-day month opens on 30, and day "0" opens on 1.
QDate 凭证日期窗口::opening_day() const {
    // A new voucher is dated in the open month; a shown one keeps its month.
    int y = 0, m = 0, d = 0;
    ymd_from_ole(g_current_period, y, m, d);
    OleDate date = 0;
    // A date text that fails to parse keeps the period's year and month.
    if (g_voucher_new_entry_mode != 1 && date_text_to_ole(voucher_date_, date)) ymd_from_ole(date, y, m, d);
    const QDate first(y, m, 1);
    // An empty voucher date opens on the month's last day.
    const int day = voucher_date_.isEmpty() ? first.daysInMonth()
                                            : int(leading_number(day_part_of_date_text(voucher_date_)));
    return QDate(y, m, std::clamp(day, 1, first.daysInMonth()));
}

void 凭证日期窗口::ok_clicked() {
    // A day refused stays in front: the dialog waits for another.
    if (!日期输入框->end_typing()) return;
    g_picked_day = 日期输入框->date().day();
    g_day_dialog_cancelled = 0;
    accept();
}

void 凭证日期窗口::reject() {
    // Takes whatever day the box holds, without end_typing, so an unfinished entry is not checked.
    g_picked_day = 日期输入框->date().day();
    g_day_dialog_cancelled = 1;
    QDialog::reject();
}

}  // namespace vouchers
