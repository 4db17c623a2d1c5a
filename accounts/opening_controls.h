#pragma once
// Control helpers of the two opening windows (账务初始化窗口 and
// 初始化录入窗口): controls placed by name, and the help box that shows while
// the mouse is over the button 帮助.
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace accounts {

// A window known by its caption (objectName the same), of a fixed size.
void name_window(QWidget* window, const QString& name, QSize size);

// A child control of parent, objectName `name`, at a place given in pixels.
template <class W>
W* place_control(QWidget* parent, const char* name, const QRect& where) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(where);
    return w;
}

// A label, and a button that Enter does not press unless it has the focus.
QLabel* place_label(QWidget* parent, const char* name, const QString& text, const QRect& where);
QPushButton* place_button(QWidget* parent, const char* name, const QString& text, const QRect& where);

// Shows `box` (hidden at first) while the mouse moves over `button`; a move
// over the free area of `window` hides it again.
void install_hover_help(QWidget* window, QWidget* button, QWidget* box);

}  // namespace accounts
