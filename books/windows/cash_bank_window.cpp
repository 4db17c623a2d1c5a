#include "books/windows/cash_bank_window.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "books/ledger_query.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace books {

现金银行科目窗口::现金银行科目窗口(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("现金银行科目窗口"));
    // Without a caption of its own the window manager would show the
    // program's file name in the title bar.
    setWindowTitle(QStringLiteral("现金银行科目"));
    resize(260, 220);
    收付科目列表框 = new QListWidget(this);
    收付科目列表框->setObjectName(QStringLiteral("收付科目列表框"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(收付科目列表框);
    g_picked_account.clear();
    // The list stays empty when the data set cannot be reached.
    if (shell::connect_data_set(数据库连接1, g_set_folder)) 收付科目列表框->addItems(cash_bank_accounts(数据库连接1));
    // A pick is the person's own: a click on a name or a move with the keys
    // selects it, Enter takes the current one. The current row alone is no
    // pick: the list gets one by itself as soon as it takes the focus.
    connect(收付科目列表框, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> picked = 收付科目列表框->selectedItems();
        if (!picked.isEmpty()) item_selected(收付科目列表框->row(picked.first()));
    });
    connect(收付科目列表框, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { item_selected(收付科目列表框->row(item)); });
}

void 现金银行科目窗口::item_selected(int row) {
    QListWidgetItem* item = 收付科目列表框->item(row);
    if (!item) return;
    g_picked_account = item->text();
    // Ends the modal run; the window is deleted by its opener afterwards,
    // never inside this handler.
    done(QDialog::Accepted);
}

void open_cash_bank_window(QWidget* owner) {
    auto* window = new 现金银行科目窗口(owner);
    platform::ui::exec_dialog(*window);
    window->deleteLater();
}

}  // namespace books
