#include "vouchers/windows/voucher_day_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "platform/text/numbers.h"
#include "shell/globals.h"
#include "shell/windows/controls.h"
#include "vouchers/voucher_texts.h"

namespace vouchers {

using namespace platform::text;

凭证日期窗口::凭证日期窗口(QWidget* owner, const QString& voucher_date_text)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), voucher_date_(voucher_date_text) {
    shell::name_window(this, QStringLiteral("凭证日期窗口"), {200, 90});
    shell::place_label(this, QStringLiteral("凭证日期："), {10, 14, 70, 20});
    日期输入框 = shell::place<QLineEdit>(this, QStringLiteral("日期输入框"), {80, 12, 60, 22});
    shell::place_label(this, QStringLiteral("日"), {146, 14, 20, 20});
    取消 = shell::place_button(this, QStringLiteral("取消"), QStringLiteral("取消"), {20, 52, 70, 26});
    确定 = shell::place_button(this, QStringLiteral("确定"), QStringLiteral("确定"), {110, 52, 70, 26});
    确定->setDefault(true);

    日期输入框->setText(voucher_date_.isEmpty() ? QString::number(period_month_length())
                                                : day_part_of_date_text(voucher_date_));
    日期输入框->setFocus();
    日期输入框->selectAll();
    connect(日期输入框, &QLineEdit::textChanged, this, [this] { day_text_changed(); });
    connect(确定, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(取消, &QPushButton::clicked, this, [this] { reject(); });
}

int 凭证日期窗口::period_month_length() const {
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    return month_length(y, m);
}

int 凭证日期窗口::voucher_month_length() const {
    OleDate date = 0;
    if (!date_text_to_ole(voucher_date_, date)) return period_month_length();
    int y, m, d;
    ymd_from_ole(date, y, m, d);
    return month_length(y, m);
}

QString 凭证日期窗口::default_day() const {
    return g_voucher_new_entry_mode == 1 ? QString::number(period_month_length()) : day_part_of_date_text(voucher_date_);
}

void 凭证日期窗口::day_text_changed() {
    if (adjusting_) return;
    const int limit = g_voucher_new_entry_mode == 1 ? period_month_length() : voucher_month_length();
    const QString clamped = clamp_day_text(日期输入框->text(), limit);
    if (clamped != 日期输入框->text()) {
        adjusting_ = true;
        日期输入框->setText(clamped);
        adjusting_ = false;
    }
}

void 凭证日期窗口::ok_clicked() {
    if (日期输入框->text().isEmpty()) {
        日期输入框->setFocus();
        return;
    }
    g_picked_day = static_cast<int>(std::trunc(leading_number(日期输入框->text())));
    g_day_dialog_cancelled = 0;
    accept();
}

void 凭证日期窗口::reject() {
    if (日期输入框->text().isEmpty()) 日期输入框->setText(default_day());
    g_picked_day = static_cast<int>(std::trunc(leading_number(日期输入框->text())));
    g_day_dialog_cancelled = 1;
    QDialog::reject();
}

}  // namespace vouchers
