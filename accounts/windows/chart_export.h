#pragma once
// Export of the chart window's account list to a new workbook, with the
// texts the list shows: the header row, then one row per account, columns A
// to E holding list columns 0 to 4 (code, full name, direction, the quantity
// mark and the leaf mark; the class column stays out).
#include <QStringList>

#include <vector>

class QTreeWidget;
class QWidget;

namespace accounts {

// The rows of cells the export writes, from the top row of the sheet.
std::vector<QStringList> chart_export_cells(const QTreeWidget& list);

// Writes the cells into a new workbook in the temporary folder and opens it
// with the desktop's program for workbooks, unsaved elsewhere, for the user
// to keep or throw away. When that fails the user is told.
void export_chart_list(QWidget* owner, const QTreeWidget& list);

}  // namespace accounts
