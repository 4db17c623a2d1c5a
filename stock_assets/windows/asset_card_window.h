#pragma once
// 卡片: enters a new fixed-asset card or changes the one the depreciation
// list hands over (g_card_edit_mode and the g_card_* values). The card
// computes its residual value, monthly depreciation, yearly rate and book
// value when saved. It works on the main window's connection.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class DateBox;
}

namespace stock_assets {

class 卡片 : public QDialog {
public:
    explicit 卡片(QWidget* owner = nullptr);

    void asset_card_window_created();
    void asset_card_new_clicked();
    void asset_card_category_selected(const QString& category);
    void asset_card_expense_account_pressed();
    void asset_card_months_box_released();
    void asset_card_rate_box_released();
    void asset_card_save_clicked();
    void asset_card_close_clicked();

    QLabel* 标题标签 = nullptr;
    QLineEdit* 编辑框8 = nullptr;   // 编码
    QComboBox* 组合框1 = nullptr;   // 资产类别
    QLineEdit* 编辑框2 = nullptr;   // 资产名称
    QLineEdit* 编辑框5 = nullptr;   // 使用部门
    shell::DateBox* 日期框1 = nullptr;  // 投入使用日期: a date typed whole or refused
    QLineEdit* 编辑框4 = nullptr;   // 资产原值
    QLineEdit* 编辑框1 = nullptr;   // 净残值率
    QLineEdit* 编辑框7 = nullptr;   // 已累计折旧
    QLineEdit* 编辑框3 = nullptr;   // 剩余使用月数
    QComboBox* 组合框2 = nullptr;   // 计提属性
    QComboBox* 组合框3 = nullptr;   // 下月/本月开始计提
    QLineEdit* 编辑框6 = nullptr;   // 折旧科目
    QPushButton* 按钮1 = nullptr;   // 新添
    QPushButton* 按钮2 = nullptr;   // 保存
    QPushButton* 按钮4 = nullptr;   // 关闭

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Opens 卡片 modally over owner.
void open_asset_card_window(QWidget* owner);

}  // namespace stock_assets
