#pragma once

class QWidget;

namespace vouchers {

// Installs the opener of the voucher window 凭证窗口, which the main window's
// commands 编制凭证, 审核凭证 and 撤销审核 open by name, and the command of the
// menu item 本月凭证按日期重新编号.
void install_window_openers();

// The menu item 本月凭证按日期重新编号: renumbers the period's month by date
// on the main window's connection and reports in message boxes.
void renumber_month_vouchers_by_date(QWidget* owner);

}  // namespace vouchers
