/*
 * Writes a workbook as a new file in the export folder, asks the desktop to open it and turns the
 * outcome into the message shown to the user. export_workbook records the file written, the reason
 * for a failure and any note in a WorkbookExport. workbook_export_message turns that record into
 * text, and show_workbook_or_tell chains the two and shows the message only when it is not empty.
 */
#include "shell/windows/workbook_export.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "platform/zip/staging.h"
#include "shell/parameter_form.h"
#include "shell/windows/messages.h"

namespace shell {

WorkbookExport export_workbook(const platform::workbook::Workbook& book, const std::string& stem) {
    WorkbookExport result;
    const QString folder = export_folder();
    if (!platform::zip::make_folders(QFile::encodeName(folder).toStdString())) {
        result.problem = QStringLiteral("无法建立文件夹：") + QDir::toNativeSeparators(folder);
        return result;
    }
    std::string error, note;
    const auto file = book.save_new(folder.toStdString(), stem, &error, &note);
    result.note = QString::fromStdString(note);
    if (!file) {
        result.problem = QString::fromStdString(error);
        // save_new can fail without an error text; the folder is then named as the cause.
        if (result.problem.isEmpty()) result.problem = QStringLiteral("无法写入文件夹：") + QDir::toNativeSeparators(folder);
        return result;
    }
    result.file = QString::fromStdString(file->string());
    result.opened = platform::ui::open_document(QUrl::fromLocalFile(result.file));
    return result;
}

QString workbook_export_message(const WorkbookExport& result) {
    const QString note = result.note.isEmpty() ? QString() : QStringLiteral("\n") + result.note;
    if (result.file.isEmpty())
        return QStringLiteral("导出失败：") + result.problem + QStringLiteral("\n导出位置可在套帐参数设置里修改。") + note;
    // An opened file needs no message of its own, so only the note is shown; with no note the text
    // is empty and nothing appears.
    if (result.opened) return result.note;
    return QStringLiteral("已导出到：") + QDir::toNativeSeparators(result.file) +
           QStringLiteral("\n没有找到能打开电子表格的程序，请用 Excel 或 WPS 等电子表格程序打开这个文件。"
                          "导出位置可在套帐参数设置里修改。") +
           note;
}

void show_workbook_or_tell(QWidget* owner, const platform::workbook::Workbook& book, const std::string& stem) {
    const QString message = workbook_export_message(export_workbook(book, stem));
    if (!message.isEmpty()) store_and_inform(owner, message);
}

}  // namespace shell
