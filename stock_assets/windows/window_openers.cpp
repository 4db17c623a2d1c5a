#include "stock_assets/windows/window_openers.h"

#include "shell/windows/window_openers.h"

namespace stock_assets {

void install_window_openers() {
}

}  // namespace stock_assets
