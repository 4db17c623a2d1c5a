// The program started twice on one set: the second copy's login to the year
// the first has open is refused on the screen, in words; once the first has
// ended, the same login goes through.
#include <gtest/gtest.h>

#include "session/session.h"
#include "support/books_generator.h"

namespace {

using session::Session;
using session::Window;

// Chooses the only set in the list and logs in as its supervisor; the login
// window, after 登陆 was clicked.
Window try_login(Session& s) {
    const Window list = s.wait_front(QStringLiteral("选择账套"));
    s.click_item(list, QStringLiteral("套账列表框"), s.items(list, QStringLiteral("套账列表框")).at(0).text);
    s.click(list, QStringLiteral("打开"));
    const Window login = s.wait_front(QStringLiteral("登陆"));
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("登陆"));
    return login;
}

TEST(TwoProgramsSession, TheSecondLoginToAnOpenYearIsRefusedOnTheScreen) {
    session::Options first_options;
    first_options.start_program = false;
    Session first(first_options);
    first.step("generated books in the run folder");
    qputenv("VARNEL_RUN_DIR", first.run_dir().toUtf8());
    testsupport::BooksSpec spec;
    spec.accounts = 20;
    spec.voucher_pages = 10;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    qunsetenv("VARNEL_RUN_DIR");
    if (!books.ok) first.fail("no generated books: " + books.error);

    first.step("the first program logs in");
    first.start();
    const Window login = try_login(first);
    first.wait_window_gone(login);
    first.wait_front(QStringLiteral("Varnel V2015.12.02"));

    session::Options second_options;
    second_options.beside = &first;
    Session second(second_options);
    second.step("the second program's login to the same year is refused in words, in front");
    const Window refused_login = try_login(second);
    const Window box = second.wait_modal();
    second.expect_front(box);
    bool says_why = false;
    for (const session::Control& c : box.controls)
        says_why = says_why || c.text.contains(QStringLiteral("正在另一个程序中使用"));
    EXPECT_TRUE(says_why) << "the box does not say the books are open in another program";
    second.screenshot("refused");
    second.answer_box(QStringLiteral("确定"));
    // Still at the login window, not logged in.
    second.expect_front(second.window(refused_login));

    second.step("the first program ends; the same login now goes through");
    first.stop();
    second.click(second.window(refused_login), QStringLiteral("登陆"));
    second.wait_window_gone(refused_login);
    second.wait_front(QStringLiteral("Varnel V2015.12.02"));
}

}  // namespace
