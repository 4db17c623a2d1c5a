/*
 * Turns an errno value into Chinese UTF-8 words. A fixed table covers the common file and folder
 * errors, and any other number falls back to its decimal value followed by the C locale's strerror
 * text. system_words wraps the UTF-8 form as a QString. owner_words maps a user id to its login
 * name with the reentrant passwd lookup, and falls back to the number.
 */
#include "platform/text/system_words.h"

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <pwd.h>

#include <vector>

namespace platform::text {

namespace {

// Returns null for numbers without words of their own, which sends system_words_utf8 to its
// fallback; EMFILE and ENFILE share one text.
const char* own_words(int error) {
    switch (error) {
    case ENOENT: return "文件或文件夹不存在";
    case EACCES: return "没有权限";
    case EPERM: return "不允许这样操作";
    case EROFS: return "文件系统是只读的";
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "超出了磁盘配额";
    case EEXIST: return "已有同名的文件或文件夹";
    case ENOTDIR: return "路径中的某一部分不是文件夹";
    case EISDIR: return "这是一个文件夹";
    case ENOTEMPTY: return "文件夹不是空的";
    case ENAMETOOLONG: return "文件名太长";
    case ELOOP: return "路径中的符号链接太多或不能跟随";
    case EBUSY: return "文件或文件夹正在使用";
    case ETXTBSY: return "文件正在使用";
    case EXDEV: return "不能在不同的磁盘之间移动";
    case EIO: return "读写磁盘时出错";
    case ENOLCK: return "没有可用的锁";
    case EWOULDBLOCK: return "暂时不可用（可能已被另一个程序锁定）";
    case EINVAL: return "参数无效或文件系统不支持这种操作";
    case ENOSYS: return "系统不支持这种操作";
    case EOPNOTSUPP: return "文件系统不支持这种操作";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case ENOMEM: return "内存不足";
    case EFBIG: return "文件太大";
    case ESTALE: return "网络文件的句柄已失效";
    case ENXIO: return "设备不存在或没有读写的一方";
    case EINTR: return "操作被中断";
    default: return nullptr;
    }
}

}  // namespace

std::string system_words_utf8(int error) {
    if (const char* words = own_words(error)) return words;
    // The C locale's text is plain ASCII whatever the user's locale.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    // If newlocale failed, the locale is null and the text ends at the number: an unknown error 71
    // then reads "系统错误 71", and with the locale it gets "：" and the English text added.
    const char* english = c_locale ? strerror_l(error, c_locale) : nullptr;
    return std::string("系统错误 ") + std::to_string(error) + (english ? std::string("：") + english : std::string());
}

QString system_words(int error) { return QString::fromStdString(system_words_utf8(error)); }

// A failed lookup, no entry or an empty name gives the decimal id, so user 1000 without a passwd
// entry reads "1000". The name is decoded in the locale's encoding.
QString owner_words(unsigned owner) {
    passwd entry {};
    passwd* found = nullptr;
    // An entry that does not fit this buffer makes getpwuid_r fail (ERANGE), which also falls back
    // to the number.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid_t(owner), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(owner);
}

}  // namespace platform::text
