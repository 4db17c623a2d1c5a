#pragma once

namespace vouchers {

// Installs the opener of the voucher window 凭证窗口, which the main window's
// commands 编制凭证, 审核凭证 and 撤销审核 open by name.
void install_window_openers();

}  // namespace vouchers
