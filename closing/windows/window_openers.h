#pragma once

namespace closing {

// Installs the openers of the posting and closing windows (the shell opens
// them by name).
void install_window_openers();

}  // namespace closing
