#pragma once
// Control helpers of the two opening windows (账务初始化窗口 and
// 初始化录入窗口): named labels, and the help box that shows while the mouse
// is over the button 帮助. Other controls are placed with shell::place
// (shell/login_window.h).
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

namespace accounts {

// A window known by its caption (objectName the same), of a fixed size.
void name_window(QWidget* window, const QString& name, QSize size);

// A label known by its name (objectName = name); the shell's helpers place the other controls.
QLabel* place_named_label(QWidget* parent, const char* name, const QString& text, const QRect& where);

// Shows `box` (hidden at first) while the mouse moves over `button`; a move
// over the free area of `window` hides it again.
void install_hover_help(QWidget* window, QWidget* button, QWidget* box);

}  // namespace accounts
