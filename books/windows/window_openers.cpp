#include "books/windows/window_openers.h"

#include "books/windows/cash_bank_window.h"
#include "books/windows/ledger_window.h"
#include "shell/windows/window_openers.h"

namespace books {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("明细账窗口"), open_ledger_window);
    shell::set_window_opener(QStringLiteral("现金银行科目窗口"), open_cash_bank_window);
}

}  // namespace books
