#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/paths.h"
#include "platform/text/gb18030.h"
#include "platform/text/numbers.h"
#include "platform/text/system_words.h"
#include "platform/zip/staging.h"

namespace shell {
namespace {

// One line of the file as read, kept verbatim so that unknown lines and the
// spelling of names survive a write; `name` is the matching form of a section
// or key name (trimmed, case-folded).
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString text;
    QString name;
    QString value;
};

QString match_name(QStringView name) { return name.trimmed().toString().toCaseFolded(); }

bool is_quote(QChar c) { return c == u'"' || c == u'\''; }
bool quoted(QStringView v) { return v.size() >= 2 && is_quote(v.front()) && v.back() == v.front(); }

Line parse_line(QString text) {
    Line line{Line::Other, std::move(text), {}, {}};
    const QStringView t = QStringView(line.text).trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = Line::Section;
        line.name = match_name(t.sliced(1, (close < 0 ? t.size() : close) - 1));
        return line;
    }
    const qsizetype equals = t.indexOf(u'=');
    if (equals > 0 && !t.first(equals).trimmed().isEmpty()) {
        const QStringView value = t.sliced(equals + 1).trimmed();
        line.kind = Line::Key;
        line.name = match_name(t.first(equals));
        line.value = (quoted(value) ? value.sliced(1, value.size() - 2) : value).toString();
    }
    return line;
}

Line key_line(const QString& key, const QString& value) {
    const bool needs_quotes = value != QStringView(value).trimmed() || quoted(value);
    return parse_line(key.trimmed() + u'=' + (needs_quotes ? u'"' + value + u'"' : value));
}

std::vector<Line> parse(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromStdString(platform::text::from_gb18030(bytes.toStdString()));
    std::vector<Line> lines;
    const QStringList pieces = text.split(u'\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i + 1 == pieces.size() && pieces[i].isEmpty()) break;  // after the last line break
        QString piece = pieces[i];
        if (piece.endsWith(u'\r')) piece.chop(1);
        lines.push_back(parse_line(std::move(piece)));
    }
    return lines;
}

// Identity of the file on disk: a change by anyone (an editor, another copy
// of the program, our own rename) changes one of these.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtime_ns = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// The file's stamp; `error` the errno when whether it exists cannot be told
// (a folder on the way that may not be searched), 0 otherwise. A file that
// does not exist, or a path through a file that is no folder, stamps as
// missing.
Stamp stamp_of(const QString& path, int* error) {
    *error = 0;
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return stamp_of(st);
    if (errno != ENOENT && errno != ENOTDIR) *error = errno;
    return {};
}

std::atomic<int> g_open_failure{0};

// The whole content of the file and its stamp as opened; 0, or the errno of
// the open or read that failed (a folder at the name fails its read).
int read_whole(const QString& path, QByteArray& bytes, Stamp& stamp) {
    if (const int error = g_open_failure.load()) return error;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    struct stat st{};
    if (::fstat(fd, &st) != 0) error = errno;
    char buffer[65536];
    while (!error) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) bytes.append(buffer, n);
        else if (n == 0) break;
        else if (errno != EINTR) error = errno;
    }
    ::close(fd);
    if (!error) stamp = stamp_of(st);
    return error;
}

// The parsed file of the current run folder. Every access goes through
// `current()` or `last_read()` under the lock.
class SettingsFile {
public:
    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    // The lines of the file as it now stands (none when it does not exist);
    // null when it exists but cannot be read, error() then telling why.
    const std::vector<Line>* current() {
        const QString path = settings_file_path();
        int error = 0;
        const Stamp stamp = stamp_of(path, &error);
        if (error) return fail(path, error);
        if (loaded_ && path == path_ && stamp == stamp_) return &lines_;
        std::vector<Line> lines;
        Stamp read_stamp;
        if (stamp.exists) {
            QByteArray bytes;
            const int read_error = read_whole(path, bytes, read_stamp);
            // Removed since the look: as missing as a file that never was.
            if (read_error && read_error != ENOENT) return fail(path, read_error);
            if (!read_error) lines = parse(std::move(bytes));
        }
        lines_ = std::move(lines);
        path_ = path;
        stamp_ = read_stamp;
        loaded_ = true;
        error_ = 0;
        return &lines_;
    }

    // For reads: the file as it stands, else what was last read of the same
    // file (a file that cannot be read now is not taken for an empty one),
    // else nothing.
    const std::vector<Line>& last_read() {
        current();
        return lines_;
    }

    int error() const { return error_; }

    // Writes `lines` as the file's content; they stand for the file only
    // once written, and on failure the next access reloads what is on disk.
    bool save(std::vector<Line> lines) {
        QByteArray bytes;
        for (const Line& line : lines) bytes += line.text.toUtf8() + "\r\n";
        const bool ok = platform::zip::write_file(QFile::encodeName(path_).toStdString(), bytes.toStdString(), nullptr);
        if (ok) lines_ = std::move(lines);
        int error = 0;
        stamp_ = stamp_of(path_, &error);
        loaded_ = ok && !error;
        return ok;
    }

private:
    const std::vector<Line>* fail(const QString& path, int error) {
        if (path != path_) lines_.clear();  // nothing read of this file yet
        path_ = path;
        loaded_ = false;
        error_ = error;
        return nullptr;
    }

    std::mutex mutex_;
    bool loaded_ = false;
    int error_ = 0;
    QString path_;
    Stamp stamp_;
    std::vector<Line> lines_;
};

SettingsFile& settings_file() {
    static SettingsFile file;
    return file;
}

