#include "accounts/window_openers.h"

#include "accounts/chart_window.h"
#include "shell/window_openers.h"

namespace accounts {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("会计科目窗口"), open_chart_window);
}

}  // namespace accounts
