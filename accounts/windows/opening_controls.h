#pragma once
// The help box of the two opening windows (账务初始化窗口 and
// 初始化录入窗口) that shows while the mouse is over the button 帮助.
// Controls are placed with the shell's helpers (shell/controls.h).
#include <QWidget>

namespace accounts {

// Shows `box` (hidden at first) while the mouse is over `button`; a move
// over the free area of `window` hides it again (shell/windows/hover_help.h).
void install_hover_help(QWidget* window, QWidget* button, QWidget* box);

}  // namespace accounts
