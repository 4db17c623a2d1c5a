#include "shell/passwords.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/zip/staging.h"

namespace shell {
namespace {

using MachineKey = std::array<unsigned char, crypto_auth_KEYBYTES>;

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads a key file that only its owner can touch; anything else (a link, a
// file others may read or write, a file of the wrong size) is not trusted.
bool read_key_file(const QByteArray& path, MachineKey& key) {
    // Never waiting on a FIFO that stands at the key's name.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(key.size()) &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    return ok;
}

// Writes a new random key under a temporary name and puts it in place, so
// the key file is whole or absent. Where no key stands, it is linked in, so
// a key made meanwhile by another run of the program is never replaced;
// with `replace`, it is renamed over what stands there (a key that cannot
// be used). The key's name is flushed in its folder.
bool create_key_file(const QByteArray& path, bool replace) {
    const QByteArray temp = path + ".new-" + QByteArray::number(::getpid());
    // What a killed run of this process id left: no living process writes it.
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    MachineKey key;
    crypto_auth_keygen(key.data());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    sodium_memzero(key.data(), key.size());
    ::close(fd);
    bool placed = false;
    if (written && replace)
        placed = ::rename(temp.constData(), path.constData()) == 0;
    else if (written)
        placed = ::link(temp.constData(), path.constData()) == 0 || errno == EEXIST;
    ::unlink(temp.constData());
    // The key's name on the disk before any login is signed with it.
    return placed && platform::zip::sync_entry(path.toStdString());
}

// The machine key, made where there is none. A key that cannot be used (of
// the wrong size, empty, not a plain file of its owner's alone) is replaced
// by a new one: the logins it remembered are void, and each is typed once
// more. A folder at the key's name is removed when empty; one holding
// anything is not the program's to remove, and nothing is remembered.
bool machine_key(MachineKey& key) {
    if (!sodium_ready()) return false;
    const QString file = machine_key_path();
    const QByteArray path = QFile::encodeName(file);
    if (read_key_file(path, key)) return true;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (!platform::zip::make_folders(folder.toStdString()) || ::chmod(folder.constData(), 0700) != 0) return false;
    struct stat st {};
    bool replace = false;
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (::rmdir(path.constData()) != 0) return false;
        } else {
            // A key that looks usable but could not be read this time (no
            // file handle left, an error of the disk) is kept.
            const bool looks_usable = S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
                                      st.st_size == static_cast<off_t>(key.size());
            if (looks_usable) return false;
            replace = true;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    return create_key_file(path, replace) && read_key_file(path, key);
}

using KeyId = std::array<unsigned char, crypto_generichash_BYTES_MIN>;
using LoginMac = std::array<unsigned char, crypto_auth_BYTES>;

// The MAC of a login: every part with its length first, so that no two
// different logins give the same message; and the key's identifier, a hash
// under the key of a text no login gives, which tells nothing of the key.
bool login_mac(const QString& set_name, const QString& user, const QString& stored_hash, LoginMac& mac,
               KeyId& key_id) {
    MachineKey key;
    if (!machine_key(key)) return false;
    static constexpr unsigned char kKeyIdText[] = "varnel login key";
    crypto_generichash(key_id.data(), key_id.size(), kKeyIdText, sizeof kKeyIdText - 1, key.data(), key.size());
    QByteArray message;
    for (const QString& part : {set_name, user, stored_hash}) {
        const QByteArray bytes = part.toUtf8();
        const quint32 n = static_cast<quint32>(bytes.size());
        for (int shift = 0; shift < 32; shift += 8) message.append(static_cast<char>((n >> shift) & 0xFF));
        message.append(bytes);
    }
    crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(message.constData()),
                static_cast<unsigned long long>(message.size()), key.data());
    sodium_memzero(key.data(), key.size());
    return true;
}

}  // namespace

QString login_token(const QString& set_name, const QString& user, const QString& stored_hash) {
    LoginMac mac{};
    KeyId key_id{};
    if (!login_mac(set_name, user, stored_hash, mac, key_id)) return {};
    QByteArray bytes(reinterpret_cast<const char*>(key_id.data()), key_id.size());
    bytes.append(reinterpret_cast<const char*>(mac.data()), mac.size());
    return kLoginTokenPrefix + QString::fromLatin1(bytes.toBase64());
}

LoginTokenCheck check_login_token(const QString& token, const QString& set_name, const QString& user,
                                  const QString& stored_hash) {
    if (!token.startsWith(kLoginTokenPrefix)) return LoginTokenCheck::other_login;
    const QByteArray given = QByteArray::fromBase64(token.mid(kLoginTokenPrefix.size()).toLatin1());
    LoginMac mac{};
    KeyId key_id{};
    // The key's identifier, then the MAC; or the MAC alone (a token made
    // before tokens named their key).
    const qsizetype named = static_cast<qsizetype>(key_id.size() + mac.size());
    if (given.size() != named && given.size() != static_cast<qsizetype>(mac.size()))
        return LoginTokenCheck::other_login;
    if (!login_mac(set_name, user, stored_hash, mac, key_id)) return LoginTokenCheck::other_key;
    const char* given_mac = given.constData();
    if (given.size() == named) {
        if (sodium_memcmp(given.constData(), key_id.data(), key_id.size()) != 0) return LoginTokenCheck::other_key;
        given_mac += key_id.size();
    }
    return sodium_memcmp(given_mac, mac.data(), mac.size()) == 0 ? LoginTokenCheck::matches
                                                                  : LoginTokenCheck::other_login;
}

bool login_token_matches(const QString& token, const QString& set_name, const QString& user,
                         const QString& stored_hash) {
    return check_login_token(token, set_name, user, stored_hash) == LoginTokenCheck::matches;
}

QString machine_key_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/varnel/login.key");
}

}  // namespace shell
