#pragma once

namespace books {

// Installs the openers of this folder's windows and commands (the shell opens
// them by name): the ledgers, the journal and the aging windows.
void install_window_openers();

}  // namespace books
