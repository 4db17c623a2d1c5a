/*
 * Builds a top-level window that is not modal: a boxed, centred title above a read-only plain text
 * box holding the report formula help. It deletes itself when closed, so a caller may create it
 * with new and keep no pointer.
 */
#include "tableedit/windows/formula_help_window.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

#include "platform/text/formula_help.h"
#include "tableedit/windows/placing.h"

namespace tableedit {

FormulaHelpWindow::FormulaHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("自定义报表公式"));
    setWindowTitle(QStringLiteral("自定义报表公式"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(608, 728);
    auto* frame = place_named(new QFrame(this), QStringLiteral("外形框1"), QRect(8, 8, 592, 40));
    frame->setFrameShape(QFrame::Box);
    label2 = place_label(this, QStringLiteral("标签2"), QStringLiteral("报表公式使用说明"), QRect(16, 16, 576, 24));
    label2->setAlignment(Qt::AlignCenter);
    edit1 = place_named(new QPlainTextEdit(this), QStringLiteral("编辑框1"), QRect(8, 56, 592, 664));
    // CRLF pairs become plain newlines before the text is set, so no carriage returns are left in
    // the box.
    edit1->setPlainText(QString(platform::text::report_formula_help_text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edit1->setReadOnly(true);
}

}  // namespace tableedit
