#pragma once
// The table editor's preferences: eight numbers of the table control's
// display, kept per user in <configuration folder>/varnel/tolvane.ini
// (XDG_CONFIG_HOME, normally ~/.config), group 用户习惯. Colours are numbers
// 0x00BBGGRR; truth values are stored as 1 and 0 and read as true when not 0.
// A missing value, or one that is not a whole number, reads as its default.
#include <QString>

namespace tableedit {

struct Preferences {
    int grid_line_colour = 0;             // 表格线颜色
    int background_colour = 16777215;     // 背景颜色 (white)
    bool block_selection = true;          // 允许选择块
    bool rulers = true;                   // 显示标尺
    bool dotted_empty_lines = true;       // 显示空表格线
    bool forbid_row_resize = false;       // 禁止调整行高
    bool forbid_column_resize = false;    // 禁止调整列宽
    bool paste_extends = true;            // 允许粘贴扩展
    bool operator==(const Preferences&) const = default;
};

QString preferences_path();
Preferences read_preferences();
// Failures are ignored.
void write_preferences(const Preferences& preferences);

}  // namespace tableedit
