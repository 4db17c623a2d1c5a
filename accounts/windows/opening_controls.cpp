/*
 * Passes the opening windows' hover help on to the shell's shared helper, so both windows behave
 * alike.
 */
#include "accounts/windows/opening_controls.h"

#include "shell/windows/hover_help.h"

namespace accounts {

void install_hover_help(QWidget* window, QWidget* button, QWidget* box) { shell::install_hover_help(window, button, box); }

}  // namespace accounts
