#include "vouchers/windows/window_openers.h"

#include "shell/windows/window_openers.h"

namespace vouchers {

void install_window_openers() {}

}  // namespace vouchers
