#pragma once
// The accounting program's start and end: the process entry; the plain
// routines of the shut-down that the main window runs when it closes are in
// shell/shutdown.h.
#include <QString>

#include "shell/shutdown.h"

namespace shell {

// The process entry: program-wide values in their start state, the main
// window created and shown, the event loop until that window is destroyed.
// A settings file that cannot be read ends it first (settings_readable_at_start).
int program_entry(int argc, char** argv);

// The start's first look at the settings file, before anything reads a
// setting (the start-up repair opens books with the database password):
// false, after a box in front naming the file and why, when the file exists
// but cannot be read. The run then ends, the file untouched.
bool settings_readable_at_start();
// The box: settings_read_problem() and these words, under this caption.
inline const QString kUnreadableSettingsAtStart = QStringLiteral(
    "。\n其中的设置（如数据库密码）读不到，程序不能运行，现在退出；这个文件没有改动。请让它可以读取后再启动程序。");
// Where a file read at the start can no longer be read (the set list says so).
inline const QString kUnreadableSettingsLater =
    QStringLiteral("。\n它可以读取之前，改动的设置都不会保存，这个文件不会被改写。");
inline const QString kUnreadableSettingsCaption = QStringLiteral("设置文件无法读取");

}  // namespace shell
