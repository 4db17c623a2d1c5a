#pragma once
// The settings file Kvdata/sys/set.ini of the run folder, shared by every
// account set: INI sections of "key=value" lines, UTF-8 text.
//
// Conventions of the file:
//   - section and key names are matched without letter case and without the
//     blanks around them, as Windows profile files are; the file keeps the
//     spelling of the first write;
//   - a value written with blanks at either end, or that itself starts and
//     ends with the same quote character, is stored between double quotes,
//     which a read removes, so every value reads back exactly as written;
//   - lines the program does not know (comments, blank lines, text before the
//     first section) and the order of everything are kept;
//   - the first occurrence of a section or key counts, as with Windows;
//   - a file that is not valid UTF-8 is read as GB18030 (a file carried over
//     from a GBK installation) and written back as UTF-8.
// Every write replaces the whole file atomically (a temporary file in the same
// folder, flushed, then renamed), so a crash never leaves half a file. Reads
// come from a parsed copy that is reloaded when the file changes on disk.
//
// A missing file reads as all defaults and is made by the first write. A file
// that exists but cannot be read (its folder may not be searched, its open or
// its read fails) is never taken for an empty one: every write and deletion
// is refused (false) and leaves it as it is, and reads give what was last
// read of it in this run (defaults only where nothing was). The start reports
// it and ends (settings_read_problem), so the program never opens books with
// a default database password or decides anything from settings it could
// not read. Callers may ignore the result of a write (false: the file could
// not be read or written, or a name or value would break the file's syntax
// and was refused).
#include <QColor>
#include <QString>

namespace shell {

// run folder + "Kvdata/sys/set.ini".
QString settings_file_path();

// Empty when the settings file reads (or does not exist); else why it cannot
// be read, naming it: "设置文件 <path> 无法读取：<the system's words>".
QString settings_read_problem();

// For tests of a failing disk or a process out of file handles: every open
// of the settings file for reading fails with `error` (0: opens as usual).
void set_settings_open_failure(int error);

// The stored value of `key` in `section`; `default_value` when the key is
// missing. An empty section or key name reads as the empty text, never as the
// default.
QString read_setting(const QString& section, const QString& key, const QString& default_value = {});

// Creates or replaces a value (an empty value is stored as such). Refused
// (false) when the section or key is empty, a name holds a line break, a
// section name holds "]", a key holds "=" or begins with "[", or the value
// holds a line break.
bool write_setting(const QString& section, const QString& key, const QString& value);
// Deletes a key: the write whose value is left out.
bool delete_setting(const QString& section, const QString& key);
// Deletes a whole section: the write whose key is left out. An empty section
// name is refused.
bool delete_setting_section(const QString& section);

// Truth values are stored as "真" and "假"; only "真" reads as true.
bool read_setting_bool(const QString& section, const QString& key, bool default_value);
bool write_setting_bool(const QString& section, const QString& key, bool value);

// Print options are stored as "1" and "0"; only "1" is on, a missing key is off.
bool read_setting_flag(const QString& section, const QString& key);
bool write_setting_flag(const QString& section, const QString& key, bool on);

// A number setting: the leading number of the stored text (0 when it has
// none), `default_value` when the key is missing.
double read_setting_number(const QString& section, const QString& key, double default_value);

// Colours are stored as the Windows colour value in decimal, 0x00BBGGRR (red
// in the low byte): "8388608" is dark blue, "16777215" white.
quint32 windows_color_value(const QColor& color);
QColor color_from_windows_value(quint32 value);
QColor read_setting_color(const QString& section, const QString& key, const QColor& default_value);
bool write_setting_color(const QString& section, const QString& key, const QColor& color);

// The background of the trial balance's sub-account rows when [科目余额表]
// "明细栏颜色" is not set: a light blue tint (RGB 221, 235, 247) under which
// the black figures read (contrast about 17:1). The statements window and the
// balance filter both start from it; a value the user set is used as it
// stands.
inline constexpr quint32 kTrialBalanceDetailColour = 0x00F7EBDD;

}  // namespace shell
