/*
 * VoucherLineCells is a child QObject of a 凭证窗口 and drives its cells through one event filter.
 * targets_ maps each watched cell to its kind and its 1-based line. eventFilter routes presses,
 * double clicks, releases, focus changes and Tab to the matching handler. typed_ flags amounts
 * typed straight into a cell, and before_typing_ keeps each cell's text from before typing.
 * settle_typed_amounts acts on these when the user moves on, tabs out, or inserts or deletes a
 * line, opening the quantity dialog where the account keeps quantities. Dialog results come back
 * through shell globals.
 */
#include "vouchers/windows/voucher_line_cells.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "accounts/opening_balances.h"
#include "accounts/windows/chart_window.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/messages.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_lines.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/attachment_dialog.h"
#include "vouchers/windows/moving_average_dialog.h"
#include "vouchers/windows/quantity_price_dialog.h"
#include "vouchers/windows/voucher_day_dialog.h"
#include "vouchers/windows/voucher_window.h"

namespace vouchers {

using namespace platform::text;

namespace {

// A snapshot of every line of the page; write_lines writes such a snapshot back.
Lines lines_of(const 凭证窗口& w) {
    Lines out;
    for (int i = 0; i < kLinesPerPage; ++i)
        out[i] = {w.摘要[i]->text(), w.科目[i]->text(), w.借方金额[i]->text(), w.贷方金额[i]->text(), w.数量[i]->text()};
    return out;
}
}  // namespace

// The window is the parent, so this object is destroyed with it.
VoucherLineCells::VoucherLineCells(凭证窗口* window) : QObject(window), w_(window) {
    for (int i = 0; i < kLinesPerPage; ++i) {
        const int n = i + 1;
        targets_.insert(w_->摘要[i], {Target::summary, n});
        targets_.insert(w_->科目[i], {Target::account, n});
        targets_.insert(w_->借方金额[i], {Target::debit, n});
        targets_.insert(w_->贷方金额[i], {Target::credit, n});
        targets_.insert(w_->数量[i], {Target::quantity, n});
        for (bool debit : {true, false}) {
            // textChanged also fires on the window's own setText, but textEdited only on the
            // user's edits, so typed_ marks only what the user typed.
            connect(amount_cell(n, debit), &QLineEdit::textChanged, this, [this, n, debit] { amount_text_changed(n, debit); });
            // Typed (or pasted), not written by the window.
            connect(amount_cell(n, debit), &QLineEdit::textEdited, this,
                    [this, n, debit] { typed_[typed_index(n, debit)] = true; });
        }
    }
    // The date and attachment cells are not lines, so they carry 0.
    targets_.insert(w_->日期编辑框, {Target::date, 0});
    targets_.insert(w_->附件数编辑框, {Target::attachments, 0});
    for (QObject* cell : targets_.keys()) cell->installEventFilter(this);
    connect(w_->数字全选选择框, &QCheckBox::clicked, this, [](bool on) {
        shell::write_setting_bool(QStringLiteral("凭证"), QStringLiteral("单击金额全选"), on);
    });
    connect(w_->按钮1, &QPushButton::clicked, this, [this] { insert_line_clicked(); });
    connect(w_->按钮3, &QPushButton::clicked, this, [this] { delete_line_clicked(); });
}

QLineEdit* VoucherLineCells::amount_cell(int n, bool debit) const {
    return debit ? w_->借方金额[n - 1] : w_->贷方金额[n - 1];
}

// Looks the label up by object name each time it is needed.
QLabel* VoucherLineCells::label(const char* name) const { return w_->findChild<QLabel*>(QString::fromUtf8(name)); }

// The verdict is also left in g_last_message.
QString VoucherLineCells::check_voucher_editable() {
    g_last_message = voucher_edit_verdict(w_->编制编辑框->text(), w_->审核编辑框->text());
    return g_last_message;
}

bool VoucherLineCells::editable() {
    // Another year's books are shown read-only: the cells change nothing.
    if (w_->read_only_view()) return false;
    const QString verdict = check_voucher_editable();
    if (verdict == kEditable) return true;
    shell::store_and_show_info_window(w_, verdict);
    return false;
}

// The chart window's result arrives through globals. g_account_pick_blank 1 clears the account and
// both amounts. No pick leaves the line alone, and a non-leaf account is refused. A picked account
// then refills the four turnover labels.
void VoucherLineCells::account_pressed(int n) {
    if (!editable()) return;
    accounts::open_chart_window(w_);
    QLineEdit* account = w_->科目[n - 1];
    if (g_account_pick_blank == 1) {
        for (QLineEdit* c : {account, w_->借方金额[n - 1], w_->贷方金额[n - 1]}) c->clear();
        return;
    }
    if (g_account_picked != 1) return;
    if (!accounts::opening_account_is_leaf(w_->pages(), g_picked_account)) {
        shell::store_and_show_info_window(w_, kLeafOnlyMessage);
        return;
    }
    account->setText(g_picked_account);
    if (account->text().isEmpty()) {
        w_->借方金额[n - 1]->clear();
        w_->贷方金额[n - 1]->clear();
        return;
    }
    const TurnoverLabels t = turnover_labels(account_period_turnover(w_->pages(), g_picked_account, g_current_period));
    const char* names[] = {"标签9", "标签10", "标签2", "标签8"};
    for (int i = 0; i < 4; ++i) {
        QLabel* l = label(names[i]);
        l->setText(t.captions[i]);
        l->setVisible(t.shown[i]);
    }
}

// The line is selected even when carried_summary supplies nothing.
void VoucherLineCells::summary_pressed(int n) {
    if (!editable()) return;
    g_voucher_selected_line = n;
    QString carried;
    if (carried_summary(lines_of(*w_), n, carried)) w_->摘要[n - 1]->setText(carried);
}

void VoucherLineCells::summary_double_clicked(int n) {
    if (!editable()) return;
    shell::open_window(QStringLiteral("摘要窗口"), w_, shell::Modality::modal);
    if (g_summary_picked == 1) w_->摘要[n - 1]->setText(g_picked_summary);
}

// place_quantity runs before the edit check, so the quantity cell is placed even on a voucher that
// cannot be changed. Account and summary must be filled first. Pressing the empty side moves the
// other side's amount across, flipping the entry. Kind 3 takes no quantity; kind 1 uses the moving
// average dialog; any other kind uses 数量单价窗口.
void VoucherLineCells::amount_pressed(int n, bool debit) {
    QLineEdit* cell = amount_cell(n, debit);
    QLineEdit* other = amount_cell(n, !debit);
    QLineEdit* quantity = w_->数量[n - 1];
    w_->place_quantity(n, debit);
    if (!editable()) return;
    if (w_->科目[n - 1]->text().isEmpty()) {
        shell::store_and_show_info_window(w_, kAccountFirstMessage);
        return;
    }
    if (w_->摘要[n - 1]->text().isEmpty()) {
        shell::store_and_show_info_window(w_, kSummaryFirstMessage);
        return;
    }
    const QString account = w_->科目[n - 1]->text();
    const int kind = account_quantity_kind(w_->pages(), account);
    if (kind == 1 && !debit && !stock_issue_allowed(n)) return;
    if (!other->text().isEmpty()) {
        cell->setText(other->text());
        other->clear();
        typed_[typed_index(n, !debit)] = false;  // what was typed there came across
    }
    if (kind == 3) {
        quantity->setText(QStringLiteral("0"));
        quantity->hide();
        g_stock_line_direction = QStringLiteral("非数量核算科目");
        g_voucher_selected_line = n;
        return;
    }
    quantity_dialog(n, debit, kind);
}

// 透明标签1 is shown either way. Only the moving average method allows an issue to be entered here.
bool VoucherLineCells::stock_issue_allowed(int n) {
    w_->透明标签1->show();
    if (g_costing_method == kMovingAverageMethod) return true;
    // Issues are costed at month end from the stock-out notes: the line is
    // refused and stays as it was, the voucher stays open.
    w_->透明标签1->setText(costing_label_text(n, false));
    platform::ui::show_plain(nullptr, kMonthEndCostingNotice);
    return false;
}

// The dialog's inputs come from the cell and its quantity, or are 0 when the cell is blank. The
// dialogs copy their inputs to their outputs at opening, so a cancel writes the line back as it
// was. An output amount within kAmountTolerance clears the cell and sets the quantity to 0.
void VoucherLineCells::quantity_dialog(int n, bool debit, int kind) {
    QLineEdit* cell = amount_cell(n, debit);
    QLineEdit* other = amount_cell(n, !debit);
    QLineEdit* quantity = w_->数量[n - 1];
    // The dialog gives the line its quantity: what was typed is settled.
    typed_[typed_index(n, debit)] = false;
    quantity->show();
    g_stock_line_direction = debit ? QStringLiteral("借") : QStringLiteral("贷");
    // Only a stock issue needs the cost and the quantity on hand, taken as of the current voucher
    // number.
    if (kind == 1 && !debit) {
        const MovingAverage cost =
            moving_average_unit_cost(w_->pages(), w_->科目[n - 1]->text(), g_current_period, g_voucher_number);
        g_moving_average_unit_cost = cost.unit_cost;
        g_stock_on_hand = cost.on_hand;
        w_->透明标签1->setText(costing_label_text(n, true));
    }
    if (!cell->text().isEmpty()) {
        g_stock_line_amount_in = leading_number(cell->text());
        g_stock_line_quantity_in = leading_number(quantity->text());
    } else {
        g_stock_line_amount_in = 0;
        g_stock_line_quantity_in = 0;
    }
    if (kind == 1) {
        移动加权平均法 dialog;
        platform::ui::exec_dialog(dialog);
    } else {
        数量单价窗口 dialog;
        platform::ui::exec_dialog(dialog);
    }
    if (std::fabs(g_stock_line_amount_out) > kAmountTolerance) {
        // Shown as every amount cell shows its amount: to the cent, two decimals.
        cell->setText(amount_text_on_leaving(number_to_text(g_stock_line_amount_out)));
        quantity->setText(number_to_text(g_stock_line_quantity_out));
        other->clear();
    } else {
        cell->clear();
        quantity->setText(QStringLiteral("0"));
    }
    w_->place_quantity(n, debit);
    g_voucher_selected_line = n;
}

// `except` is the cell being pressed, and both cells of its line are skipped. Each flag is cleared
// before any check, so a refused or skipped amount is not asked about again. Lines are worked in
// order, debit before credit, one dialog each. Example: 50 typed into a stock issue under
// month-end costing goes back to its text before typing.
void VoucherLineCells::settle_typed_amounts(const QObject* except) {
    for (int n = 1; n <= kLinesPerPage; ++n)
        for (const bool debit : {true, false}) {
            const int i = typed_index(n, debit);
            QLineEdit* cell = amount_cell(n, debit);
            // A press on either amount cell of the line works the line itself.
            if (!typed_[i] || cell == except || amount_cell(n, !debit) == except) continue;
            typed_[i] = false;
            // Silently, unlike a press: leaving a cell asks for no change,
            // and a voucher that may not be changed is not saved either.
            if (w_->read_only_view() ||
                voucher_edit_verdict(w_->编制编辑框->text(), w_->审核编辑框->text()) != kEditable)
                continue;
            const QString account = w_->科目[n - 1]->text();
            if (account.isEmpty() || std::fabs(leading_number(cell->text())) <= kAmountTolerance) continue;
            const int kind = account_quantity_kind(w_->pages(), account);
            if (kind == 3) continue;
            if (kind == 1 && !debit && !stock_issue_allowed(n)) {
                cell->setText(before_typing_[i]);
                continue;
            }
            quantity_dialog(n, debit, kind);
        }
}

// Drops every flag without opening any dialog.
void VoucherLineCells::forget_typed_amounts() { typed_.fill(false); }

// Leaving a filled cell clears the other side, so a line keeps one amount.
void VoucherLineCells::amount_left(int n, bool debit) {
    QLineEdit* cell = amount_cell(n, debit);
    if (!cell->text().isEmpty()) amount_cell(n, !debit)->clear();
    const QString text = amount_text_on_leaving(cell->text());
    if (text != cell->text()) cell->setText(text);
}

// adjusting_ stops the setText below from re-entering this handler. asks_opposite_total fills a
// debit cell with the credit total, and a credit cell with the debit total, so the line can
// balance the voucher.
void VoucherLineCells::amount_text_changed(int n, bool debit) {
    // A page the window writes into its cells was not typed.
    if (adjusting_ || g_voucher_filling == 1) return;
    QLineEdit* cell = amount_cell(n, debit);
    if (asks_opposite_total(cell->text())) {
        adjusting_ = true;
        cell->setText(debit ? g_voucher_credit_total_text : g_voucher_debit_total_text);
        adjusting_ = false;
    }
    if (!amount_last_character_ok(cell->text())) platform::ui::show_plain(w_, kAmountTypingMessage);
}

// Runs after the cell has placed its caret, so the selection is not undone.
void VoucherLineCells::amount_released(int n, bool debit) {
    if (!w_->数字全选选择框->isChecked()) return;
    QLineEdit* cell = amount_cell(n, debit);
    cell->setSelection(0, static_cast<int>(cell->text().size()));
}

// On an editable voucher a press does nothing, because the quantity is set through the amount
// dialogs; otherwise the verdict is shown.
void VoucherLineCells::quantity_pressed(int n, bool double_click) {
    if (w_->read_only_view()) return;
    const QString verdict = check_voucher_editable();
    if (verdict == kEditable) return;
    if (double_click && n == kLinesPerPage) platform::ui::show_plain(w_, verdict);
    else shell::store_and_show_info_window(w_, verdict);
}

void VoucherLineCells::date_pressed() {
    if (!editable()) return;
    凭证日期窗口 dialog(w_, w_->日期编辑框->text());
    // Set before the dialog opens, so a dialog that never reaches ok_clicked reads as cancelled.
    g_day_dialog_cancelled = 1;
    platform::ui::exec_dialog(dialog);
    // Written back on cancel too, with the day the box held.
    w_->日期编辑框->setText(
        date_text_with_day(w_->日期编辑框->text(), g_voucher_new_entry_mode == 1, g_current_period, g_picked_day));
}

void VoucherLineCells::attachments_pressed() {
    if (!editable()) return;
    // The dialog resets the count to 0, so 清除 writes "0" into the cell.
    附件数窗口 dialog(nullptr, w_->附件数编辑框->text());
    platform::ui::exec_dialog(dialog);
    w_->附件数编辑框->setText(QString::number(g_attachment_count));
}

namespace {
void write_lines(凭证窗口& w, const Lines& lines) {
    for (int i = 0; i < kLinesPerPage; ++i) {
        w.摘要[i]->setText(lines[i].summary);
        w.科目[i]->setText(lines[i].account);
        w.借方金额[i]->setText(lines[i].debit);
        w.贷方金额[i]->setText(lines[i].credit);
        w.数量[i]->setText(lines[i].quantity);
    }
}
}  // namespace

void VoucherLineCells::insert_line_clicked() {
    // typed_ is indexed by line number, so amounts are settled before the lines shift; otherwise a
    // flag would point at a different line.
    settle_typed_amounts();
    if (!date_text_in_period(w_->日期编辑框->text(), g_current_period)) {
        shell::store_and_show_info_window(w_, period_message(g_current_period, QStringLiteral("修改")));
        return;
    }
    Lines lines = lines_of(*w_);
    // The line is inserted above g_voucher_selected_line.
    switch (insert_line_above(lines, g_voucher_selected_line)) {
    case InsertOutcome::last_line_full:
        platform::ui::show_plain(w_, kLastLineFullMessage);
        return;
    case InsertOutcome::nothing:
        return;
    case InsertOutcome::inserted:
        write_lines(*w_, lines);
        return;
    }
}

void VoucherLineCells::delete_line_clicked() {
    // Settled before the lines shift, for the same reason as in insert_line_clicked.
    settle_typed_amounts();
    if (!date_text_in_period(w_->日期编辑框->text(), g_current_period)) {
        shell::store_and_show_info_window(w_, period_message(g_current_period, QStringLiteral("修改")));
        return;
    }
    Lines lines = lines_of(*w_);
    if (delete_line(lines, g_voucher_selected_line)) write_lines(*w_, lines);
}

bool VoucherLineCells::eventFilter(QObject* watched, QEvent* event) {
    const auto it = targets_.constFind(watched);
    // Cells not in targets_ and every event handled below, except an amount release, return false,
    // so the cell still gets its normal handling.
    if (it == targets_.constEnd()) return false;
    const Target t = *it;
    const bool amount = t.kind == Target::debit || t.kind == Target::credit;
    const bool debit = t.kind == Target::debit;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (amount) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Leaving by the keyboard: the typed amount's quantity first, then
            // the focus moves on as the key asks.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) settle_typed_amounts();
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        // A gesture on another cell: the amount typed before it is settled
        // first (a press on the typed cell itself opens its dialog anyway).
        settle_typed_amounts(watched);
        switch (t.kind) {
        case Target::summary: summary_pressed(t.n); break;
        case Target::account: account_pressed(t.n); break;
        case Target::debit:
        case Target::credit: amount_pressed(t.n, debit); break;
        case Target::quantity: quantity_pressed(t.n, false); break;
        case Target::date: date_pressed(); break;
        case Target::attachments: attachments_pressed(); break;
        }
        break;
    case QEvent::MouseButtonDblClick:
        settle_typed_amounts(watched);
        if (t.kind == Target::summary) summary_double_clicked(t.n);
        else if (t.kind == Target::quantity) quantity_pressed(t.n, true);
        break;
    case QEvent::MouseButtonRelease:
        if (amount && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // After the cell's own handling, which places the caret.
            QLineEdit* cell = amount_cell(t.n, debit);
            // The event is delivered by hand here and then consumed, so the cell does not receive
            // it twice.
            cell->event(event);
            amount_released(t.n, debit);
            return true;
        }
        break;
    case QEvent::FocusIn:
        // No tick rewrites an amount while it is typed.
        if (amount) {
            // Only an amount that has not been typed since it was last settled records its text,
            // so refocusing an unsettled cell keeps the original text for a restore.
            w_->时钟1->stop();
            const int i = typed_index(t.n, debit);
            if (!typed_[i]) before_typing_[i] = amount_cell(t.n, debit)->text();
        }
        break;
    case QEvent::FocusOut:
        // Formats the amount and clears the other side, but opens no dialog; settling waits for
        // the next gesture.
        if (amount) amount_left(t.n, debit);
        break;
    default:
        break;
    }
    return false;
}

}  // namespace vouchers
