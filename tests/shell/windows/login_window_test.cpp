// 登陆: years and users, the password test, the login context it fills, the
// remembered login and the set not yet enabled.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QUrl>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <QDir>
#include <QFileInfo>

#include "platform/ui/script.h"
#include "shell/globals.h"
#include "platform/paths.h"
#include "shell/windows/login_window.h"
#include "shell/windows/new_set_window.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "../sets_test_support.h"
#include "support/child_guard.h"
#include "support/other_user.h"
#include "support/test_env.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ui::Script;
using shell::登陆;

platform::text::OleDate day(int y, int m, int d) {
    platform::text::OleDate out = 0;
    platform::text::ole_from_ymd(y, m, d, out);
    return out;
}

class LoginWindow : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        old_home_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", key_home_.path().toUtf8());
        folder_ = setstest::make_set("abc", 2015, "主管", "Pw 1");
        setstest::execute_on(folder_, "insert into 用户(用户名,密码,权限) values('会计',?,0)",
                             {shell::hash_password("u2")});
        g_chosen_set_name = "abc";
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", old_home_); }

    static void choose_user(登陆& w, int index) {
        w.用户名选择->setCurrentIndex(index);
        w.user_changed();
    }
    // The supervisor logs in with 记住密码 ticked; whether it went through.
    static bool log_in_remembering() {
        登陆 w(shell::year_folders());
        w.密码框->setText("Pw 1");
        w.选择框1->setChecked(true);
        w.login_clicked();
        return g_logged_in == 1;
    }

    QTemporaryDir key_home_;
    QByteArray old_home_;
    QString folder_;
};

TEST_F(LoginWindow, AWrongPasswordKeepsTheUserOutAndARightOneFillsTheContext) {
    setstest::execute_on(folder_, "update 基本信息 set 存货出库计价='  '");
    Script ui;
    登陆 w(shell::year_folders());
    ASSERT_TRUE(w.ready());
    EXPECT_EQ(w.用户名选择->count(), 2);
    EXPECT_EQ(w.用户名选择->itemText(0), "主管");
    EXPECT_EQ(g_login_user_name, "主管");
    EXPECT_FALSE(w.选择框1->isChecked());
    // The year's values are read before any password.
    EXPECT_EQ(g_set_folder, "abc(2015)");
    EXPECT_EQ(g_set_folder_copy, "abc(2015)");
    EXPECT_EQ(g_company_name, "abc公司");
    EXPECT_EQ(g_current_period, day(2015, 3, 1));
    EXPECT_EQ(g_accounting_system_name, "新会计准则2007年1月1日实施");
    EXPECT_EQ(g_quantity_decimals, 3);

    for (const QString wrong : {"pw 1", "Pw 1 ", "Pw1", ""}) {
        w.密码框->setText(wrong);
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 0);
        EXPECT_EQ(g_operator_name, "主管");
        EXPECT_EQ(g_user_role, 1);
        EXPECT_TRUE(w.密码框->text().isEmpty());
    }
    ASSERT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(ui.boxes()[0].text, "密码不正确！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");

    w.密码框->setText("Pw 1");
    w.login_clicked();
    EXPECT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(g_logged_in, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.数据库连接1.is_open());
    EXPECT_EQ(g_start_date, day(2015, 3, 1));
    EXPECT_EQ(g_start_year_first_day, day(2015, 1, 1));
    EXPECT_EQ(g_day_before_start, day(2015, 2, 28));
    EXPECT_EQ(g_costing_method, "移动加权");
    EXPECT_EQ(g_accounts_confirmed, 0);
    EXPECT_EQ(g_set_year, 2015);
    EXPECT_EQ(g_set_base_name, "abc");
    EXPECT_EQ(g_first_chain_year, 2015);
    EXPECT_EQ(shell::read_setting("其他", "密码", "none"), "");
}

TEST_F(LoginWindow, NoUserChosenIsRefused) {
    Script ui;
    登陆 w(shell::year_folders());
    g_login_user_name = "选择用户";
    w.login_clicked();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请选择用户！");
    EXPECT_TRUE(g_operator_name.isEmpty());
}

