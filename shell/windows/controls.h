#pragma once
// Building windows from the layouts of their designs: every control is
// known by its name (objectName = the name the program and tests use) and
// stands at a fixed place; a window is known by its caption.
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "platform/ui/ui.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// A control (laid out by its window's layout) given its name.
template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A child control named `name` at `where`.
template <class W>
W* place(QWidget* parent, const QString& name, const QRect& where) {
    W* w = named(new W(parent), name);
    w->setGeometry(where);
    return w;
}

// A push button with its caption.
QPushButton* place_button(QWidget* parent, const QString& name, const QString& caption, const QRect& where);
// A caption beside a control (no name of its own).
QLabel* place_label(QWidget* parent, const QString& text, const QRect& where);
// A label known by its name.
QLabel* place_label(QWidget* parent, const QString& name, const QString& text, const QRect& where);
// A password box: each character typed shows as "*".
QLineEdit* place_password_box(QWidget* parent, const QString& name, const QRect& where);

// Sentences with blanks that hold other controls ("大于          万元彩色显示"
// with the amount box in its run of blanks). Their layouts count a blank as
// half a Chinese character, as wide as a digit; the common proportional
// fonts draw it at a third, which leaves no room for the control.
// set_blanks_half_width sets such a label in a font whose blank is half a
// Chinese character wide (Noto Sans Mono CJK SC, else the monospace font),
// its size unchanged; the text stays as it is. gap_place is the place of run
// `gap` (0 the first) of two or more blanks, in the coordinates of the
// label's parent and as high as the label; the text starts at the left of
// the label's contents. place_in_gap puts `control` over that run, as wide as
// the run and centred on it vertically, keeping its own height.
void set_blanks_half_width(QLabel* label);
QRect gap_place(const QLabel* label, int gap);
void place_in_gap(QWidget* control, const QLabel* label, int gap);

// A window known by its caption (objectName the same), of a fixed size.
void name_window(QWidget* window, const QString& name, QSize size);

// The flags of a window that another window (mostly the main window) opens
// beside itself, not as a dialog to answer: a top-level window with the
// title bar's minimise, maximise and close buttons that stays above its
// owner. Qt names the owner to the window system (WM_TRANSIENT_FOR on X11)
// only for windows of dialog type; a plain Qt::Window with a parent drops
// behind its owner as soon as the owner is clicked. Such a window is made
// as QWidget(owner, kOwnedWindow).
inline constexpr Qt::WindowFlags kOwnedWindow = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Opens a window class as a modal dialog through the UI service.
template <class Window>
void open_modal(QWidget* owner) {
    Window window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
