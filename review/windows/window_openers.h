#pragma once

namespace review {

// Installs the openers of this folder's windows and commands (the shell opens
// them by name): the voucher browser, the voucher search and the account summary.
void install_window_openers();

}  // namespace review
