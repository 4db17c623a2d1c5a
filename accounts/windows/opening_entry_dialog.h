#pragma once
// 初始化录入窗口: the modal dialog in which the opening figures of one leaf
// account are typed. It touches no table. It reads the request values
// g_opening_entry_* and g_scratch_quantity_flag when it opens; `确定` checks
// the six figures and writes them, with the balance's direction, back into
// the request values; `取消` and the close box leave them as they were.
#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace accounts {

class 初始化录入窗口 : public QDialog {
public:
    explicit 初始化录入窗口(QWidget* owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void fill_from_request();
    void confirm();
    // Where Enter in `box` moves the focus.
    QWidget* next_after(QLineEdit* box) const;

    QLineEdit* opening_quantity_;  // 编辑框5
    QLineEdit* opening_balance_;   // 编辑框1
    QLineEdit* debit_quantity_;    // 编辑框6
    QLineEdit* debit_total_;       // 编辑框2
    QLineEdit* credit_quantity_;   // 编辑框7
    QLineEdit* credit_total_;      // 编辑框3
    std::array<QLineEdit*, 6> boxes_;  // in the order Enter walks them
    QRadioButton* debit_side_;     // 单选框1
    QRadioButton* credit_side_;    // 单选框2
    QPushButton* ok_;              // 按钮1
};

// Opens the dialog modally over owner.
void open_opening_entry_dialog(QWidget* owner);

}  // namespace accounts
