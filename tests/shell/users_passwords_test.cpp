// Password hashes and the remembered-login token.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "shell/passwords.h"
#include "support/bounded_child.h"
#include "support/power_cut.h"

namespace {

using shell::check_login_token;
using shell::hash_password;
using shell::LoginTokenCheck;
using shell::login_token;
using shell::login_token_matches;
using shell::password_matches;

TEST(UsersPasswords, HashesMatchOnlyTheTextAsTyped) {
    struct Case {
        const char* stored;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"Secret", "Secret", true},  {"Secret", "secret", false}, {"Secret", "Secret ", false},
        {" pw", "pw", false},        {"", "", true},              {"", " ", false},
        {"会计主管", "会计主管", true}, {"会计", "会计主管", false},
    };
    for (const Case& c : cases) {
        const QString stored = hash_password(QString::fromUtf8(c.stored));
        ASSERT_TRUE(stored.startsWith("$argon2id$")) << c.stored;
        EXPECT_FALSE(stored.contains(QString::fromUtf8(c.stored)) && *c.stored) << c.stored;
        EXPECT_EQ(password_matches(QString::fromUtf8(c.typed), stored), c.match) << c.stored << " / " << c.typed;
    }
    // Two hashes of one password differ (salted); a plain stored text matches nothing.
    EXPECT_NE(hash_password("pw"), hash_password("pw"));
    EXPECT_FALSE(password_matches("pw", "pw"));
    EXPECT_FALSE(password_matches("", ""));
}

class UsersLoginToken : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", old_); }
    QTemporaryDir home_;
    QByteArray old_;
};

