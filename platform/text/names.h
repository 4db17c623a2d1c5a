#pragma once
// Checks on names and texts that people type (account, summary, user and set
// names, search texts) before they reach a statement or a path. A control
// character (NUL, tab, line feed, DEL and the like) has no place in a name:
// SQLite and C strings end a text at a NUL, so a stored name would differ
// from the typed one, and no list can show such a name. Typed texts are
// refused with the message, never cleaned silently.
#include <QString>
#include <QStringView>

namespace platform::text {

// Whether the text holds a control character (Unicode class Cc).
bool has_control_characters(QStringView text);
inline const QString kControlCharactersRefusal =
    QStringLiteral("输入的文字中不能含有换行、制表符等控制字符，请重新输入！");

// Whether `name` followed by `extra_bytes` more bytes fits in one folder or
// file name of the file system (NAME_MAX bytes in the file-name encoding).
bool fits_file_name(const QString& name, int extra_bytes = 0);

}  // namespace platform::text