TEST_F(LoginWindow, YearsOfTheSetAndTheChainOfYears) {
    setstest::copy_year(folder_, "abc", 2013);
    setstest::copy_year(folder_, "abc", 2014);
    setstest::copy_year(folder_, "abcd", 2016);
    setstest::copy_year(folder_, "abc", 2016);
    Script ui;
    登陆 w(shell::year_folders());
    ASSERT_EQ(w.年度组合框->count(), 4);
    EXPECT_EQ(w.年度组合框->itemText(0), "2013");
    EXPECT_EQ(w.年度组合框->currentText(), "2016");
    EXPECT_EQ(g_company_name, "abc公司2016");

    w.年度组合框->setCurrentIndex(2);  // 2015
    w.year_changed();
    EXPECT_EQ(g_set_folder, "abc(2015)");
    EXPECT_EQ(g_company_name, "abc公司");
    EXPECT_EQ(w.用户名选择->count(), 2);
    w.密码框->setText("Pw 1");
    w.login_clicked();
    EXPECT_EQ(g_logged_in, 1);
    EXPECT_EQ(g_set_year, 2015);
    EXPECT_EQ(g_first_chain_year, 2013);

    // A gap ends the chain.
    ASSERT_TRUE(QDir(shell::data_folder_path() + "abc(2014)").removeRecursively());
    登陆 again(shell::year_folders());
    again.年度组合框->setCurrentIndex(again.年度组合框->findText("2015"));
    again.year_changed();
    again.密码框->setText("Pw 1");
    again.login_clicked();
    EXPECT_EQ(g_first_chain_year, 2015);
}

TEST_F(LoginWindow, ARememberedLoginIsATokenForThatSetAndUserOnly) {
    Script ui;
    ASSERT_TRUE(log_in_remembering());
    const QString stored = shell::read_setting("其他", "密码");
    EXPECT_TRUE(stored.startsWith(shell::kLoginTokenPrefix));
    EXPECT_FALSE(stored.contains("Pw 1"));

    {
        登陆 w(shell::year_folders());
        EXPECT_TRUE(w.选择框1->isChecked());
        EXPECT_EQ(w.密码框->text(), "********");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
    }
    {
        // Another user of the same set: the remembered login is not theirs.
        登陆 w(shell::year_folders());
        choose_user(w, 1);
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 0);
        EXPECT_EQ(ui.boxes().back().text, "密码不正确！");
    }
    {
        // Typing replaces the placeholder: the typed text is tested.
        登陆 w(shell::year_folders());
        choose_user(w, 1);
        w.密码框->selectAll();
        QTest::keyClicks(w.密码框, "u2");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
        // Ticked: the token now remembers this user.
        EXPECT_NE(shell::read_setting("其他", "密码"), stored);
    }
    {
        // A changed password ends what was remembered.
        登陆 w(shell::year_folders());
        choose_user(w, 1);
        shell::change_password(w.数据库连接1, "会计", "u3");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 0);
        // Unticked, a right password clears what was remembered.
        w.密码框->setText("u3");
        w.选择框1->setChecked(false);
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
        EXPECT_EQ(shell::read_setting("其他", "密码", "none"), "");
    }
}

