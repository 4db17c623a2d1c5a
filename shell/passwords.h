#pragma once
// User passwords and the remembered login.
//
// A password (用户.密码) is stored as a salted Argon2id hash in libsodium's
// string form ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"), never in the clear.
// What a user typed is hashed as its UTF-8 bytes exactly as typed: nothing is
// trimmed and letter case counts, so only the same text matches.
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

namespace shell {

// The stored form of a typed password; empty when hashing failed (out of memory).
QString hash_password(const QString& typed);
// Whether the typed text is the password of a stored hash. A stored value
// that is not a hash of this program matches nothing.
bool password_matches(const QString& typed, const QString& stored_hash);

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
