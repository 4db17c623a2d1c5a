/*
 * Builds the 关于 dialog: a word-wrapped label stating what the program is for, above a 关闭 button,
 * both placed at fixed positions through the placing helpers.
 */
#include "tableedit/windows/about_window.h"

#include <QLabel>
#include <QPushButton>

#include "tableedit/windows/placing.h"

namespace tableedit {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("关于"));
    setWindowTitle(QStringLiteral("关于"));
    resize(290, 141);
    label1 = place_label(this, QStringLiteral("标签1"),
                   QStringLiteral("   本程序用于“Varnel财务软件”使用人员用软件提供的报表公式自定义财务报表或修改报表格式。\n"),
                   QRect(12, 12, 266, 80));
    label1->setWordWrap(true);
    button1 = place_button(this, QStringLiteral("按钮1"), QStringLiteral("关闭"), QRect(105, 100, 80, 26));
    // Closing goes through reject, so the dialog always ends as rejected and gives its caller no
    // result to read.
    connect(button1, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tableedit
