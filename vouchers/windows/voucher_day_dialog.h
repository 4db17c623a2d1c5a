#pragma once
// 凭证日期窗口: the day of a voucher's date, typed in a small box; the year
// and the month come from the period or from the voucher. The result goes to
// g_picked_day and g_day_dialog_cancelled. Esc and the title bar's close
// button leave it as 取消 does, so the caller never reads a day that an
// earlier dialog left.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vouchers {

class 凭证日期窗口 : public QDialog {
public:
    // `voucher_date_text`: the voucher window's 日期编辑框.
    凭证日期窗口(QWidget* owner, const QString& voucher_date_text);

    QLineEdit* 日期输入框 = nullptr;
    QPushButton* 取消 = nullptr;
    QPushButton* 确定 = nullptr;

    // 取消, Esc and the close button.
    void reject() override;

private:
    void day_text_changed();
    void ok_clicked();
    int period_month_length() const;
    int voucher_month_length() const;
    QString default_day() const;  // 取消 on an empty box

    QString voucher_date_;
    bool adjusting_ = false;
};

}  // namespace vouchers
