/*
 * Builds the stock-line dialog from the shared globals, then keeps quantity and amount in step at
 * the moving average cost through typed(). The event filter moves focus on Enter and selects a
 * box's text when it gains focus. The price box is disabled: it only ever shows the cost or
 * kNoPriceText. After the constructor, ok_clicked is the only place the output globals change.
 * cancel_clicked clears the boxes and rejects, leaving the outputs as they were opened.
 */
#include "vouchers/windows/moving_average_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text/numbers.h"
#include "shell/globals.h"
#include "shell/windows/controls.h"
#include "shell/windows/messages.h"
#include "vouchers/voucher_lines.h"

namespace vouchers {

using namespace platform::text;

namespace {
const QString kReceiptNote = QStringLiteral(
    "  如果你修改了某张凭证上数量核算科目的入库单价,那么该凭证后面已录入的该品种出库的凭证都要修改,因为出库单价改变了");
const QString kIssueNote =
    QStringLiteral("  出库时要保证库存大于0，如果出库时库存小于等于0，那么出库前需要先填制暂估入库的凭证。");
// The x to which no_price_layout parks the price label and box, past the width given to
// name_window. issue_layout brings them back to x 12 and 54.
constexpr int kOutside = 300;
}  // namespace

// The direction is read once here, so a later change to g_stock_line_direction does not reach an
// open dialog.
移动加权平均法::移动加权平均法(QWidget* owner) : QDialog(owner), direction_(g_stock_line_direction) {
    shell::name_window(this, QStringLiteral("移动加权平均法"), {236, 227});
    标签1 = shell::place_label(this, QStringLiteral("标签1"), QStringLiteral("数量："), {12, 12, 36, 15});
    数量编辑框 = shell::place<QLineEdit>(this, QStringLiteral("数量编辑框"), {54, 6, 100, 24});
    标签3 = shell::place_label(this, QStringLiteral("标签3"), QStringLiteral("单价："), {12, 42, 39, 15});
    单价编辑框 = shell::place<QLineEdit>(this, QStringLiteral("单价编辑框"), {54, 36, 100, 24});
    单价编辑框->setEnabled(false);
    标签2 = shell::place_label(this, QStringLiteral("标签2"), QStringLiteral("金额："), {12, 72, 36, 15});
    金额编辑框 = shell::place<QLineEdit>(this, QStringLiteral("金额编辑框"), {54, 66, 100, 24});
    透明标签3 = shell::place_label(this, QStringLiteral("透明标签3"), QStringLiteral("库存数量："), {159, 4, 69, 18});
    库存数量标签 = shell::place_label(this, QStringLiteral("库存数量标签"), QString(), {159, 21, 63, 15});
    清除 = shell::place_button(this, QStringLiteral("清除"), QStringLiteral("取消"), {86, 108, 63, 22});
    确定 = shell::place_button(this, QStringLiteral("确定"), QStringLiteral("确定"), {154, 108, 63, 22});
    透明标签2 = shell::place_label(this, QStringLiteral("透明标签2"), QStringLiteral("数量×单价≠金额"), {3, 132, 226, 18});
    透明标签2->hide();
    标签4 = shell::place_label(this, QStringLiteral("标签4"), QString(), {0, 156, 230, 45});
    标签4->setWordWrap(true);
    // Only the two editable boxes are filtered; the price box is disabled and takes no keys.
    for (QLineEdit* box : {数量编辑框, 金额编辑框}) box->installEventFilter(this);
    connect(数量编辑框, &QLineEdit::textEdited, this, [this] { typed(数量编辑框, 金额编辑框, true); });
    connect(金额编辑框, &QLineEdit::textEdited, this, [this] { typed(金额编辑框, 数量编辑框, false); });
    connect(确定, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(清除, &QPushButton::clicked, this, [this] { cancel_clicked(); });

    库存数量标签->setText(number_to_text(g_stock_on_hand));
    数量编辑框->setText(number_to_text(g_stock_line_quantity_in));
    金额编辑框->setText(number_to_text(g_stock_line_amount_in));
    数量编辑框->setFocus();
    数量编辑框->selectAll();
    // The outputs start as the inputs, so rejecting or closing hands back the line unchanged.
    g_stock_line_quantity_out = g_stock_line_quantity_in;
    g_stock_line_amount_out = g_stock_line_amount_in;
    // A direction other than "借" or "贷" keeps the default layout, with an empty price and the
    // stock labels shown.
    if (direction_ == QStringLiteral("借")) {
        setWindowTitle(QStringLiteral("入库"));
        标签4->setText(kReceiptNote);
        no_price_layout();
        透明标签3->hide();
        库存数量标签->hide();
    } else if (direction_ == QStringLiteral("贷")) {
        标签4->setText(kIssueNote);
        setWindowTitle(QStringLiteral("出库 - 移动加权平均法"));
        // An issue whose quantity starts with '-' is a return and gets no price, the same layout a
        // receipt gets.
        if (数量编辑框->text().trimmed().startsWith(u'-')) {
            no_price_layout();
            透明标签3->hide();
            库存数量标签->hide();
        } else {
            单价编辑框->setText(number_to_text(g_moving_average_unit_cost));
            透明标签3->show();
            库存数量标签->show();
            // A zero cost prices nothing, so no mismatch is checked; an empty warning hides 透明标签2
            // and keeps its old text.
            if (单价编辑框->text() != QLatin1String("0")) {
                const QString warning =
                    issue_mismatch_text(leading_number(数量编辑框->text()), leading_number(单价编辑框->text()),
                                        leading_number(金额编辑框->text()));
                透明标签2->setText(warning.isEmpty() ? 透明标签2->text() : warning);
                透明标签2->setVisible(!warning.isEmpty());
            }
        }
    }
}

// The quantity row moves down to the price row's height and the price row is parked at kOutside,
// so quantity sits directly above amount. Repeated calls land in the same place, since only the x
// of the price row changes.
void 移动加权平均法::no_price_layout() {
    单价编辑框->setText(kNoPriceText);
    标签1->move(标签1->x(), 标签3->y());
    数量编辑框->move(数量编辑框->x(), 单价编辑框->y());
    标签3->move(kOutside, 标签3->y());
    单价编辑框->move(kOutside, 单价编辑框->y());
}

void 移动加权平均法::issue_layout() {
    标签1->move(标签1->x(), 12);
    数量编辑框->move(数量编辑框->x(), 6);
    标签3->move(12, 43);
    单价编辑框->move(54, 36);
}

// The other box first follows at the price shown before this edit. A negative value, or a box
// still showing kNoPriceText, then gets the no-price layout. A non-negative issue puts the cost
// back and prices the other box again. So deleting a leading '-' restores pricing, and a receipt
// never has a price.
void 移动加权平均法::typed(QLineEdit* box, QLineEdit* other, bool is_quantity) {
    const auto follow = [&] {
        const double value = leading_number(box->text());
        const double price = leading_number(单价编辑框->text());
        other->setText(is_quantity ? issue_amount_text(value, price) : issue_quantity_text(value, price));
    };
    const QString price = 单价编辑框->text();
    if (price != kNoPriceText && price != QLatin1String("0")) follow();
    const bool negative = box->text().trimmed().startsWith(u'-');
    if (negative || 单价编辑框->text() == kNoPriceText) no_price_layout();
    if (!negative && direction_ == QStringLiteral("贷")) {
        单价编辑框->setText(number_to_text(g_moving_average_unit_cost));
        issue_layout();
        if (单价编辑框->text() != QLatin1String("0")) follow();
    }
}

// Blank boxes count as 0 here, and the check goes on in the same click. Unlike 数量单价窗口, a zero
// amount is accepted.
void 移动加权平均法::ok_clicked() {
    for (QLineEdit* box : {数量编辑框, 金额编辑框})
        if (box->text().trimmed().isEmpty()) box->setText(QStringLiteral("0"));
    const double q = leading_number(数量编辑框->text());
    const double a = leading_number(金额编辑框->text());
    // Refused figures never reach the results: a later 取消 or the close
    // box hands back the line as it was.
    if (!same_direction(q, a)) {
        shell::store_and_inform(this, QStringLiteral("数量和金额应同方向（同正或同负）"));
        return;
    }
    g_stock_line_quantity_out = q;
    g_stock_line_amount_out = a;
    accept();
}

// The outputs still hold the opening values, so the caller's line is unchanged.
void 移动加权平均法::cancel_clicked() {
    数量编辑框->clear();
    金额编辑框->clear();
    reject();
}

// Enter moves from quantity to amount to 确定. Returning true keeps the key from both the box and
// the dialog's own Enter handling.
bool 移动加权平均法::eventFilter(QObject* watched, QEvent* event) {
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
