// The program started twice on one set: the second copy's login to the year
// the first has open is refused on the screen, in words, and so is its
// deletion, before the question; once the first has ended, the same login
// goes through. A first program whose hold was lost to the second (its
// hold file removed while it stood still) says so in front when 审核凭证 is
// clicked, and opens no empty voucher window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "session/generated_set.h"
#include "session/session.h"

namespace {

using session::Session;
using session::Window;

TEST(TwoProgramsSession, TheSecondLoginToAnOpenYearIsRefusedOnTheScreen) {
    Session first(session::unstarted());
    first.step("generated books in the run folder");
    const testsupport::BooksSpec spec = session::small_books();
    session::generate_in_run_folder(first, spec);

    first.step("the first program logs in");
    first.start();
    session::log_in(first, spec.set_name);

    session::Options second_options;
    second_options.beside = &first;
    Session second(second_options);
    second.step("the second program's login to the same year is refused in words, in front");
    const Window login = session::start_login(second, spec.set_name);
    const Window box = second.wait_modal();
    second.expect_front(box);
    bool says_why = false;
    for (const session::Control& c : box.controls)
        says_why = says_why || c.text.contains(QStringLiteral("正在另一个程序中使用"));
    EXPECT_TRUE(says_why) << "the box does not say the books are open in another program";
    second.screenshot("refused");
    second.answer_box(QStringLiteral("确定"));
    // Still at the login window, not logged in.
    second.expect_front(second.window(login));

    second.step("deleting the year the first program has open is refused before its question");
    second.double_click(second.window(login), QStringLiteral("图形按钮1"));
    const Window refused = second.wait_modal();
    second.expect_front(refused);
    QString said;
    for (const session::Control& c : refused.controls) said += c.text;
    EXPECT_TRUE(said.contains(QStringLiteral("正在另一个程序中使用")) && said.contains(QStringLiteral("没有删除")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("删除后将不可恢复"))) << "the question came first";
    second.screenshot("deletion-refused");
    second.answer_box(QStringLiteral("确定"));
    second.expect_front(second.window(login));
    EXPECT_TRUE(QFile::exists(first.data_set()));

    second.step("the first program ends; the same login now goes through");
    first.stop();
    second.click(second.window(login), QStringLiteral("登陆"));
    second.wait_window_gone(login);
    second.wait_front(QStringLiteral("Varnel V2015.12.02"));
}

TEST(TwoProgramsSession, AuditAfterTheHoldWasLostSaysWhyInFront) {
    Session first(session::unstarted());
    first.step("generated books in the run folder");
    const testsupport::BooksSpec spec = session::small_books();
    session::generate_in_run_folder(first, spec);

    first.step("the first program logs in");
    first.start();
    const Window main = session::log_in(first, spec.set_name);
    first.wait_control(main, QStringLiteral("审核凭证按钮"));
    const QDir year = QFileInfo(first.data_set()).dir();
    const QString hold = QDir::cleanPath(year.absolutePath() + QStringLiteral("/../.") + year.dirName() +
                                         QStringLiteral(".hold"));
    ASSERT_TRUE(QFile::exists(hold)) << hold.toStdString();

    first.step("the first program stands still; its hold file goes and a second program logs in to the year");
    first.pause_program(true);
    ASSERT_TRUE(QFile::remove(hold));
    session::Options second_options;
    second_options.beside = &first;
    Session second(second_options);
    const Window other = session::log_in(second, spec.set_name);
    first.pause_program(false);

    first.step("审核凭证 in the first program: a box in front naming the cause, no voucher window");
    first.x_command({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                     QString::number(main.id)});
    first.expect_front(first.window(main));
    first.click(first.window(main), QStringLiteral("审核凭证按钮"));
    const Window box = first.wait_modal();
    first.expect_front(box);
    first.expect_painted(box);
    QString said;
    for (const session::Control& c : box.controls) said += c.text;
    EXPECT_TRUE(said.contains(QStringLiteral("凭证窗口没有打开"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("使用标记")) && said.contains(QStringLiteral("正在另一个程序中使用")))
        << said.toStdString();
    first.screenshot("refused");
    first.answer_box(QStringLiteral("确定"));
    first.expect_front(first.window(main));
    EXPECT_FALSE(first.find_window(QStringLiteral("凭证窗口"))) << "a voucher window opened";
    second.window(other);
}

}  // namespace
