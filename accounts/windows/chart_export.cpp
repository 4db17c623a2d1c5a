/*
 * Copies the account list's header and its top-level rows, five columns each, into a new workbook
 * and hands it to the shell to show. chart_export_cells builds the grid of texts, and
 * export_chart_list writes it from cell (0,0).
 */
#include "accounts/windows/chart_export.h"

#include <QTreeWidget>

#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/windows/messages.h"
#include "shell/windows/workbook_export.h"

namespace accounts {

namespace {
constexpr int kExportedColumns = 5;
}

std::vector<QStringList> chart_export_cells(const QTreeWidget& list) {
    auto row_of = [](const QTreeWidgetItem& item) {
        QStringList row;
        for (int c = 0; c < kExportedColumns; ++c) row.append(item.text(c));
        return row;
    };
    std::vector<QStringList> rows;
    // One row per account plus one for the header.
    rows.reserve(static_cast<size_t>(list.topLevelItemCount()) + 1);
    rows.push_back(row_of(*list.headerItem()));
    for (int r = 0; r < list.topLevelItemCount(); ++r) rows.push_back(row_of(*list.topLevelItem(r)));
    return rows;
}

void export_chart_list(QWidget* owner, const QTreeWidget& list) {
    const platform::ui::WaitCursor wait;
    platform::workbook::Workbook book;
    const std::vector<QStringList> cells = chart_export_cells(list);
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < kExportedColumns; ++c)
            if (!cells[r][c].isEmpty()) book.set_text({r, c}, cells[r][c].toStdString());
    shell::show_workbook_or_tell(owner, book, "会计科目");
}

}  // namespace accounts
