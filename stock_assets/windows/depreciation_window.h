#pragma once
// 计提固定资产折旧: the fixed-asset register as a list, the month's
// depreciation run, and the supervisor's pause, resume, delete and change of
// cards; the list exports to a workbook. It works on the main window's
// connection and stays open beside it.
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace stock_assets {

class 计提固定资产折旧 : public QDialog {
public:
    explicit 计提固定资产折旧(QWidget* owner = nullptr);

    void depreciation_window_created();
    void depreciation_list_fill();
    void depreciation_run_clicked();
    void depreciation_pause_clicked();
    void depreciation_resume_clicked();
    void depreciation_delete_clicked();
    void depreciation_list_double_clicked();
    void depreciation_export_clicked();
    void depreciation_close_clicked();

    QLabel* 标题标签 = nullptr;
    QTreeWidget* 折旧列表框 = nullptr;
    QPushButton* 计提 = nullptr;
    QPushButton* 按钮2 = nullptr;   // 暂停折旧
    QPushButton* 按钮1 = nullptr;   // 恢复折旧
    QPushButton* 按钮3 = nullptr;   // 删除
    QPushButton* 导出按钮 = nullptr;
    QPushButton* 按钮4 = nullptr;   // 关闭
    QLabel* 标签2 = nullptr;        // 双击显示卡片
    QLabel* 图片框wtzj = nullptr;   // cards due this month
    QLabel* 图片框ytzj = nullptr;   // nothing due

private:
    // The code of the selected card; false (with the message) when none is.
    bool selected_code(double& code);
    void show_due(bool due);
    // A change of a card the books refused is told, `message` and its cause.
    void tell_if_refused(bool changed, const QString& message);
};

// Opens the window beside owner, or brings the open one forward.
void open_depreciation_window(QWidget* owner);

}  // namespace stock_assets