TEST_F(UsersLoginToken, RemembersOneLoginOnThisMachine) {
    const QString hash = hash_password("pw");
    const QString token = login_token("abc", "张三", hash);
    ASSERT_TRUE(token.startsWith(shell::kLoginTokenPrefix));
    EXPECT_TRUE(login_token_matches(token, "abc", "张三", hash));
    EXPECT_FALSE(login_token_matches(token, "abcd", "张三", hash));
    EXPECT_FALSE(login_token_matches(token, "abc", "李四", hash));
    // Splitting the same characters differently between the parts is another login.
    EXPECT_FALSE(login_token_matches(login_token("ab", "c张三", hash), "abc", "张三", hash));
    // A changed password (a new hash) invalidates it.
    EXPECT_FALSE(login_token_matches(token, "abc", "张三", hash_password("pw")));
    EXPECT_FALSE(login_token_matches("pw", "abc", "张三", hash));
    EXPECT_FALSE(login_token_matches(shell::kLoginTokenPrefix + "AAAA", "abc", "张三", hash));

    // A token made before tokens named their key (the MAC alone) still
    // logs in; when it does not match, its key cannot be told.
    const QByteArray named = QByteArray::fromBase64(token.mid(shell::kLoginTokenPrefix.size()).toLatin1());
    ASSERT_EQ(named.size(), 48);
    const QString unnamed = shell::kLoginTokenPrefix + QString::fromLatin1(named.mid(16).toBase64());
    EXPECT_EQ(check_login_token(unnamed, "abc", "张三", hash), LoginTokenCheck::matches);
    EXPECT_EQ(check_login_token(unnamed, "abc", "李四", hash), LoginTokenCheck::other_login);
    // Another login under the same key is another login's token.
    EXPECT_EQ(check_login_token(token, "abc", "李四", hash), LoginTokenCheck::other_login);
    EXPECT_EQ(check_login_token(token, "abc", "张三", hash_password("pw")), LoginTokenCheck::other_login);
    EXPECT_EQ(check_login_token("", "abc", "张三", hash), LoginTokenCheck::other_login);

    // The key is readable by its owner alone; another machine's key (a new one) refuses the token, and says so.
    const QString key = shell::machine_key_path();
    EXPECT_TRUE(key.startsWith(home_.path()));
    EXPECT_EQ(QFile::permissions(key) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    ASSERT_TRUE(QFile::remove(key));
    EXPECT_FALSE(login_token_matches(token, "abc", "张三", hash));
    EXPECT_EQ(check_login_token(token, "abc", "张三", hash), LoginTokenCheck::other_key);
    EXPECT_EQ(check_login_token(token, "abc", "李四", hash), LoginTokenCheck::other_key);
    EXPECT_EQ(check_login_token(unnamed, "abc", "张三", hash), LoginTokenCheck::other_login);
}

// A key that cannot be used (damaged, or one others may read or write) is
// replaced by a new one, flushed: the old key's remembered logins are void,
// and the next 记住密码 stores a token the following login takes, after a
// power cut too. An empty folder at the key's name is removed; one holding
// anything is not the program's, stays, and nothing is remembered. A FIFO
// there is never waited on: each row's login first runs in a child that must
// end in time, so a wait fails the row instead of hanging the run.
TEST_F(UsersLoginToken, AKeyThatCannotBeUsedIsReplaced) {
    namespace fs = std::filesystem;
    const QString hash = hash_password("pw");
    const fs::path key = QFile::encodeName(shell::machine_key_path()).toStdString();
    const auto write = [](const fs::path& path, const std::string& bytes, mode_t mode) {
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), mode);
    };
    struct Case {
        const char* label;
        std::function<void()> damage;  // on a usable key
        bool remembered;
    };
    const Case cases[] = {
        {"none yet", [&] { fs::remove(key); }, true},
        {"5 bytes", [&] { write(key, "short", 0600); }, true},
        {"empty", [&] { write(key, "", 0600); }, true},
        {"empty folder", [&] { fs::remove(key); fs::create_directory(key); }, true},
        {"link", [&] { fs::remove(key); fs::create_symlink(key.parent_path() / "elsewhere", key); }, true},
        {"FIFO", [&] { fs::remove(key); ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }, true},
        {"others may read", [&] { ::chmod(key.c_str(), 0604); }, true},
        {"its group may read", [&] { ::chmod(key.c_str(), 0640); }, true},
        {"its group may write", [&] { ::chmod(key.c_str(), 0620); }, true},
        {"folder with a file", [&] { fs::remove(key); write(key.parent_path() / "elsewhere", "别人的", 0600);
                                     fs::create_directory(key); fs::rename(key.parent_path() / "elsewhere", key / "f"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString old_token;
        const auto damaged = [&] {
            fs::remove_all(key);
            old_token = login_token("abc", "u", hash);
            ASSERT_TRUE(login_token_matches(old_token, "abc", "u", hash));
            c.damage();
        };
        ASSERT_NO_FATAL_FAILURE(damaged());
        const boundedchild::Outcome ended = boundedchild::run(
            [&] { return login_token("abc", "u", hash).isEmpty() == !c.remembered ? 0 : 1; }, 256 << 20,
            std::chrono::seconds(20));
        ASSERT_TRUE(ended.ok()) << ended.what();
        ASSERT_NO_FATAL_FAILURE(damaged());
        {
            // Remembered now, the power cut right after: the new key is on the disk as made.
            testsupport::PowerCut power(key.parent_path());
            const QString token = login_token("abc", "u", hash);
            EXPECT_EQ(token.isEmpty(), !c.remembered);
            std::string made;
            if (c.remembered) {
                std::ifstream in(key, std::ios::binary);
                made.assign(std::istreambuf_iterator<char>(in), {});
                EXPECT_EQ(made.size(), 32u);
            }
            ASSERT_TRUE(power.cut());
            if (!c.remembered) {
                EXPECT_TRUE(fs::is_directory(key));
                EXPECT_TRUE(fs::exists(key / "f"));
                EXPECT_EQ(check_login_token(old_token, "abc", "u", hash), LoginTokenCheck::other_key);
                continue;
            }
            std::ifstream in(key, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), made);
            struct stat st {};
            ASSERT_EQ(::lstat(key.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_TRUE(login_token_matches(token, "abc", "u", hash));
            // No temporary file beside it.
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(key.parent_path())) names.push_back(e.path().filename());
            EXPECT_EQ(names, std::vector<std::string>{"login.key"});
        }
        // The old key's token is told from a wrong one.
        EXPECT_EQ(check_login_token(old_token, "abc", "u", hash), LoginTokenCheck::other_key);
    }
}

}  // namespace
