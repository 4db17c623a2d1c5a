// Password hashes and the remembered-login token.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/passwords.h"

namespace {

using shell::hash_password;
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

    // The key is readable by its owner alone; another machine's key (a new one) refuses the token.
    const QString key = shell::machine_key_path();
    EXPECT_TRUE(key.startsWith(home_.path()));
    EXPECT_EQ(QFile::permissions(key) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    ASSERT_TRUE(QFile::remove(key));
    EXPECT_FALSE(login_token_matches(token, "abc", "张三", hash));
}

TEST_F(UsersLoginToken, AKeyOthersCanReadIsNotTrusted) {
    const QString hash = hash_password("pw");
    const QString token = login_token("abc", "u", hash);
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(shell::machine_key_path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    EXPECT_FALSE(login_token_matches(token, "abc", "u", hash));
    EXPECT_TRUE(login_token("abc", "u", hash).isEmpty());

    // The owner's group counts as others: a key its group may read or write is not trusted either.
    const QByteArray key = QFile::encodeName(shell::machine_key_path());
    for (const mode_t mode : {0640, 0660, 0620}) {
        ASSERT_EQ(::chmod(key.constData(), 0600), 0);
        ASSERT_TRUE(login_token_matches(token, "abc", "u", hash));
        ASSERT_EQ(::chmod(key.constData(), mode), 0);
        EXPECT_FALSE(login_token_matches(token, "abc", "u", hash)) << std::oct << mode;
    }
}

}  // namespace
