/*
 * Checks typed names in two ways: a scan for Unicode control characters, and a byte count of the
 * name in the file system's encoding.
 */
#include "platform/text/names.h"

#include <QFile>

#include <algorithm>
#include <climits>

namespace platform::text {

bool has_control_characters(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The length is counted in bytes of the local file-name encoding, not in characters.
bool fits_file_name(const QString& name, int extra_bytes) {
    return QFile::encodeName(name).size() + extra_bytes <= NAME_MAX;
}

}  // namespace platform::text
