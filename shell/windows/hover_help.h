#pragma once
// The help box of a window that shows while the mouse is over the window's
// button 帮助 and goes again when the mouse leaves the button, for the
// window's free area or for any control (the help box, which may cover the
// controls below it, among them).
#include <QWidget>
#include <functional>

namespace shell {

// Calls `show(true)` when the mouse enters `button` and `show(false)` when it
// leaves it, or moves over a part of `window` that no control covers. Turns
// on the window's mouse tracking.
void install_hover_help(QWidget* window, QWidget* button, std::function<void(bool shown)> show);

// The usual form: `box` is hidden at first, then shown over the other
// controls and hidden again.
void install_hover_help(QWidget* window, QWidget* button, QWidget* box);

}  // namespace shell
