#pragma once
// The main menu's 重新初始化 (the reset itself: accounts/reinitialise.h).
#include "accounts/reinitialise.h"

class QWidget;

namespace accounts {

// The main menu's 重新初始化 on the main window's connection: asks first,
// resets, tells the user and ends the program, whose login context no longer
// matches the books. After a failure the program goes on unchanged.
void reinitialise_account_set(QWidget* owner, Connection& main_connection);

}  // namespace accounts
