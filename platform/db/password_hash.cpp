/*
 * Hashes typed passwords with Argon2id at libsodium's interactive limits, and verifies typed
 * passwords against stored hash strings. Both paths need sodium_init to have succeeded; otherwise
 * hashing gives an empty string and matching gives false.
 */
#include "platform/db/password_hash.h"

#include <QByteArray>
#include <array>
#include <sodium.h>

namespace platform::db {
namespace {
bool sodium_ready() {
    // Initialised once, thread-safely; sodium_init returns 1 when already initialised, which still
    // counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

QString hash_password(const QString& typed) {
    if (!sodium_ready()) return {};
    const QByteArray bytes = typed.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(out.data(), bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    // The encoded string is ASCII and NUL-terminated, so Latin-1 keeps it intact.
    return QString::fromLatin1(out.data());
}

bool password_matches(const QString& typed, const QString& stored_hash) {
    if (!sodium_ready() || !stored_hash.startsWith(QStringLiteral("$argon2id$"))) return false;
    const QByteArray hash = stored_hash.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

}  // namespace platform::db
