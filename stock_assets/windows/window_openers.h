#pragma once

namespace stock_assets {

// Installs the openers of this folder's windows and commands (the shell opens
// them by name): stock-out notes, fixed-asset cards and depreciation.
void install_window_openers();

}  // namespace stock_assets
