#pragma once
// What the line cells of 凭证窗口 do when the user works in them: the edit
// guard in front of every press and double click, the account picker with
// the leaf rule and the turnover labels, summaries carried down and picked,
// the amount cells (one side per line, "=" for the opposite total, the typed
// character check, rounding on leaving, select-all on release), quantity
// lines through 移动加权平均法 and 数量单价窗口, the date and attachment
// cells, and the insert-line and delete-line buttons. The window owns one;
// it watches the window's cells and buttons.
//
// An amount typed into a quantity account's cell gets its quantity through
// the same dialog as a press on the cell: the dialog opens when the typing
// is over, as the cell is left by Tab or Shift+Tab, or before the next
// gesture on another cell or the next use of the lines (a page written back
// for a save, a page turn or printing; inserting or deleting a line).
#include <QHash>
#include <QObject>
#include <array>

#include "vouchers/voucher_book.h"

class QLabel;
class QLineEdit;

namespace vouchers {

class 凭证窗口;

class VoucherLineCells : public QObject {
public:
    explicit VoucherLineCells(凭证窗口* window);

    // The edit guard: "可执行" or the refusal, stored in g_last_message.
    QString check_voucher_editable();

    // Handlers, line n from 1 to 7; `debit` picks the side.
    void account_pressed(int n);
    void summary_pressed(int n);
    void summary_double_clicked(int n);
    void amount_pressed(int n, bool debit);
    void amount_left(int n, bool debit);
    void amount_text_changed(int n, bool debit);
    void amount_released(int n, bool debit);
    void quantity_pressed(int n, bool double_click);
    void date_pressed();
    void attachments_pressed();
    void insert_line_clicked();
    void delete_line_clicked();

    // The quantity dialog for every amount cell typed into since its line
    // last had one (but `except`); a line whose account keeps no quantities,
    // or whose amount is 0, is left as typed.
    void settle_typed_amounts(const QObject* except = nullptr);
    // The shown lines were replaced: what was typed into them is gone.
    void forget_typed_amounts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the guard; on refusal shows it in the information window.
    bool editable();
    QLabel* label(const char* name) const;
    QLineEdit* amount_cell(int n, bool debit) const;
    // A stock issue may be entered only under moving-average costing; under
    // the month-end method the notice is shown and false returned.
    bool stock_issue_allowed(int n);
    // Line n's dialog (kind 1: 移动加权平均法, kind 2: 数量单价窗口) on the side
    // of `debit`, starting from the cell's amount and the line's quantity;
    // the line takes what it hands back.
    void quantity_dialog(int n, bool debit, int kind);
    static int typed_index(int n, bool debit) { return (n - 1) * 2 + (debit ? 0 : 1); }

    struct Target {
        enum Kind { summary, account, debit, credit, quantity, date, attachments } kind;
        int n = 0;
    };
    QHash<QObject*, Target> targets_;
    凭证窗口* w_;
    bool adjusting_ = false;  // a text written by a handler, not typed
    // Per amount cell (typed_index): typed into since its line last had a
    // quantity dialog, and the text it held when the typing began.
    std::array<bool, kLinesPerPage * 2> typed_{};
    std::array<QString, kLinesPerPage * 2> before_typing_;
};

}  // namespace vouchers
