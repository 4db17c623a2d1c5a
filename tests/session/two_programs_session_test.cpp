// The program started twice on one set: the second copy's login to the year
// the first has open is refused on the screen, in words, and so is its
// deletion, before the question; so is its login while another OS user's
// program has the year, naming the hold file and that user; once the others
// have ended, the same login goes through. A login whose 记住密码 cannot be
// kept (a folder of someone else's where the machine key goes) says so in
// front and goes on; a remembered login past a damaged machine key says in
// front that the password is to be typed once. A first program whose hold
// was lost to the second (its hold file removed while it stood still) says
// so in front when 审核凭证 is clicked, and opens no empty voucher window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "session/generated_set.h"
#include "session/session.h"
#include "support/child_guard.h"

namespace {

using session::Session;
using session::Window;

// Generated books in the session's run folder, and the program started on
// them; the books' spec.
testsupport::BooksSpec start_on_generated_books(Session& s) {
    s.step("generated books in the run folder");
    const testsupport::BooksSpec spec = session::small_books();
    session::generate_in_run_folder(s, spec);
    s.step("the first program logs in");
    s.start();
    return spec;
}

TEST(TwoProgramsSession, TheSecondLoginToAnOpenYearIsRefusedOnTheScreen) {
    Session first(session::unstarted());
    const testsupport::BooksSpec spec = start_on_generated_books(first);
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
    const QString said = refused.texts();
    EXPECT_TRUE(said.contains(QStringLiteral("正在另一个程序中使用")) && said.contains(QStringLiteral("没有删除")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("删除后将不可恢复"))) << "the question came first";
    second.screenshot("deletion-refused");
    second.answer_box(QStringLiteral("确定"));
    second.expect_front(second.window(login));
    EXPECT_TRUE(QFile::exists(first.data_set()));

    second.step("the first program ends; a hold another OS user's program has is told, naming its file and owner");
    first.stop();
    // Another user's program (the user nobody) holding the year: its hold
    // file, locked by a child of this test; only root may give a file to
    // another user.
    if (geteuid() == 0) {
        const QFileInfo year(QFileInfo(first.data_set()).absolutePath());
        const QByteArray hold = QFile::encodeName(year.absolutePath() + "/." + year.fileName() + ".hold");
        testsupport::ChildGuard children;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t other = children.fork();
        if (other == 0) {
            const int fd = ::open(hold.constData(), O_RDWR | O_CREAT, 0644);
            const char state = fd >= 0 && ::fchown(fd, 65534, 65534) == 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (write(ready[1], &state, 1) != 1) _exit(2);
            for (;;) pause();
        }
        close(ready[1]);
        char state = 0;
        ASSERT_EQ(read(ready[0], &state, 1), 1);
        close(ready[0]);
        ASSERT_EQ(state, 'y');
        second.click(second.window(login), QStringLiteral("登陆"));
        const Window other_user = second.wait_modal();
        second.expect_front(other_user);
        const session::Control* words = nullptr;
        for (const session::Control& c : other_user.controls)
            if (c.text.contains(QStringLiteral("操作系统用户 nobody")) && c.text.contains(QFile::decodeName(hold)))
                words = &c;
        ASSERT_NE(words, nullptr) << "the box does not name the hold file and its owner";
        EXPECT_TRUE(other_user.rect.contains(words->rect)) << "the words do not fit the box";
        EXPECT_TRUE(QRect(0, 0, 1280, 900).contains(other_user.rect)) << "the box leaves Xvfb's screen";
        second.screenshot("other-user");
        second.answer_box(QStringLiteral("确定"));
        second.expect_front(second.window(login));
        children.end(other);
    }

    second.step("no other program has the year now; the same login goes through");
    second.click(second.window(login), QStringLiteral("登陆"));
    second.wait_window_gone(login);
    second.wait_front(QStringLiteral("Varnel V2015.12.02"));
}

TEST(TwoProgramsSession, ALoginThatCannotRememberThePasswordSaysSoInFront) {
    Session s(session::unstarted());
    s.step("generated books, and a folder holding a file where the machine key goes");
    const testsupport::BooksSpec spec = session::small_books();
    session::generate_in_run_folder(s, spec);
    const QString key = s.home() + "/.local/share/varnel/login.key";
    ASSERT_TRUE(QDir().mkpath(key));
    QFile other(key + "/别人的.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    s.start();

    s.step("the login with 记住密码 goes through after a box in front that says why nothing was remembered");
    const Window sets = s.wait_window(QStringLiteral("选择账套"));
    s.double_click_item(sets, QStringLiteral("套账列表框"), spec.set_name);
    const Window login = s.wait_window(QStringLiteral("登陆"));
    s.click(login, QStringLiteral("用户名选择"));
    s.click_item(login, QStringLiteral("用户名选择"), testsupport::kBooksPreparer);
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("选择框1"));
    s.click(login, QStringLiteral("登陆"));
    const Window box = s.wait_modal();
    s.expect_front(box);
    const QString said = box.texts();
    EXPECT_TRUE(said.contains(QStringLiteral("这次没有记住密码")) && said.contains(QStringLiteral("登录不受影响")))
        << said.toStdString();
    s.screenshot("not-remembered");
    s.answer_box(QStringLiteral("确定"));
    s.wait_window_gone(login);
    s.wait_front(QStringLiteral("Varnel V2015.12.02"));
    EXPECT_TRUE(QFile::exists(key + "/别人的.txt"));
}

// A remembered login whose machine key was damaged since (5 bytes) says in
// front that the remembered password is to be typed once, in words that fit
// the box; typed, it logs in and is remembered anew, and the next start logs
// in with the remembered password.
TEST(TwoProgramsSession, ARememberedLoginPastADamagedKeyAsksForThePasswordInFront) {
    Session s(session::unstarted());
    s.step("generated books; the login remembers the password");
    const testsupport::BooksSpec spec = session::small_books();
    session::generate_in_run_folder(s, spec);
    s.start();
    const auto choose = [&] {
        const Window sets = s.wait_window(QStringLiteral("选择账套"));
        s.double_click_item(sets, QStringLiteral("套账列表框"), spec.set_name);
        const Window login = s.wait_window(QStringLiteral("登陆"));
        s.click(login, QStringLiteral("用户名选择"));
        s.click_item(login, QStringLiteral("用户名选择"), testsupport::kBooksPreparer);
        return s.window(login);
    };
    Window login = choose();
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("选择框1"));
    s.click(login, QStringLiteral("登陆"));
    s.wait_window_gone(login);
    s.wait_front(QStringLiteral("Varnel V2015.12.02"));
    s.stop();

