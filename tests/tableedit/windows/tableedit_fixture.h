#pragma once
// Fixture of the table editor's window tests: the program-wide values at
// their start, no preferences file, a scratch folder, a scripted person and
// the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/script.h"
#include "tableedit/globals.h"
#include "tableedit/preferences.h"
#include "tableedit/windows/main_window.h"

namespace tabletest {

class TableEditTest : public ::testing::Test {
protected:
    TableEditTest() {
        reset_tableedit_globals();
        QFile::remove(tableedit::preferences_path());
    }

    tableedit::TableEditMainWindow& open_window(const QStringList& arguments = {}) {
        window = std::make_unique<tableedit::TableEditMainWindow>(arguments);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Runs the menu item with this caption.
    void trigger(const QString& caption) {
        QAction* found = nullptr;
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == caption) {
                ASSERT_EQ(found, nullptr) << "two items " << caption.toStdString();
                found = a;
            }
        ASSERT_NE(found, nullptr) << caption.toStdString();
        found->trigger();
    }

    // Types a text into a cell through the table control's editor.
    void type_into_cell(int row, int column, const QString& text) {
        ASSERT_TRUE(grid().edit_cell(row, column));
        if (auto* plain = qobject_cast<QPlainTextEdit*>(grid().editor())) plain->setPlainText(text);
        else static_cast<QLineEdit*>(grid().editor())->setText(text);
        grid().commit_edit();
    }

    platform::grid::DataSource& table() { return *window->data_source1(); }
    platform::grid::GridView& grid() { return *window->grid(); }
    QString file(const QString& name) const { return dir.path() + "/" + name; }

    // A template of rows × columns with texts "r,c" and `headings` heading rows.
    QString make_template(const QString& name, int rows, int columns, int headings = 0) const {
        platform::grid::DataSource ds(rows, columns);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) ds.set_text(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        ds.set_heading_rows(headings);
        const QString path = file(name);
        EXPECT_TRUE(ds.save_file(path));
        return path;
    }

    QTemporaryDir dir;
    platform::ui::Script ui;
    std::unique_ptr<tableedit::TableEditMainWindow> window;
};

}  // namespace tabletest
