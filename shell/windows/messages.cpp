/*
 * Wraps the platform message boxes so each text is first stored in g_last_message, where the
 * information window 信息 can show it again, and provides the two guards commands run first: the
 * login check and the refusal in a carried-forward year.
 */
#include "shell/windows/messages.h"

#include "platform/ui/ui.h"
#include "shell/carried_forward.h"
#include "shell/globals.h"
#include "shell/windows/small_windows.h"

namespace shell {

void store_and_inform(QWidget* owner, const QString& text) {
    g_last_message = text;
    platform::ui::inform(owner, text);
}

bool store_and_ask(QWidget* owner, const QString& text) {
    g_last_message = text;
    return platform::ui::ask_yes_no(owner, text);
}

void store_and_show_info_window(QWidget* owner, const QString& text) {
    g_last_message = text;
    show_info_window(owner);
}

void show_login_required_message(QWidget* owner) { store_and_inform(owner, QStringLiteral("请先选择套账并登陆！")); }

bool refuse_in_carried_forward_year(QWidget* owner, platform::db::Connection& c) {
    if (!year_carried_forward(c)) return false;
    store_and_inform(owner, kYearCarriedForwardMessage);
    return true;
}

bool require_login(QWidget* owner) {
    // Only the value 1 counts as logged in; any other value shows the message and gives false.
    if (g_logged_in == 1) return true;
    show_login_required_message(owner);
    return false;
}

}  // namespace shell
