#include "shell/windows/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

QPushButton* place_button(QWidget* parent, const QString& name, const QString& caption, const QRect& where) {
    auto* button = place<QPushButton>(parent, name, where);
    button->setText(caption);
    return button;
}

QLabel* place_label(QWidget* parent, const QString& text, const QRect& where) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(where);
    return label;
}

QLabel* place_label(QWidget* parent, const QString& name, const QString& text, const QRect& where) {
    auto* label = place<QLabel>(parent, name, where);
    label->setText(text);
    return label;
}

QLineEdit* place_password_box(QWidget* parent, const QString& name, const QRect& where) {
    auto* box = place<QLineEdit>(parent, name, where);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

void name_window(QWidget* window, const QString& name, QSize size) {
    window->setObjectName(name);
    window->setWindowTitle(name);
    window->setFixedSize(size);
}

}  // namespace shell
