/*
 * Registers open_voucher_browser with the shell under the name 查阅凭证, so the shell can open that
 * window by name.
 */
#include "review/windows/window_openers.h"

#include "review/windows/voucher_browse_window.h"
#include "shell/windows/window_openers.h"

namespace review {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("查阅凭证"), open_voucher_browser);
}

}  // namespace review
