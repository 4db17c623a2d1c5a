#pragma once
// 移动加权平均法: the quantity and amount of a stock line. A receipt ("借")
// takes both as typed, without a price; an issue ("贷") shows the moving
// average unit cost and the quantity on hand and prices the quantity typed
// (or the quantity for the amount typed) at that cost, a negative value (a
// return) taking the price away. Reads g_stock_line_direction,
// g_stock_line_quantity_in, g_stock_line_amount_in, g_moving_average_unit_cost
// and g_stock_on_hand; hands back g_stock_line_quantity_out and
// g_stock_line_amount_out, which hold the values it was opened with unless
// 确定 accepted others.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vouchers {

class 移动加权平均法 : public QDialog {
public:
    explicit 移动加权平均法(QWidget* owner = nullptr);

    QLabel *标签1 = nullptr, *标签2 = nullptr, *标签3 = nullptr, *标签4 = nullptr;
    QLabel *透明标签2 = nullptr, *透明标签3 = nullptr, *库存数量标签 = nullptr;
    QLineEdit *数量编辑框 = nullptr, *单价编辑框 = nullptr, *金额编辑框 = nullptr;
    QPushButton *清除 = nullptr, *确定 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void no_price_layout();
    void issue_layout();
    // A value typed into one box: the other follows at the unit cost.
    void typed(QLineEdit* box, QLineEdit* other, bool is_quantity);
    void ok_clicked();
    void cancel_clicked();

    QString direction_;
};

}  // namespace vouchers
