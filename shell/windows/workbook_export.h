#pragma once
// Exports to a spreadsheet: the workbook is saved as a new file in the export
// folder of 套账参数设置 (凭证.默认导出位置, the home folder when unset), where
// the user finds it again, and opened with the desktop's program for
// workbooks.
#include <QString>
#include <string>

class QWidget;

namespace platform::workbook {
class Workbook;
}

namespace shell {

struct WorkbookExport {
    QString file;     // the file written; empty when none could be
    QString problem;  // why nothing was written
    bool opened = false;
    QString note;  // an empty file a killed export may have left, kept (Workbook::save_new)
};

// Saves `book` as "<stem>.xlsx" (or "<stem>(2).xlsx", …) in the export folder,
// made when missing, and opens it.
WorkbookExport export_workbook(const platform::workbook::Workbook& book, const std::string& stem);

// The message after an export no program opened: the file written and where
// the folder is set, or why nothing was written; empty when it was opened.
// A note on what a killed export left is added (and is the whole message
// when the workbook was opened).
QString workbook_export_message(const WorkbookExport& result);

// An export command's ending: the workbook is written and opened; when no
// program opened it, or it could not be written, a message (stored in
// g_last_message, information icon) over owner names the file or the folder.
void show_workbook_or_tell(QWidget* owner, const platform::workbook::Workbook& book, const std::string& stem);

}  // namespace shell
