#include "shell/windows/workbook_export.h"

#include <QUrl>

#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/windows/messages.h"

namespace shell {

bool show_workbook(const platform::workbook::Workbook& book, const std::string& stem) {
    const auto file = book.save_new({}, stem);
    return file && platform::ui::open_document(QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

void show_workbook_or_tell(QWidget* owner, const platform::workbook::Workbook& book, const std::string& stem) {
    if (show_workbook(book, stem)) return;
    store_and_inform(owner, QStringLiteral("您的计算机没有安装Microsoft Office Excel电子表格程序！\r\n"
                                           "导出报表需要 Excel2000 或 以上版本！"));
}

}  // namespace shell
