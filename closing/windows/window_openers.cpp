#include "closing/windows/window_openers.h"

#include "closing/windows/posting_window.h"
#include "shell/windows/window_openers.h"

namespace closing {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("凭证记账、结转损益、月末结账窗口"), show_posting_window);
}

}  // namespace closing
