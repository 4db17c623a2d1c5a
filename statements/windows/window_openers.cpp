#include "statements/windows/window_openers.h"

#include "shell/windows/window_openers.h"

namespace statements {

void install_window_openers() {
}

}  // namespace statements
