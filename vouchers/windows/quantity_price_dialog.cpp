/*
 * The dialog for a quantity line that is not stock. The constructor fills the boxes from the input
 * globals and copies those globals to the outputs. Each edit of the quantity or the amount
 * recomputes the disabled price box. Only ok_clicked writes other outputs.
 */
#include "vouchers/windows/quantity_price_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "platform/text/numbers.h"
#include "shell/globals.h"
#include "shell/windows/controls.h"
#include "shell/windows/messages.h"
#include "vouchers/voucher_lines.h"

namespace vouchers {

using namespace platform::text;

数量单价窗口::数量单价窗口(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("数量单价窗口"), {230, 169});
    setWindowTitle(QString());
    shell::place_label(this, QStringLiteral("标签1"), QStringLiteral("数量："), {12, 9, 36, 15});
    数量编辑框 = shell::place<QLineEdit>(this, QStringLiteral("数量编辑框"), {54, 3, 123, 24});
    shell::place_label(this, QStringLiteral("标签3"), QStringLiteral("单价："), {12, 39, 39, 15});
    单价编辑框 = shell::place<QLineEdit>(this, QStringLiteral("单价编辑框"), {54, 33, 123, 24});
    单价编辑框->setEnabled(false);
    shell::place_label(this, QStringLiteral("标签2"), QStringLiteral("金额："), {12, 69, 36, 15});
    金额编辑框 = shell::place<QLineEdit>(this, QStringLiteral("金额编辑框"), {54, 63, 123, 24});
    清除 = shell::place_button(this, QStringLiteral("清除"), QStringLiteral("取消"), {86, 105, 63, 22});
    确定 = shell::place_button(this, QStringLiteral("确定"), QStringLiteral("确定"), {154, 105, 63, 22});
    for (QLineEdit* box : {数量编辑框, 金额编辑框}) {
        box->installEventFilter(this);
        // One handler serves both boxes, because the price depends on both.
        connect(box, &QLineEdit::textEdited, this, [this] { typed(); });
    }
    connect(确定, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(清除, &QPushButton::clicked, this, [this] { cancel_clicked(); });

    数量编辑框->setText(number_to_text(g_stock_line_quantity_in));
    金额编辑框->setText(number_to_text(g_stock_line_amount_in));
    数量编辑框->setFocus();
    数量编辑框->selectAll();
    g_stock_line_quantity_out = g_stock_line_quantity_in;
    g_stock_line_amount_out = g_stock_line_amount_in;
    // The price shown at opening comes from the opening quantity and amount, before anything is
    // typed.
    单价编辑框->setText(opening_unit_price_text(数量编辑框->text(), 金额编辑框->text()));
}

void 数量单价窗口::typed() {
    // Recomputed from both boxes, g_unit_price_decimals and the price currently shown.
    单价编辑框->setText(
        typed_unit_price_text(数量编辑框->text(), 金额编辑框->text(), g_unit_price_decimals, 单价编辑框->text()));
}

void 数量单价窗口::ok_clicked() {
    // A blank box becomes 0 and the click ends there, so a second 确定 is needed to check and
    // accept.
    if (数量编辑框->text().trimmed().isEmpty()) {
        数量编辑框->setText(QStringLiteral("0"));
        return;
    }
    if (金额编辑框->text().trimmed().isEmpty()) {
        金额编辑框->setText(QStringLiteral("0"));
        return;
    }
    const double q = leading_number(数量编辑框->text());
    const double a = leading_number(金额编辑框->text());
    // Refused figures never reach the results: a later 取消 or the close
    // box hands back the line as it was.
    if (!same_direction(q, a)) {
        shell::store_and_inform(this, QStringLiteral("数量和金额必须正负数同方向！"));
        return;
    }
    // An amount within kAmountTolerance of zero counts as zero. With the sign check already
    // passed, a quantity with no amount is refused here.
    if (std::fabs(a) <= kAmountTolerance) {
        shell::store_and_inform(this, QStringLiteral("金额不可为0！"));
        return;
    }
    g_stock_line_quantity_out = q;
    g_stock_line_amount_out = a;
    accept();
}

// All three boxes are cleared; the outputs keep their opening values.
void 数量单价窗口::cancel_clicked() {
    for (QLineEdit* box : {金额编辑框, 数量编辑框, 单价编辑框}) box->clear();
    reject();
}

// As in 移动加权平均法: Enter steps from quantity to amount to 确定 and is consumed, and focus selects the
// box's text.
bool 数量单价窗口::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) box->selectAll();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == 数量编辑框) 金额编辑框->setFocus();
            else if (watched == 金额编辑框) 确定->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vouchers
