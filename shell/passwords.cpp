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
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(key.size()) &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    return ok;
}

// Writes a new random key under a temporary name and links it into place, so
// the key file is whole or absent, and a key made meanwhile by another run of
// the program is never replaced.
bool create_key_file(const QByteArray& path) {
    const QByteArray temp = path + ".new-" + QByteArray::number(::getpid());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    MachineKey key;
    crypto_auth_keygen(key.data());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    sodium_memzero(key.data(), key.size());
    ::close(fd);
    const bool linked = written && (::link(temp.constData(), path.constData()) == 0 || errno == EEXIST);
    ::unlink(temp.constData());
    // The key's name on the disk before any login is signed with it.
    return linked && platform::zip::sync_entry(path.toStdString());
}

bool machine_key(MachineKey& key) {
    if (!sodium_ready()) return false;
    const QString file = machine_key_path();
    const QByteArray path = QFile::encodeName(file);
    if (read_key_file(path, key)) return true;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (!platform::zip::make_folders(folder.toStdString()) || ::chmod(folder.constData(), 0700) != 0) return false;
    return create_key_file(path) && read_key_file(path, key);
}

// The MAC of a login: every part with its length first, so that no two
// different logins give the same message.
bool login_mac(const QString& set_name, const QString& user, const QString& stored_hash,
               std::array<unsigned char, crypto_auth_BYTES>& mac) {
    MachineKey key;
    if (!machine_key(key)) return false;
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
    std::array<unsigned char, crypto_auth_BYTES> mac{};
    if (!login_mac(set_name, user, stored_hash, mac)) return {};
    return kLoginTokenPrefix +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac.data()), mac.size()).toBase64());
}

bool login_token_matches(const QString& token, const QString& set_name, const QString& user,
                         const QString& stored_hash) {
    if (!token.startsWith(kLoginTokenPrefix)) return false;
    const QByteArray given = QByteArray::fromBase64(token.mid(kLoginTokenPrefix.size()).toLatin1());
    std::array<unsigned char, crypto_auth_BYTES> mac{};
    if (given.size() != static_cast<qsizetype>(mac.size()) || !login_mac(set_name, user, stored_hash, mac))
        return false;
    return sodium_memcmp(given.constData(), mac.data(), mac.size()) == 0;
}

QString machine_key_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/varnel/login.key");
}

}  // namespace shell
