#pragma once
// 现金银行科目窗口: a small modal list of the cash and bank accounts whose
// journal the ledger window shows. Picking one puts its full name in
// g_picked_account and closes the window; closing it without a pick leaves
// the empty text there.
#include <QDialog>

#include "platform/db/connection.h"

class QListWidget;

namespace books {

class 现金银行科目窗口 : public QDialog {
public:
    explicit 现金银行科目窗口(QWidget* owner = nullptr);

    // An item became the selected one.
    void item_selected(int row);

    QListWidget* 收付科目列表框 = nullptr;
    platform::db::Connection 数据库连接1;
};

// Opens the window modally over `owner`; the result is in g_picked_account.
void open_cash_bank_window(QWidget* owner);

}  // namespace books
