#pragma once
// 凭证日期窗口: the day of a voucher's date, typed in a small box; the year
// and the month come from the period or from the voucher. The box takes a
// day of that month, or a whole date in it, and refuses anything else in
// front of the person (shell::DateBox). The result goes to g_picked_day and
// g_day_dialog_cancelled. Esc and the title bar's close button leave it as
// 取消 does, so the caller never reads a day that an earlier dialog left.
#include <QDate>
#include <QDialog>

class QPushButton;

namespace shell {
class DateBox;
}

namespace vouchers {

class 凭证日期窗口 : public QDialog {
public:
    // `voucher_date_text`: the voucher window's 日期编辑框.
    凭证日期窗口(QWidget* owner, const QString& voucher_date_text);

    shell::DateBox* 日期输入框 = nullptr;
    QPushButton* 取消 = nullptr;
    QPushButton* 确定 = nullptr;

    // 取消, Esc and the close button.
    void reject() override;

private:
    void ok_clicked();
    // The day shown when the dialog opens, in the month the box keeps to.
    QDate opening_day() const;

    QString voucher_date_;
};

}  // namespace vouchers
