#pragma once

namespace statements {

// Installs the openers of this folder's windows and commands (the shell opens
// them by name): the statements window and the financial analysis.
void install_window_openers();

}  // namespace statements
