#pragma once
// 附件数窗口: the number of attachments of the voucher shown, typed in one
// box. g_attachment_count is 0 from the opening and takes the typed number
// (its leading number, truncated) on 确定; 清除 leaves it 0.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vouchers {

class 附件数窗口 : public QDialog {
public:
    // `count_text`: the voucher window's 附件数编辑框.
    附件数窗口(QWidget* owner, const QString& count_text);

    QLineEdit* 附件输入框 = nullptr;
    QPushButton *清除 = nullptr, *确定 = nullptr;
};

}  // namespace vouchers
