#include "shell/windows/date_box.h"

#include <QKeyEvent>

namespace shell {

namespace {

bool is_separator(const QString& typed) {
    static const QString kSeparators = QStringLiteral("/-. 年月");
    return typed.size() == 1 && kSeparators.contains(typed[0]);
}

}  // namespace

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (is_separator(typed) && event->modifiers() == Qt::NoModifier) {
        const bool moved_on = moved_on_;
        moved_on_ = false;
        event->accept();
        if (moved_on) return;
        // Every separator ends the section as the box's own one does.
        QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
        QDateEdit::keyPressEvent(&slash);
        return;
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    moved_on_ = typed.size() == 1 && typed[0].isDigit() && currentSectionIndex() != section;
}

void DateBox::focusInEvent(QFocusEvent* event) {
    moved_on_ = false;
    QDateEdit::focusInEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    moved_on_ = false;
    QDateEdit::mousePressEvent(event);
}

}  // namespace shell