    s.step("the machine key damaged (5 bytes): the remembered login says in front to type the password once");
    const QString key = s.home() + "/.local/share/varnel/login.key";
    {
        QFile damaged(key);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("short");
    }
    s.start();
    login = choose();
    s.click(login, QStringLiteral("登陆"));
    const Window box = s.wait_modal();
    s.expect_front(box);
    s.expect_painted(box);
    const session::Control* words = nullptr;
    for (const session::Control& c : box.controls)
        if (c.text.contains(QStringLiteral("记住的密码已不能再用")) && c.text.contains(QStringLiteral("请输入一次密码")))
            words = &c;
    ASSERT_NE(words, nullptr) << box.texts().toStdString();
    EXPECT_TRUE(box.rect.contains(words->rect)) << "the words do not fit the box";
    EXPECT_TRUE(QRect(0, 0, 1280, 900).contains(box.rect)) << "the box leaves Xvfb's screen";
    EXPECT_FALSE(box.texts().contains(QStringLiteral("密码不正确")));
    s.screenshot("remembered-password-void");
    s.answer_box(QStringLiteral("确定"));
    s.expect_front(s.window(login));

    s.step("the password typed once logs in and is remembered anew");
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("登陆"));
    s.wait_window_gone(login);
    s.wait_front(QStringLiteral("Varnel V2015.12.02"));
    s.stop();
    s.start();
    login = choose();
    s.click(login, QStringLiteral("登陆"));
    s.wait_window_gone(login);
    s.wait_front(QStringLiteral("Varnel V2015.12.02"));
}

TEST(TwoProgramsSession, AuditAfterTheHoldWasLostSaysWhyInFront) {
    Session first(session::unstarted());
    const testsupport::BooksSpec spec = start_on_generated_books(first);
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
    const QString said = box.texts();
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