// A damaged machine key is replaced: 记住密码 then remembers, and the next
// login takes the token. A folder holding anything at the key's name stays;
// the login goes ahead, told in front that nothing was remembered.
TEST_F(LoginWindow, RememberingWorksPastADamagedKeyOrSaysWhyNot) {
    const QString key = shell::machine_key_path();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(key).absolutePath()));
    struct Case {
        const char* label;
        std::function<void()> damage;
        bool remembered;
    };
    const Case cases[] = {
        {"5 bytes", [&] { QFile f(key); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("short"); }, true},
        {"folder with a file", [&] { ASSERT_TRUE(QDir().mkpath(key + "/别人的")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(key).removeRecursively();
        QFile::remove(key);
        shell::write_setting("其他", "密码", "");
        c.damage();
        Script ui;
        EXPECT_TRUE(log_in_remembering());
        const QString stored = shell::read_setting("其他", "密码");
        EXPECT_EQ(stored.startsWith(shell::kLoginTokenPrefix), c.remembered);
        if (!c.remembered) {
            ASSERT_EQ(ui.boxes().size(), 1u);
            EXPECT_EQ(ui.boxes()[0].text, shell::kLoginNotRememberedMessage.arg(key));
            EXPECT_TRUE(QFileInfo::exists(key + "/别人的"));
            continue;
        }
        EXPECT_TRUE(ui.boxes().empty());
        登陆 w(shell::year_folders());
        EXPECT_TRUE(w.选择框1->isChecked());
        g_logged_in = 0;
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
    }
}

// A remembered login whose machine key was damaged since (and replaced, or
// cannot be had) is no wrong password: the box says the remembered password
// can no longer be used and is to be typed once. Typed, it logs in and is
// remembered anew where a key can be kept, and the next remembered login
// goes through. A password typed wrong is still "密码不正确！".
TEST_F(LoginWindow, ARememberedLoginPastADamagedKeyAsksForThePasswordOnce) {
    const QString key = shell::machine_key_path();
    const auto write_key = [&](const QByteArray& bytes) {
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    };
    struct Case {
        const char* label;
        std::function<void()> damage;
        bool remembered_anew;
    };
    const Case cases[] = {
        {"5 bytes", [&] { write_key("short"); }, true},
        {"empty", [&] { write_key(""); }, true},
        {"empty folder", [&] { ASSERT_TRUE(QDir().mkpath(key)); }, true},
        {"folder with a file", [&] { ASSERT_TRUE(QDir().mkpath(key + "/别人的")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(key).removeRecursively();
        QFile::remove(key);
        shell::write_setting("其他", "密码", "");
        {
            Script quiet;
            ASSERT_TRUE(log_in_remembering());
        }
        const QString remembered = shell::read_setting("其他", "密码");
        ASSERT_TRUE(remembered.startsWith(shell::kLoginTokenPrefix));
        ASSERT_TRUE(QFile::remove(key));
        c.damage();

        Script ui;
        g_logged_in = 0;
        登陆 w(shell::year_folders());
        ASSERT_TRUE(w.选择框1->isChecked());
        ASSERT_EQ(w.密码框->text(), "********");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 0);
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].text, shell::kRememberedPasswordVoidMessage);
        EXPECT_TRUE(w.密码框->text().isEmpty());
        EXPECT_EQ(shell::read_setting("其他", "密码"), remembered);

        // Typed wrong, it is a wrong password.
        QTest::keyClicks(w.密码框, "pw 1");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 0);
        ASSERT_EQ(ui.boxes().size(), 2u);
        EXPECT_EQ(ui.boxes()[1].text, "密码不正确！");

        QTest::keyClicks(w.密码框, "Pw 1");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
        const QString stored = shell::read_setting("其他", "密码");
        if (!c.remembered_anew) {
            EXPECT_EQ(stored, "");
            ASSERT_EQ(ui.boxes().size(), 3u);
            EXPECT_EQ(ui.boxes()[2].text, shell::kLoginNotRememberedMessage.arg(key));
            continue;
        }
        EXPECT_EQ(ui.boxes().size(), 2u);
        EXPECT_TRUE(stored.startsWith(shell::kLoginTokenPrefix));
        EXPECT_NE(stored, remembered);
        g_logged_in = 0;
        登陆 again(shell::year_folders());
        EXPECT_TRUE(again.选择框1->isChecked());
        again.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
        EXPECT_EQ(ui.boxes().size(), 2u);
    }
}

TEST_F(LoginWindow, APasswordRememberedInTheClearIsNeitherUsedNorKept) {
    // A settings file carried over from an installation that kept the password itself.
    shell::write_setting("其他", "密码", "Pw 1");
    Script ui;
    登陆 w(shell::year_folders());
    EXPECT_FALSE(w.选择框1->isChecked());
    EXPECT_TRUE(w.密码框->text().isEmpty());
    EXPECT_EQ(shell::read_setting("其他", "密码", "none"), "");
    w.login_clicked();
    EXPECT_EQ(g_logged_in, 0);
}

TEST_F(LoginWindow, ASetNotYetEnabledOpensTheOpeningBalancesAfterTheLoginWindowCloses) {
    int opened = 0;
    shell::set_window_opener("账务初始化窗口", [&](QWidget*) {
        ++opened;
        EXPECT_EQ(g_logged_in, 1);
    });
    Script ui;
    {
        登陆 w(shell::year_folders());
        w.密码框->setText("Pw 1");
        w.login_clicked();
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(w.isVisible());
    }
    setstest::execute_on(folder_, "update 基本信息 set 是否启用=1");
    {
        登陆 w(shell::year_folders());
        w.密码框->setText("Pw 1");
        w.login_clicked();
        EXPECT_EQ(g_logged_in, 1);
        EXPECT_EQ(opened, 1);
    }
    shell::set_window_opener("账务初始化窗口", nullptr);
}

TEST_F(LoginWindow, AYearWithoutItsDatabaseEndsTheProgram) {
    ASSERT_TRUE(QDir().mkpath(shell::data_folder_path() + "abc(2016)"));
    Script ui;
    登陆 w(shell::year_folders());
    EXPECT_FALSE(w.ready());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请确认所选套帐文件夹里有文件名为vnzb的文件！");
    EXPECT_EQ(ui.boxes()[0].caption, "提示信息");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::error);
    EXPECT_EQ(ui.end_requests().size(), 1u);
}

