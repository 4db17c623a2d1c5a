#pragma once
// Exports to Excel: the workbook is saved as a new file in the temporary
// folder and opened with the desktop's program for workbooks.
#include <string>

class QWidget;

namespace platform::workbook {
class Workbook;
}

namespace shell {

// Saves `book` as "<stem>.xlsx" (or "<stem>(2).xlsx", …) and opens it; false
// when it could not be written or no program opened it, so the caller shows
// its "no Excel" message.
bool show_workbook(const platform::workbook::Workbook& book, const std::string& stem);

// An export command's ending: shows the workbook, or, when that fails, the
// "no Excel" message (stored in g_last_message, information icon) over owner.
void show_workbook_or_tell(QWidget* owner, const platform::workbook::Workbook& book, const std::string& stem);

}  // namespace shell
