/*
 * A frameless dialog with one box preloaded with the count text and selected, so typing replaces
 * it. 确定 parses the box into g_attachment_count and accepts; 清除 rejects.
 */
#include "vouchers/windows/attachment_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "shell/globals.h"
#include "shell/windows/controls.h"
#include "vouchers/voucher_lines.h"

namespace vouchers {

附件数窗口::附件数窗口(QWidget* owner, const QString& count_text)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    shell::name_window(this, QStringLiteral("附件数窗口"), {170, 90});
    setWindowTitle(QString());
    附件输入框 = shell::place<QLineEdit>(this, QStringLiteral("附件输入框"), {30, 12, 80, 22});
    shell::place_label(this, QStringLiteral("张"), {116, 14, 20, 20});
    清除 = shell::place_button(this, QStringLiteral("清除"), QStringLiteral("清除"), {10, 52, 70, 26});
    确定 = shell::place_button(this, QStringLiteral("确定"), QStringLiteral("确定"), {90, 52, 70, 26});
    确定->setDefault(true);
    附件输入框->setText(count_text);
    附件输入框->setFocus();
    附件输入框->selectAll();
    // Reset before any button is pressed, so 清除 or Esc leaves 0 rather than a count from an
    // earlier opening.
    g_attachment_count = 0;
    connect(确定, &QPushButton::clicked, this, [this] {
        g_attachment_count = attachment_count_from_text(附件输入框->text());
        accept();
    });
    connect(清除, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace vouchers
