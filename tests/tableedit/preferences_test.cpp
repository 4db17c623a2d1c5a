/*
 * Checks that the preferences read their defaults with no file, turn stored values into fields,
 * and survive a write and a read back. The file is removed before and after.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "tableedit/preferences.h"

using tableedit::Preferences;

// Values that are missing or not whole numbers read as their defaults; any
// number but 0 is true.
TEST(Preferences, ReadWithDefaultsAndWrittenBack) {
    const QString path = tableedit::preferences_path();
    QFile::remove(path);
    EXPECT_EQ(tableedit::read_preferences(), Preferences{});
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup("用户习惯");
        s.setValue("背景颜色", "白色");
        s.setValue("表格线颜色", 255);
        s.setValue("显示标尺", 0);
        s.setValue("禁止调整列宽", 7);
    }
    Preferences p = tableedit::read_preferences();
    EXPECT_EQ(p.background_colour, 16777215);
    EXPECT_EQ(p.grid_line_colour, 255);
    EXPECT_FALSE(p.rulers);
    EXPECT_TRUE(p.forbid_column_resize);
    // paste_extends was never written, so its default shows.
    EXPECT_TRUE(p.paste_extends);

    p.paste_extends = false;
    p.background_colour = 0x123456;
    tableedit::write_preferences(p);
    EXPECT_EQ(tableedit::read_preferences(), p);
    QFile::remove(path);
}
