#pragma once
// Messages that first store their text in g_last_message (the information
// window 信息 shows that value), and the login-required message that every
// command needing an open account set shows.
#include <QString>

class QWidget;

namespace platform::db {
class Connection;
}

namespace shell {

// Stores the text, then shows it with the information icon under "信息".
void store_and_inform(QWidget* owner, const QString& text);
// Stores the question, then asks it (Yes/No, question icon, "询问", No the default); true on Yes.
bool store_and_ask(QWidget* owner, const QString& text);
// Stores the text, then opens the information window 信息 on it, modally.
void store_and_show_info_window(QWidget* owner, const QString& text);

// "请先选择套账并登陆！" (information icon, "信息"), stored first.
void show_login_required_message(QWidget* owner);
// Whether a user is logged in; when nobody is, shows the login-required
// message. Commands that need an open account set start with
//   if (!shell::require_login(this)) return;
bool require_login(QWidget* owner);

// Whether the year on `c` is carried forward (shell/carried_forward.h); when
// it is, stores and shows its message. Commands that would write start with
//   if (shell::refuse_in_carried_forward_year(this, connection)) return;
bool refuse_in_carried_forward_year(QWidget* owner, platform::db::Connection& c);

}  // namespace shell
