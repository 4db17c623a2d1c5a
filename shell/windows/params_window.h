#pragma once
// 套账参数设置: the parameters of the open year data set kept in 基本信息
// (company name, decimal places, costing method) and the program's options in
// the settings file, which the voucher, posting, ledger, aging and stock-out
// windows read when they open. Nothing is written until 确定; 关闭 discards.
#include <QDialog>
#include <QString>

#include "platform/db/connection.h"
#include "shell/parameter_form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

class FolderEdit;

class 套账参数设置 : public QDialog {
public:
    // Connects to the open year data set (g_set_folder) and shows its parameters.
    explicit 套账参数设置(QWidget* owner = nullptr);
    ~套账参数设置() override;

    ParameterForm form() const;
    // 确定: checks, saves, tells the main window and closes; a refused or
    // failed save leaves the window open.
    void confirm();

    platform::db::Connection 数据库连接1;

    QLineEdit* 单位名称编辑框 = nullptr;
    QLineEdit* 编辑框2 = nullptr;
    QLineEdit* 编辑框3 = nullptr;
    QLineEdit* 编辑框4 = nullptr;
    QRadioButton* 单选框1 = nullptr;
    QRadioButton* 单选框2 = nullptr;
    QRadioButton* 单选框3 = nullptr;
    QRadioButton* 单选框4 = nullptr;
    QLineEdit* 编辑框1 = nullptr;
    FolderEdit* 编辑框5 = nullptr;
    std::array<QCheckBox*, kOptionBoxes.size()> option_boxes{};
    QPushButton* 确定 = nullptr;
    QPushButton* 帮助1 = nullptr;

private:
    void show_form(const ParameterForm& f);
    QString stored_company_name_;
};

// Opens 套账参数设置 modally over `owner`.
void show_params_window(QWidget* owner);

}  // namespace shell
