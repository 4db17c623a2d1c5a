#pragma once
// 科目余额表查询: the modal filter of the account balance table, opened by
// the statements window each time it generates "3.科目余额表". 确定 hands
// the filter over in the g_balance_query_* values and remembers it; 取消
// returns the statements window to its first statement.
//
// The statements window is reached through its members by name: the combo
// box 组合框1 of statement names, the data sources (platform::grid) named
// 报表数据源 and 报表公式数据源, and its invokable clear_formula_cells().
#include <QDialog>
#include <QPushButton>

#include <array>

class QCheckBox;
class QLineEdit;

namespace books {

// A colour picker: a button showing its colour that opens the colour dialog.
class ColourPicker : public QPushButton {
public:
    explicit ColourPicker(QWidget* parent);
    quint32 colour() const { return colour_; }  // Windows colour value 0x00BBGGRR
    void set_colour(quint32 value);

private:
    quint32 colour_ = 0;
};

class 科目余额表查询 : public QDialog {
public:
    explicit 科目余额表查询(QWidget* owner);

    QLineEdit* 编辑框1 = nullptr;
    // 选择框1 … 选择框11 at index 0 … 10.
    std::array<QCheckBox*, 11> 选择框{};
    ColourPicker* 颜色选择器1 = nullptr;
    QPushButton *按钮1 = nullptr, *按钮2 = nullptr;

    void balance_query_account_pressed();
    void balance_query_ok_clicked();
    void balance_query_cancel_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void balance_query_window_created();
    QWidget* statements_window_ = nullptr;
    quint32 opening_colour_ = 0;  // the detail colour the window opened with
};

// Opens the window modally over the statements window.
void open_balance_query_window(QWidget* owner);

}  // namespace books
