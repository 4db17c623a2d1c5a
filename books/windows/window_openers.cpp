#include "books/windows/window_openers.h"

#include "shell/windows/window_openers.h"

namespace books {

void install_window_openers() {
}

}  // namespace books
