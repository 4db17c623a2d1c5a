#pragma once
// The main menu's 反记账 and 反结账 (the changes themselves: closing/undo.h).
#include "closing/undo.h"

class QWidget;

namespace closing {

// 反记账 on the main window's connection: asks first, undoes the open
// month's posting, says so and recomputes the workflow buttons.
void undo_month_posting(QWidget* owner, Connection& main_connection);

// 反结账 on the main window's connection: after its refusals and its
// question moves the period back one month, shows it in the main window's
// period label and status bar and recomputes the workflow buttons.
void undo_period_close(QWidget* owner, Connection& main_connection);

}  // namespace closing
