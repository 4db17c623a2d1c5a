#include "shell/windows/workbook_export.h"

#include <QUrl>

#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"

namespace shell {

bool show_workbook(const platform::workbook::Workbook& book, const std::string& stem) {
    const auto file = book.save_new({}, stem);
    return file && platform::ui::open_document(QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

}  // namespace shell
