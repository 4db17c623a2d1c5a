#include "review/windows/window_openers.h"

#include "shell/windows/window_openers.h"

namespace review {

void install_window_openers() {
}

}  // namespace review
