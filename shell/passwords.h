#pragma once
// User passwords and the remembered login.
//
// A password (用户.密码) is stored as platform::db::hash_password makes it
// (platform/db/password_hash.h): a salted Argon2id hash, never in the clear.
//
// The remembered login (settings section 其他, key 密码) is a token, not the
// password: a keyed MAC over the account-set name, the user name and that
// user's stored hash, under a key that lives only on this machine (a file of
// 32 random bytes, readable by its owner alone, in the user's data folder,
// never in the run folder that may be copied elsewhere), and before it an
// identifier of that key (a keyed hash of a fixed text under it), so that a
// token the key no longer takes tells whether the key changed. So the token
//   - logs in only that user of that account set, and only on this machine;
//   - stops working as soon as the user's password changes (a new hash);
//   - reveals nothing of the password: the settings file may be read by
//     anyone who can read the run folder.
#include <QString>

#include "platform/db/password_hash.h"

namespace shell {

using platform::db::hash_password;
using platform::db::password_matches;

// Marks remembered-login tokens in the settings file.
inline const QString kLoginTokenPrefix = QStringLiteral("token1$");

// %1: the machine key's file. Told after a login whose 记住密码 could not
// be kept.
inline const QString kLoginNotRememberedMessage = QStringLiteral(
    "这次没有记住密码：记住密码要用的本机密钥文件 %1 无法读出或写入（例如那里有一个别的文件夹）。"
    "登录不受影响，下次请输入密码；把那里的东西移走或让它所在的文件夹可以写入后，再勾选“记住密码”登录即可。");

// Told when a remembered login is tried and the machine key that remembered
// it is gone (damaged and replaced, or the settings come from another
// machine), or no key can be read: the remembered password is no mistake of
// the person's, and typing it once remembers it anew.
inline const QString kRememberedPasswordVoidMessage = QStringLiteral(
    "记住的密码已不能再用：本机用来记住密码的密钥已损坏或已更换。请输入一次密码；勾选“记住密码”登录后，又会记住。");

// The token remembering a login; empty when the machine key is unavailable.
// A key that cannot be used is replaced by a new one first (see
// machine_key_path).
QString login_token(const QString& set_name, const QString& user, const QString& stored_hash);

enum class LoginTokenCheck {
    matches,      // it remembers exactly this login and is still valid
    other_login,  // another set's, user's or password's, or no token
    other_key,    // made under a key this machine no longer has, or no key can be had
};
// How a token stands against a login. A token made before tokens named
// their key, when it does not match, counts as another login's: its key
// cannot be told.
LoginTokenCheck check_login_token(const QString& token, const QString& set_name, const QString& user,
                                  const QString& stored_hash);
// Whether a token remembers exactly this login and is still valid.
bool login_token_matches(const QString& token, const QString& set_name, const QString& user,
                         const QString& stored_hash);

// Where the machine key lives: <user data folder>/varnel/login.key
// (XDG_DATA_HOME, normally ~/.local/share). A key there that cannot be used
// (of the wrong size, empty, a link, not its owner's alone) is replaced,
// flushed, by a new one, which voids the logins the old one remembered; an
// empty folder there is removed; a folder holding anything is not the
// program's and stays, and no login is remembered.
QString machine_key_path();

}  // namespace shell
