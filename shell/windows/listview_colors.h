#pragma once
// Per-row colours of list views. The program's "list view with columns" is a
// QTreeWidget set up by configure_list_view: top-level items only, one row
// selected at a time, the whole row selected; rows count from 0.
//
// A coloured row shows its text and background colours, except while it is
// the selected row of a list that has the keyboard focus: then it keeps the
// system's selection colours, so the user sees where the focus is. A selected
// row of a list without focus shows its own colours. The colours belong to the
// row's item (they move with it when the list is sorted) and the list repaints
// by itself after every change.
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace shell {

// Gives a QTreeWidget the behaviour of a list view with columns.
void configure_list_view(QTreeWidget* list);

// A column of a list view: its heading, width in pixels (0: hidden) and the
// alignment of the heading and of the cells that follow it.
struct ListColumn {
    QString heading;
    int width;
    Qt::Alignment align;
};
inline constexpr Qt::Alignment kListLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kListRight = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kListCentre = Qt::AlignHCenter | Qt::AlignVCenter;
// Gives the list these columns; every column keeps its width (the last one
// does not stretch).
void set_list_columns(QTreeWidget* list, const std::vector<ListColumn>& columns);
// A row for the list (not yet added), each cell aligned as its column's heading.
QTreeWidgetItem* list_row(const QTreeWidget* list, const QStringList& texts);

// Colours row `row` (from 0); a row the list does not have is ignored, so
// callers fill the list first and colour it afterwards.
void listview_set_row_color(QTreeWidget* list, int row, const QColor& text, const QColor& background);
// The background given to row `row` (an invalid colour when it has none).
QColor listview_row_background(const QTreeWidget* list, int row);
// Forgets the colours of every row of the list.
void listview_clear_row_colors(QTreeWidget* list);

}  // namespace shell
