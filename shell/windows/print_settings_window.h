#pragma once
// 打印设置: the print settings of one kind of output, kept in a section of
// the settings file: the paper from the 130-item list, the four margins in
// millimetres, the orientation, the scale and the printing options (the
// voucher section has three more). The opener names the kind in
// g_print_settings_section ("凭证", "账页" or "报表") and opens the window
// modally by name; 确定 writes the section, 关闭 and the close box write
// nothing. The print values it reads when it opens stay with the program.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace shell {

class 打印设置 : public QDialog {
public:
    // print_setup_created: fills the controls from the section of the target.
    explicit 打印设置(QWidget* owner = nullptr);

    // 确定: checks that a paper is chosen, writes the section, reports, closes.
    void print_setup_ok_clicked();
    // 关闭: closes without writing.
    void print_setup_close_clicked();

    // The section this window edits.
    const QString& section() const { return section_; }

    QListWidget* 所有纸张类型列表框 = nullptr;
    QLineEdit *编辑框1 = nullptr, *编辑框2 = nullptr, *编辑框3 = nullptr, *编辑框4 = nullptr, *编辑框5 = nullptr;
    QRadioButton *单选框1 = nullptr, *单选框2 = nullptr;
    QCheckBox *裁剪线选择框 = nullptr, *不预览选择框 = nullptr, *打印期末日期选择框 = nullptr,
              *A4一纸两号打印选择框 = nullptr;
    QPushButton *按钮1 = nullptr, *按钮2 = nullptr;
    QLabel *标签16 = nullptr, *标签17 = nullptr;

private:
    void build();
    bool for_vouchers() const;

    QString section_;
};

// Opens 打印设置 modally (its opener; the window has no owner of its own
// choosing: `owner` is passed through, null for none).
void open_print_settings_window(QWidget* owner);

}  // namespace shell
