#pragma once
// 数量单价窗口: the quantity and amount of a line whose account keeps
// quantities but is not stock. The unit price follows what is typed; 确定
// refuses a zero amount and a quantity and amount of opposite signs. Reads
// g_stock_line_quantity_in, g_stock_line_amount_in and g_unit_price_decimals;
// hands back g_stock_line_quantity_out and g_stock_line_amount_out, which
// hold the values it was opened with unless 确定 accepted others.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vouchers {

class 数量单价窗口 : public QDialog {
public:
    explicit 数量单价窗口(QWidget* owner = nullptr);

    QLineEdit *数量编辑框 = nullptr, *单价编辑框 = nullptr, *金额编辑框 = nullptr;
    QPushButton *清除 = nullptr, *确定 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed();
    void ok_clicked();
    void cancel_clicked();
};

}  // namespace vouchers
