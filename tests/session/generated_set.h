#pragma once
// Sessions on generated books: the set made in the session's run folder
// before the program starts, and the way in through 选择账套 and 登陆.
#include <QString>

#include "platform/paths.h"
#include "session/session.h"
#include "support/books_generator.h"

namespace session {

// Small generated books: a few accounts and pages, enough for a window to
// show what it shows.
inline testsupport::BooksSpec small_books() {
    testsupport::BooksSpec spec;
    spec.accounts = 20;
    spec.voucher_pages = 10;
    return spec;
}

// A session whose program starts only when start() is called, so that
// books can be made in its run folder first.
inline Options unstarted() {
    Options options;
    options.start_program = false;
    return options;
}

// Generates the books in the session's run folder (the program not yet
// started); fails the step when they cannot be made.
inline testsupport::GeneratedBooks generate_in_run_folder(Session& s, const testsupport::BooksSpec& spec) {
    platform::set_run_dir_override(s.run_dir());
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    platform::set_run_dir_override(QString());
    if (!books.ok) s.fail("no generated books: " + books.error);
    return books;
}

// Chooses the set in 选择账套, then in 登陆 the generated books' preparer (the
// supervisor) and their password, and clicks 登陆; the login window.
inline Window start_login(Session& s, const QString& set_name) {
    const Window sets = s.wait_window(QStringLiteral("选择账套"));
    s.double_click_item(sets, QStringLiteral("套账列表框"), set_name);
    const Window login = s.wait_window(QStringLiteral("登陆"));
    s.click(login, QStringLiteral("用户名选择"));
    s.click_item(login, QStringLiteral("用户名选择"), testsupport::kBooksPreparer);
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("登陆"));
    return login;
}

// start_login, and the main window once the login window has gone.
inline Window log_in(Session& s, const QString& set_name) {
    const Window login = start_login(s, set_name);
    s.wait_window_gone(login);
    return s.wait_window(QStringLiteral("Varnel"));
}

}  // namespace session
