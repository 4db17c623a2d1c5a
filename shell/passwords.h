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
// never in the run folder that may be copied elsewhere). So the token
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

// The token remembering a login; empty when the machine key is unavailable.
QString login_token(const QString& set_name, const QString& user, const QString& stored_hash);
// Whether a token remembers exactly this login and is still valid.
bool login_token_matches(const QString& token, const QString& set_name, const QString& user,
                         const QString& stored_hash);

// Where the machine key lives: <user data folder>/varnel/login.key
// (XDG_DATA_HOME, normally ~/.local/share).
QString machine_key_path();

}  // namespace shell
