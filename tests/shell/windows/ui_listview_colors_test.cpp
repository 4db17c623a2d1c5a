#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "shell/windows/listview_colors.h"

using namespace shell;

namespace {
const QColor kText(0, 0, 128);
const QColor kBackground(255, 240, 200);

// A window with a coloured list of 30 rows and a second control to take the focus away.
struct ListViewColors : ::testing::Test {
    QWidget window;
    QTreeWidget* list = new QTreeWidget;
    QLineEdit* other = new QLineEdit;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(other);
        configure_list_view(list);
        list->setColumnCount(2);
        for (int i = 0; i < 30; ++i) list->addTopLevelItem(new QTreeWidgetItem({QString::number(i), "x"}));
        window.resize(300, 900);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }

    // The background at the right end of a row's last column, away from any text.
    QColor background(int row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QRect r = list->visualItemRect(item);
        const QImage shot = list->viewport()->grab().toImage();
        return shot.pixelColor(r.right() - 3, r.center().y());
    }
    // Styles may shade the selection slightly, so the selection colour is matched loosely.
    bool selection_coloured(int row) {
        const QColor c = background(row), h = list->palette().color(QPalette::Active, QPalette::Highlight);
        return std::abs(c.red() - h.red()) + std::abs(c.green() - h.green()) + std::abs(c.blue() - h.blue()) < 16;
    }
};
}  // namespace

TEST_F(ListViewColors, RowsKeepTheirColoursUntilCleared) {
    const QColor plain = background(5);
    for (int row = 0; row < 10; ++row) listview_set_row_color(list, row, kText, kBackground);
    listview_set_row_color(list, 20, kText, kBackground);
    listview_set_row_color(list, 99, kText, kBackground);  // no such row: ignored
    for (int row : {0, 9, 20}) EXPECT_EQ(background(row), kBackground) << row;
    for (int row : {10, 19, 21}) EXPECT_EQ(background(row), plain) << row;

    listview_clear_row_colors(list);
    listview_clear_row_colors(list);  // clearing an uncoloured list does nothing
    for (int row : {0, 9, 20}) EXPECT_EQ(background(row), plain) << row;
}

TEST_F(ListViewColors, FocusedSelectedRowKeepsTheSelectionColours) {
    listview_set_row_color(list, 3, kText, kBackground);
    list->setCurrentItem(list->topLevelItem(3));
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(selection_coloured(3));

    other->setFocus();
    ASSERT_FALSE(list->hasFocus());
    EXPECT_TRUE(list->topLevelItem(3)->isSelected());
    EXPECT_EQ(background(3), kBackground) << "a list without focus shows the row colours";

    // An uncoloured selected row keeps the usual (inactive) selection look.
    list->setCurrentItem(list->topLevelItem(4));
    EXPECT_NE(background(4), list->palette().color(QPalette::Base));
}

TEST_F(ListViewColors, ListsOfOneWindowAreColouredIndependently) {
    auto* second = new QTreeWidget;
    window.layout()->addWidget(second);
    configure_list_view(second);
    second->addTopLevelItem(new QTreeWidgetItem({"a"}));
    listview_set_row_color(second, 0, kText, Qt::green);
    listview_set_row_color(list, 0, kText, kBackground);
    listview_clear_row_colors(second);
    EXPECT_EQ(background(0), kBackground);
}
