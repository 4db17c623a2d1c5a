/*
 * Lays out six figure boxes and the 借/贷 choice, fills them from the g_opening_entry_* request
 * values, and on 确定 writes the checked figures back into those values before accepting. The opener
 * sets the request values, calls open_opening_entry_dialog and reads them afterwards; a 取消 or a
 * refused entry leaves them as they were. Enter moves focus box by box, skipping the quantity
 * boxes that are disabled when g_scratch_quantity_flag is 0, and ends on 确定. A click on a side is
 * recorded in g_opening_entry_direction_clicked, which opening clears.
 */
#include "accounts/windows/opening_entry_dialog.h"

#include <QKeyEvent>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "accounts/windows/opening_controls.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/windows/controls.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"

namespace accounts {

using platform::text::leading_number;
using platform::text::number_to_text;

namespace {

// Shown in the help box while the mouse is over 帮助.
const QString kHelpText = QStringLiteral(
    "   只有设置了数量核算的科目才需要录入数量，其他科目的数量栏不用填写。\n"
    "   年初余额不要录入负数，余额在借方还是贷方由右边的\"借\"\"贷\"选择决定；本年借方累计和贷方累计金额可以是负数。\n"
    "   如果公司是在启用年度内新成立的，年初数录入0，本年累计数录入从1月1日到启用月份上月末的借贷方发生额；"
    "如果是以前年度成立的公司，年初数录入各明细科目上年12月末的余额，本年累计数同样录入1月1日到启用月份上月末的发生额。\n"
    "   金额只能录入在明细科目上，所以在录入任何数据之前应先设好下级科目，因为有了数据的科目就不能再增加下级科目了。");

// Quantity and amount of one pair must not have opposite signs; a zero on
// either side passes.
bool same_sign(double quantity, double amount) { return quantity * amount >= -platform::text::kAmountTolerance; }

}  // namespace

// Controls must exist before fill_from_request writes the request values into them.
初始化录入窗口::初始化录入窗口(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("初始化录入窗口"), {378, 334});
    build_controls();
    fill_from_request();
}

void 初始化录入窗口::build_controls() {
    shell::place_label(this, "标签1", QStringLiteral("会计科目："), {15, 12, 63, 15});
    // Shows the account named by the opener in g_opening_entry_account; word wrap lets a long full
    // name use the label's two lines.
    auto* account = shell::place_label(this, "标签2", g_opening_entry_account, {78, 12, 270, 36});
    account->setWordWrap(true);
    account->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Each entry pairs a label with its box and the member that receives the new box.
    struct Line {
        const char* label_name;
        const char* label_text;
        QRect label_place;
        const char* box_name;
        QRect box_place;
        QLineEdit** box;
    };
    // The order here fixes the order of boxes_; Enter order is set separately in next_after.
    const Line lines[] = {
        {"年初数量标签", "年  初  数  量：", {9, 50, 111, 27}, "编辑框5", {123, 52, 120, 18}, &opening_quantity_},
        {"标签3", "年  初  余  额：", {9, 80, 111, 27}, "编辑框1", {123, 83, 120, 18}, &opening_balance_},
        {"标签7", "本年借方累计数量：", {9, 110, 111, 27}, "编辑框6", {123, 114, 120, 18}, &debit_quantity_},
        {"标签4", "本年借方累计金额：", {9, 140, 111, 27}, "编辑框2", {123, 145, 120, 18}, &debit_total_},
        {"标签8", "本年贷方累计数量：", {9, 170, 111, 27}, "编辑框7", {123, 176, 120, 18}, &credit_quantity_},
        {"标签5", "本年贷方累计金额：", {9, 204, 111, 27}, "编辑框3", {123, 210, 120, 18}, &credit_total_},
    };
    // Every box gets the event filter, which handles Enter and select-on-focus.
    for (size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        shell::place_label(this, line.label_name, QString::fromUtf8(line.label_text), line.label_place);
        *line.box = shell::place<QLineEdit>(this, line.box_name, line.box_place);
        // boxes_ keeps all six boxes for the empty-box check in confirm.
        boxes_[i] = *line.box;
        boxes_[i]->installEventFilter(this);
    }
    // A lone minus sign in the opening boxes disappears at once: the opening
    // balance's side is its direction, not its sign.
    for (QLineEdit* box : {opening_quantity_, opening_balance_})
        connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            // Only the exact text "-" is cleared, so typing - then 5 leaves 5, while pasting -5
            // keeps the sign.
            if (text == u"-") box->clear();
        });

    debit_side_ = shell::place<QRadioButton>(this, "单选框1", {258, 81, 39, 24});
    debit_side_->setText(QStringLiteral("借"));
    credit_side_ = shell::place<QRadioButton>(this, "单选框2", {303, 81, 39, 24});
    credit_side_->setText(QStringLiteral("贷"));
    // Records a choice made in this opening, since fill_from_request clears the value.
    connect(debit_side_, &QRadioButton::clicked, this, [] { g_opening_entry_direction_clicked = QStringLiteral("借"); });
    connect(credit_side_, &QRadioButton::clicked, this, [] { g_opening_entry_direction_clicked = QStringLiteral("贷"); });

    auto* help = shell::place_button(this, "帮助", QStringLiteral("帮助"), {12, 267, 63, 22});
    ok_ = shell::place_button(this, "按钮1", QStringLiteral("确定"), {216, 267, 63, 22});
    ok_->setAutoDefault(true);  // Enter on the button confirms
    auto* cancel = shell::place_button(this, "按钮2", QStringLiteral("取消"), {285, 267, 63, 22});
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Created after the other controls so it lies above the figure area; install_hover_help keeps
    // it hidden until the mouse is over 帮助.
    auto* help_box = shell::place<QPlainTextEdit>(this, "帮助编辑框", {0, 1, 372, 263});
    help_box->setReadOnly(true);
    help_box->setPlainText(kHelpText);
    install_hover_help(this, help, help_box);
}

