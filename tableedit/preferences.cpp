/*
 * Reads and writes the editor's display preferences in an INI file under the generic config
 * folder, with every key in one group. Reading falls back to a default for each key that is
 * missing or not an integer. Writing stores the switches as 1 or 0 and creates the folder first.
 */
#include "tableedit/preferences.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <filesystem>

#include "platform/zip/staging.h"

namespace tableedit {
namespace {

const QString kGroup = QStringLiteral("用户习惯");

// The value is read as text and trimmed, so " 12 " gives 12, while "abc" or an empty value gives
// the fallback.
int number(const QSettings& s, const QString& name, int fallback) {
    const QVariant v = s.value(name);
    if (!v.isValid()) return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

}  // namespace

QString preferences_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnel/tolvane.ini");
}

Preferences read_preferences() {
    QSettings s(preferences_path(), QSettings::IniFormat);
    s.beginGroup(kGroup);
    Preferences p;
    // The colours fall back to what Preferences already holds, and the switches get explicit
    // defaults: with an empty file, block selection, rulers, dotted lines and paste extension are
    // on and both resize bans are off.
    p.grid_line_colour = number(s, QStringLiteral("表格线颜色"), p.grid_line_colour);
    p.background_colour = number(s, QStringLiteral("背景颜色"), p.background_colour);
    p.block_selection = number(s, QStringLiteral("允许选择块"), 1) != 0;
    p.rulers = number(s, QStringLiteral("显示标尺"), 1) != 0;
    p.dotted_empty_lines = number(s, QStringLiteral("显示空表格线"), 1) != 0;
    p.forbid_row_resize = number(s, QStringLiteral("禁止调整行高"), 0) != 0;
    p.forbid_column_resize = number(s, QStringLiteral("禁止调整列宽"), 0) != 0;
    p.paste_extends = number(s, QStringLiteral("允许粘贴扩展"), 1) != 0;
    return p;
}

void write_preferences(const Preferences& p) {
    const std::filesystem::path file = QFile::encodeName(preferences_path()).toStdString();
    platform::zip::make_folders(file.parent_path());
    QSettings s(preferences_path(), QSettings::IniFormat);
    s.beginGroup(kGroup);
    s.setValue(QStringLiteral("表格线颜色"), p.grid_line_colour);
    s.setValue(QStringLiteral("背景颜色"), p.background_colour);
    s.setValue(QStringLiteral("允许选择块"), p.block_selection ? 1 : 0);
    s.setValue(QStringLiteral("显示标尺"), p.rulers ? 1 : 0);
    s.setValue(QStringLiteral("显示空表格线"), p.dotted_empty_lines ? 1 : 0);
    s.setValue(QStringLiteral("禁止调整行高"), p.forbid_row_resize ? 1 : 0);
    s.setValue(QStringLiteral("禁止调整列宽"), p.forbid_column_resize ? 1 : 0);
    s.setValue(QStringLiteral("允许粘贴扩展"), p.paste_extends ? 1 : 0);
    s.endGroup();
    s.sync();
    // The file is written under another name and renamed: its folder too.
    platform::zip::sync_entry(file);
}

}  // namespace tableedit