// Lines [first, last) of the first section named `section`; first is the
// header. Not found: {end, end}.
std::pair<size_t, size_t> section_range(const std::vector<Line>& lines, const QString& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section || lines[i].name != section) continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Line::Section) ++end;
        return {i, end};
    }
    return {lines.size(), lines.size()};
}

bool has_line_break(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

bool storable_section(const QString& section) {
    return !section.trimmed().isEmpty() && !has_line_break(section) && !section.contains(u']');
}

bool storable_key(const QString& key) {
    const QString k = key.trimmed();
    return !k.isEmpty() && !has_line_break(k) && !k.contains(u'=') && !k.startsWith(u'[');
}

std::optional<QString> stored_value(const QString& section, const QString& key) {
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return QString();
    SettingsFile& file = settings_file();
    const auto guard = file.lock();
    const std::vector<Line>& lines = file.last_read();
    const QString wanted = match_name(key);
    const auto [first, last] = section_range(lines, match_name(section));
    for (size_t i = first + 1; i < last; ++i)
        if (lines[i].kind == Line::Key && lines[i].name == wanted) return lines[i].value;
    return std::nullopt;
}

}  // namespace

QString settings_file_path() { return platform::run_dir() + QStringLiteral("Kvdata/sys/set.ini"); }

QString settings_read_problem() {
    SettingsFile& file = settings_file();
    const auto guard = file.lock();
    if (file.current()) return {};
    return QStringLiteral("设置文件 %1 无法读取：%2")
        .arg(QDir::toNativeSeparators(settings_file_path()), platform::text::system_words(file.error()));
}

void set_settings_open_failure(int error) { g_open_failure = error; }

QString read_setting(const QString& section, const QString& key, const QString& default_value) {
    return stored_value(section, key).value_or(default_value);
}

bool write_setting(const QString& section, const QString& key, const QString& value) {
    if (!storable_section(section) || !storable_key(key) || has_line_break(value)) return false;
    SettingsFile& file = settings_file();
    const auto guard = file.lock();
    const std::vector<Line>* read = file.current();
    if (!read) return false;  // a file not read is never written over
    std::vector<Line> lines = *read;
    const QString wanted = match_name(key);
    const auto [first, last] = section_range(lines, match_name(section));
    if (first == lines.size()) {
        lines.push_back(parse_line(u'[' + section.trimmed() + u']'));
        lines.push_back(key_line(key, value));
        return file.save(std::move(lines));
    }
    size_t insert_at = first + 1;  // after the section's last key
    for (size_t i = first + 1; i < last; ++i) {
        if (lines[i].kind != Line::Key) continue;
        if (lines[i].name == wanted) {
            lines[i] = key_line(lines[i].text.section(u'=', 0, 0), value);  // the file's spelling stays
            return file.save(std::move(lines));
        }
        insert_at = i + 1;
    }
    lines.insert(lines.begin() + insert_at, key_line(key, value));
    return file.save(std::move(lines));
}

bool delete_setting(const QString& section, const QString& key) {
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
    SettingsFile& file = settings_file();
    const auto guard = file.lock();
    const std::vector<Line>* read = file.current();
    if (!read) return false;
    std::vector<Line> lines = *read;
    const QString wanted = match_name(key);
    const auto [first, last] = section_range(lines, match_name(section));
    const auto begin = lines.begin() + std::min(first + 1, last), end = lines.begin() + last;
    const auto kept = std::remove_if(begin, end, [&](const Line& l) { return l.kind == Line::Key && l.name == wanted; });
    if (kept == end) return true;
    lines.erase(kept, end);
    return file.save(std::move(lines));
}

bool delete_setting_section(const QString& section) {
    if (section.trimmed().isEmpty()) return false;
    SettingsFile& file = settings_file();
    const auto guard = file.lock();
    const std::vector<Line>* read = file.current();
    if (!read) return false;
    std::vector<Line> lines = *read;
    const QString wanted = match_name(section);
    bool changed = false;
    // Every copy of the section goes, so that nothing of it reads back.
    for (;;) {
        const auto [first, last] = section_range(lines, wanted);
        if (first == lines.size()) break;
        lines.erase(lines.begin() + first, lines.begin() + last);
        changed = true;
    }
    return !changed || file.save(std::move(lines));
}

bool read_setting_bool(const QString& section, const QString& key, bool default_value) {
    return read_setting(section, key, default_value ? QStringLiteral("真") : QStringLiteral("假")) == u"真";
}

bool write_setting_bool(const QString& section, const QString& key, bool value) {
    return write_setting(section, key, value ? QStringLiteral("真") : QStringLiteral("假"));
}

bool read_setting_flag(const QString& section, const QString& key) {
    return read_setting(section, key, QStringLiteral("0")) == u"1";
}

bool write_setting_flag(const QString& section, const QString& key, bool on) {
    return write_setting(section, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

double read_setting_number(const QString& section, const QString& key, double default_value) {
    const std::optional<QString> value = stored_value(section, key);
    return value ? platform::text::leading_number(*value) : default_value;
}

quint32 windows_color_value(const QColor& color) {
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

QColor color_from_windows_value(quint32 value) {
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

QColor read_setting_color(const QString& section, const QString& key, const QColor& default_value) {
    const double value = read_setting_number(section, key, windows_color_value(default_value));
    return color_from_windows_value(quint32(std::clamp(value, 0.0, double(0xFFFFFF))));
}

bool write_setting_color(const QString& section, const QString& key, const QColor& color) {
    return write_setting(section, key, QString::number(windows_color_value(color)));
}

}  // namespace shell
