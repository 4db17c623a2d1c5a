#pragma once
// Stored passwords: a salted Argon2id hash in libsodium's string form
// ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"), never the password itself.
// What a person typed is hashed as its UTF-8 bytes exactly as typed: nothing
// is trimmed and letter case counts, so only the same text matches.
// Used for the users of an account set and for protected table files.
#include <QString>

namespace platform::db {

// The stored form of a typed password; empty when hashing failed (out of memory).
QString hash_password(const QString& typed);
// Whether the typed text is the password of a stored hash. A stored value
// that is not an Argon2id hash matches nothing.
bool password_matches(const QString& typed, const QString& stored_hash);

}  // namespace platform::db
