#pragma once
// The aging window: open receivables or payables of every customer across
// the years of the account set, one by one (分析一) and per customer in six
// age buckets (分析二), and the statement of account of one customer
// (对账单). Double-clicking a row opens its voucher from its own year's
// books. Its caption, "说明：为简化核算，发生日为凭证日期", notes that a debt
// arises on its voucher's date.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace books {

class 账龄分析窗口 : public QWidget {
public:
    explicit 账龄分析窗口(QWidget* owner);
    ~账龄分析窗口() override;  // aging_window_destroyed

    QLineEdit* 编辑框1 = nullptr;  // the account analysed
    QLineEdit* 编辑框2 = nullptr;  // colour threshold in 万元
    QRadioButton *单选框1 = nullptr, *单选框2 = nullptr;  // the account's side, never shown
    QPushButton *按钮1 = nullptr, *按钮3 = nullptr, *按钮4 = nullptr;  // 分析, 关闭, 导出Excel
    QTabWidget* 选择夹1 = nullptr;
    QTreeWidget *账龄分析列表框一 = nullptr, *账龄分析列表框二 = nullptr, *对账单列表框 = nullptr;
    QLabel* 图片框3 = nullptr;  // busy picture while the table is rebuilt

    void aging_account_pressed();
    void aging_threshold_changed();
    void aging_analyse_clicked();
    void aging_export_clicked();
    void aging_close_clicked();
    void aging_tab_changed(int index);
    void aging_list_double_clicked();
    void statement_list_double_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void aging_window_created();
    void set_side_from_account();
    void recolour(QTreeWidget* list, int amount_column);
    void fill_debt_list();
    void fill_summary_list();
    void open_row_voucher(QTreeWidget* list);
    bool stop_on_failed_file(bool ok, const QString& file);

    bool pausing_ = false;  // the pause between the two lists: closing waits
};

// Opens the window non-modally over owner.
void open_aging_window(QWidget* owner);

}  // namespace books
