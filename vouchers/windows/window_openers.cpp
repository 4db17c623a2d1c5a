#include "vouchers/windows/window_openers.h"

#include "shell/windows/window_openers.h"
#include "vouchers/windows/voucher_window.h"

namespace vouchers {

void install_window_openers() { shell::set_window_opener(QStringLiteral("凭证窗口"), open_voucher_window); }

}  // namespace vouchers
