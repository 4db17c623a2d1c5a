#pragma once

namespace accounts {

// Installs the openers of this subsystem's windows (chart of accounts,
// summaries, auxiliary items, opening balances, cleanup, ...) so that the
// shell's menus and login can open them by name.
void install_window_openers();

}  // namespace accounts
