/*
 * Registers, under their shell names, the opener functions for this folder's windows: the aging
 * window, the balance query, the ledger window and the cash and bank account window.
 */
#include "books/windows/window_openers.h"

#include "books/windows/aging_window.h"
#include "books/windows/balance_filter_window.h"
#include "books/windows/cash_bank_window.h"
#include "books/windows/ledger_window.h"
#include "shell/windows/window_openers.h"

namespace books {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("说明：为简化核算，发生日为凭证日期"), open_aging_window);
    shell::set_window_opener(QStringLiteral("科目余额表查询"), open_balance_query_window);
    shell::set_window_opener(QStringLiteral("明细账窗口"), open_ledger_window);
    shell::set_window_opener(QStringLiteral("现金银行科目窗口"), open_cash_bank_window);
}

}  // namespace books
