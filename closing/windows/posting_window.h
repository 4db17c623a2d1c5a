#pragma once
// 凭证记账、结转损益、月末结账窗口: the month's period-end work, one operation
// per opening chosen by g_posting_window_mode ("凭证登帐", "结转损益",
// "期末结账"): posting the audited vouchers, the profit-and-loss
// carry-forward and the month-end closing. It counts the open month's
// vouchers, enables the operations from the counts, and makes the main
// window recompute its workflow buttons when it closes and when it goes.
#include <QDialog>

#include <array>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QFrame;

namespace closing {

// The work table of the accounts to carry forward could not be filled: the
// window does not open.
inline const QString kPostingWindowNotOpened = QStringLiteral("要结转的损益类科目未能列出，窗口没有打开！");

class 凭证记账窗口 : public QDialog {
public:
    explicit 凭证记账窗口(QWidget* owner = nullptr);
    ~凭证记账窗口() override;

    // Recounts the month's vouchers into the count labels and sets the
    // operation buttons from them.
    void refresh_voucher_counts();
    // 将已审核凭证按编号登账 clicked.
    void post_audited_vouchers();
    // 结转损益 clicked: the carry-forward vouchers, audited and posted at
    // once when the setting asks for it.
    void carry_forward();
    // 期末结账 clicked: closes the open month.
    void close_month();
    // Rebuilds the profit-and-loss account list and shows it; false when
    // the list could not be built.
    bool fill_profit_loss_list();
    // Why the window could not open, with the cause when one is known (""
    // when it opened): its list of accounts to carry forward could not be
    // built, as when the year's writes are refused (its hold lost to another
    // program, a read-only folder, a full disk). No operation of it could
    // then be done, and it is not to be shown.
    const QString& opening_refusal() const { return opening_refusal_; }
    // 按钮1 clicked: out of sight, the main window refreshed, a pause, gone.
    void close_by_button();
    // 按钮2 clicked: the account-set parameters, for the supervisor.
    void open_parameters();

    QPushButton* 将已审核凭证按编号登账 = nullptr;
    QPushButton* 结转损益 = nullptr;
    QPushButton* 期末结账 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QLabel* 透明标签1 = nullptr;
    QLabel* 本月凭证总张数标签 = nullptr;
    QLabel* 已被登账数标签 = nullptr;
    QLabel* 未审核标签 = nullptr;
    QLabel* 标签1 = nullptr;
    QLabel* 透明标签2 = nullptr;
    QLabel* 透明标签3 = nullptr;
    QProgressBar* 进度条1 = nullptr;
    QTreeWidget* 结转损益超级列表框 = nullptr;
    QPushButton* 图片框dzwc = nullptr;      // posting done
    QPushButton* 图片框jzsy = nullptr;      // carry-forward done
    QPushButton* 图片框sftlxpz = nullptr;   // carry-forward already posted
    QPushButton* 图片框jzwc = nullptr;      // month closed
    QPushButton* 图片框jewcxynd = nullptr;  // year closed
    QLabel* 图片框3 = nullptr;
    QFrame* 外形框1 = nullptr;

    platform::db::Connection 数据库连接1;
    platform::db::Recordset 记录集1;
    platform::db::Recordset 记录集2;
    platform::db::Connection 数据库连接2;
    platform::db::Recordset 记录集3;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QString opening_refusal_;
    // Shows one status picture and hides the others (none: all hidden).
    void show_picture(QPushButton* picture);
    std::array<QPushButton*, 5> pictures() const;

    bool busy_ = false;  // an operation or its pause runs: the window stays
};

// Opens the window modally over `owner`; a window that could not open is
// not shown, and a box over `owner` says why.
void show_posting_window(QWidget* owner);

}  // namespace closing
