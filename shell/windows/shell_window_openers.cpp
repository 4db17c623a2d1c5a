#include "shell/windows/print_settings_window.h"
#include "shell/windows/window_openers.h"

namespace shell {

void install_window_openers() {
    // Opened by the voucher window, the voucher browser, the ledger window and
    // the statements window after they set g_print_settings_section.
    set_window_opener(QStringLiteral("打印设置"), open_print_settings_window);
}

}  // namespace shell