// A year of another OS user that this user may not open (a data folder
// shared by OS users, the year made under a umask that let no one else in)
// is said to be so, naming the folder or the database and its owner, not
// taken for a folder without its database. Root opens every file, so this
// user is a child of another uid.
TEST_F(LoginWindow, AYearThisUserMayNotOpenIsNamedWithItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "a second OS user needs children that change their user, which only root may make";
    constexpr uid_t kOwner = 65534;         // nobody
    constexpr uid_t kNamelessOwner = 65532;  // no name on this system
    constexpr uid_t kThisUser = 65533;
    // This user reaches the run folder, reads its settings and lists the years.
    ASSERT_TRUE(testsupport::let_others_through(run_dir_.path()));
    for (const QString& dir : {QString(), QStringLiteral("Kvdata"), QStringLiteral("Kvdata/sys"), QStringLiteral("Kvdata/data")})
        ASSERT_EQ(::chmod(QFile::encodeName(run_dir_.path() + dir).constData(), 0777), 0);
    for (const QString& file : QDir(run_dir_.path() + "Kvdata/sys").entryList(QDir::Files))
        ASSERT_EQ(::chmod(QFile::encodeName(run_dir_.path() + "Kvdata/sys/" + file).constData(), 0644), 0);
    const QString folder = QDir::cleanPath(shell::set_folder_path(folder_));
    const QString database = QDir::cleanPath(shell::year_database_path(folder_));
    const auto give = [](const QString& path, uid_t owner, mode_t mode) {
        const QByteArray name = QFile::encodeName(path);
        return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
    };
    const struct {
        const char* label;
        uid_t owner;
        mode_t folder_mode, database_mode;
        QString words;  // "" where the year opens
    } cases[] = {
        {"the folder shut", kOwner, 0700, 0666, shell::kYearNotPermittedMessage.arg(folder, "nobody")},
        {"the database shut", kNamelessOwner, 0777, 0600, shell::kYearNotPermittedMessage.arg(database, "65532")},
        {"both open", kOwner, 0777, 0666, ""},
    };
    testsupport::ChildGuard children;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(give(database, c.owner, c.database_mode));
        ASSERT_TRUE(give(folder, c.owner, c.folder_mode));
        const auto said = children.as_user(kThisUser, [] {
            Script ui;
            登陆 w(shell::year_folders());
            if (w.ready()) return std::string("ready");
            return ui.boxes().size() == 1 && ui.end_requests().size() == 1 ? ui.boxes()[0].text.toStdString()
                                                                           : std::string("?");
        });
        if (!said) GTEST_SKIP() << "the system does not let a child change its user";
        EXPECT_EQ(QString::fromStdString(*said), c.words.isEmpty() ? QStringLiteral("ready") : c.words);
    }
}

}  // namespace

// 帮助 of 登陆 and of 新建套账 open the help page of the run folder, and say so
// when it is missing instead of opening nothing without a word.
TEST_F(LoginWindow, TheHelpButtonsOpenTheHelpPageOrSayItIsMissing) {
    const QString page = platform::run_dir() + QStringLiteral("help/help.htm");
    QFile::remove(page);
    Script ui;
    登陆 login(shell::year_folders());
    shell::新建套账 new_set;
    for (QPushButton* help : {login.帮助, new_set.帮助}) help->click();
    ASSERT_EQ(ui.boxes().size(), 2u);
    for (const auto& box : ui.boxes()) EXPECT_EQ(box.text, "无法打开帮助页 help/help.htm。");
    EXPECT_TRUE(ui.documents().empty());

    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    f.close();
    for (QPushButton* help : {login.帮助, new_set.帮助}) help->click();
    EXPECT_EQ(ui.boxes().size(), 2u);
    ASSERT_EQ(ui.documents().size(), 2u);
    for (const QUrl& url : ui.documents()) EXPECT_EQ(url, QUrl::fromLocalFile(page));
}
