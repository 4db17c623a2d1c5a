#pragma once
// What the line cells of 凭证窗口 do when the user works in them: the edit
// guard in front of every press and double click, the account picker with
// the leaf rule and the turnover labels, summaries carried down and picked,
// the amount cells (one side per line, "=" for the opposite total, the typed
// character check, rounding on leaving, select-all on release), quantity
// lines through 移动加权平均法 and 数量单价窗口, the date and attachment
// cells, and the insert-line and delete-line buttons. The window owns one;
// it watches the window's cells and buttons.
#include <QHash>
#include <QObject>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the guard; on refusal shows it in the information window.
    bool editable();
    QLabel* label(const char* name) const;
    QLineEdit* amount_cell(int n, bool debit) const;

    struct Target {
        enum Kind { summary, account, debit, credit, quantity, date, attachments } kind;
        int n = 0;
    };
    QHash<QObject*, Target> targets_;
    凭证窗口* w_;
    bool adjusting_ = false;  // a text written by a handler, not typed
};

}  // namespace vouchers
