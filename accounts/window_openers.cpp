/*
 * Registers, under each window's name, the function the shell calls to open an accounts window.
 * The summary window and the auxiliary window use one template that runs them modally.
 */
#include "accounts/window_openers.h"

#include "accounts/aux_window.h"
#include "accounts/chart_window.h"
#include "accounts/opening_window.h"
#include "accounts/summary_window.h"
#include "platform/ui/ui.h"
#include "shell/window_openers.h"

namespace accounts {
namespace {

// The window lives on the stack and is destroyed as soon as exec_dialog returns.
template <class Window>
void open_modal(QWidget* owner) {
    Window window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("会计科目窗口"), open_chart_window);
    shell::set_window_opener(QStringLiteral("账务初始化窗口"), open_opening_window);
    shell::set_window_opener(QStringLiteral("摘要窗口"), open_modal<摘要窗口>);
    shell::set_window_opener(QStringLiteral("辅助核算"), open_modal<辅助核算>);
}

}  // namespace accounts
