#pragma once
// The data source's print-settings dialog: paper (the shared paper list),
// margins in millimetres, orientation and scale, kept in the data source's
// PageSetup and so in its template. Runs modally through
// platform::ui::exec_dialog (objectName "打印设置"); the controls carry the
// object names 纸张列表, 上边距, 下边距, 左边距, 右边距, 纵向, 横向, 缩放比,
// 确定按钮 and 取消按钮.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace platform::grid {

class DataSource;
struct PageSetup;

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(DataSource& ds, QWidget* parent = nullptr);

    // The settings as the controls show them now.
    PageSetup chosen() const;

private:
    void ok_clicked();

    DataSource& ds_;
    QListWidget* papers_;
    QLineEdit* top_;
    QLineEdit* bottom_;
    QLineEdit* left_;
    QLineEdit* right_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QLineEdit* scale_;
};

// Shows the dialog over `parent`; true when the person confirmed it and the
// settings became the data source's. A paper or margins that the page
// cannot take are refused with a message, and the dialog stays open.
bool edit_page_setup(DataSource& ds, QWidget* parent);

}  // namespace platform::grid