void 初始化录入窗口::fill_from_request() {
    // Disabled quantity boxes are still filled and still checked in confirm.
    if (g_scratch_quantity_flag == 0)
        for (QLineEdit* box : {opening_quantity_, debit_quantity_, credit_quantity_}) box->setEnabled(false);
    opening_quantity_->setFocus();
    opening_quantity_->setText(number_to_text(g_opening_entry_opening_quantity));
    opening_balance_->setText(number_to_text(g_opening_entry_opening_balance));
    debit_quantity_->setText(number_to_text(g_opening_entry_debit_quantity));
    debit_total_->setText(number_to_text(g_opening_entry_debit_total));
    credit_total_->setText(number_to_text(g_opening_entry_credit_total));
    credit_quantity_->setText(number_to_text(g_opening_entry_credit_quantity));
    // Cleared so that only a click made in this opening counts as a chosen side.
    g_opening_entry_direction_clicked.clear();
    // 平 is shown as 借; any other direction leaves both sides unchecked, so confirm will ask for a
    // side.
    if (g_opening_entry_opening_direction == u"借" || g_opening_entry_opening_direction == u"平") debit_side_->setChecked(true);
    else if (g_opening_entry_opening_direction == u"贷") credit_side_->setChecked(true);
}

QWidget* 初始化录入窗口::next_after(QLineEdit* box) const {
    // Picks the quantity box when it is enabled and otherwise the amount box after it.
    auto enabled_or = [](QLineEdit* first, QLineEdit* otherwise) -> QWidget* {
        return first->isEnabled() ? first : otherwise;
    };
    // With the quantities disabled, Enter runs opening balance, debit total, credit total, then
    // 确定.
    if (box == opening_quantity_) return opening_balance_;
    if (box == opening_balance_) return enabled_or(debit_quantity_, debit_total_);
    if (box == debit_quantity_) return debit_total_;
    if (box == debit_total_) return enabled_or(credit_quantity_, credit_total_);
    if (box == credit_quantity_) return credit_total_;
    // credit_total_, and any box not listed above, leads to 确定.
    return ok_;
}

bool 初始化录入窗口::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed here so it moves focus instead of reaching the auto-default 确定.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            next_after(box)->setFocus();
            return true;
        }
    } else if (box && event->type() == QEvent::FocusIn) {
        // Typing replaces the figure; selected after the click has placed the cursor.
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    // Other events, and events on anything but a line edit, pass on unchanged.
    return QDialog::eventFilter(watched, event);
}

void 初始化录入窗口::confirm() {
    // A side is required: either a click in this opening or a side already checked.
    if (g_opening_entry_direction_clicked.isEmpty() && !debit_side_->isChecked() && !credit_side_->isChecked()) {
        shell::store_and_inform(this, QStringLiteral("请选择余额方向 ！"));
        return;
    }
    // Empty boxes are set to 0 and the dialog stays open, so the user checks the zeros and presses
    // 确定 again.
    if (std::any_of(boxes_.begin(), boxes_.end(), [](QLineEdit* box) { return box->text().isEmpty(); })) {
        shell::store_and_inform(this, QStringLiteral("请将内容填写完整,软件已帮你将空白栏自动填0 ！请核对正确"));
        for (QLineEdit* box : boxes_)
            if (box->text().isEmpty()) box->setText(QStringLiteral("0"));
        return;
    }
    const double opening_quantity = leading_number(opening_quantity_->text());
    const double opening_balance = leading_number(opening_balance_->text());
    const double debit_quantity = leading_number(debit_quantity_->text());
    const double debit_total = leading_number(debit_total_->text());
    const double credit_quantity = leading_number(credit_quantity_->text());
    const double credit_total = leading_number(credit_total_->text());
    // Refused figures never reach the request values, so that a later 取消
    // hands back the figures the dialog opened with.
    if (!same_sign(opening_quantity, opening_balance) || !same_sign(debit_quantity, debit_total) ||
        !same_sign(credit_quantity, credit_total)) {
        // For example, quantity 2 with amount -100 gives a product of -200 and is refused;
        // quantity 0 with amount -100 passes.
        shell::store_and_inform(this, QStringLiteral("数量和金额应同方向（同正或同负）"));
        return;
    }
    // The request values are written only after every check has passed.
    g_opening_entry_opening_quantity = opening_quantity;
    g_opening_entry_opening_balance = opening_balance;
    g_opening_entry_debit_quantity = debit_quantity;
    g_opening_entry_debit_total = debit_total;
    g_opening_entry_credit_quantity = credit_quantity;
    g_opening_entry_credit_total = credit_total;
    // The direction changes only when a side is checked; a zero balance is stored as 平 whichever
    // side it is, so balance 0 with 贷 checked stores 平.
    if (debit_side_->isChecked() || credit_side_->isChecked()) {
        const QString side = debit_side_->isChecked() ? QStringLiteral("借") : QStringLiteral("贷");
        g_opening_entry_opening_direction =
            platform::text::amounts_equal(opening_balance, 0) ? QStringLiteral("平") : side;
    }
    // Accepting ends exec, after which the opener reads the updated request values.
    accept();
}

// Runs the dialog modally on the stack; its results are only in the g_opening_entry_* values.
void open_opening_entry_dialog(QWidget* owner) {
    初始化录入窗口 dialog(owner);
    platform::ui::exec_dialog(dialog);
}

}  // namespace accounts
