/*
 * Reads the [账页] print settings into the shared print values and turns them into page setups for
 * the ledger page, then prints, previews or exports that page. Each print path calls
 * read_ledger_print_values first, so the values page_setup_from_print_values reads belong to
 * section [账页] and not to whichever section was read last.
 */
#include "books/windows/ledger_print.h"

#include "platform/grid/grid_export.h"
#include "platform/grid/grid_print.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"
#include "shell/windows/print_setup.h"
#include "shell/windows/workbook_export.h"

namespace books {

namespace {

void read_ledger_print_values() {
    shell::print_values_from_section(shell::print_settings_section(QStringLiteral("账页")),
                                     shell::kPrintWithoutPreview);
}

}  // namespace

platform::grid::PageSetup ledger_page_setup() {
    read_ledger_print_values();
    return shell::page_setup_from_print_values();
}

void print_ledger_page(platform::grid::DataSource& ds, QWidget* owner) {
    read_ledger_print_values();
    // No orientation chosen: the page prints the way its template is laid
    // out (the book templates are landscape).
    if (!shell::apply_print_setup(owner, ds, shell::page_setup_from_print_values(ds))) return;
    // An empty data source, such as one whose template failed to load, has no row 1 to merge, so
    // the title merge and centring are skipped and printing goes on.
    if (ds.row_count() > 0 && ds.column_count() > 0) {
        ds.merge(platform::grid::Block{1, 1, 1, ds.column_count()});
        ds.set_alignment(platform::grid::Block{1, 1, 1, 1}, platform::grid::alignment::kMiddleCentre);
    }
    // Rows 1 to 4 are the title and heading rows of the book templates, and they repeat at the top
    // of every printed page.
    ds.set_heading_rows(4);
    if (g_print_without_preview == QStringLiteral("1")) {
        shell::print_or_tell(owner, ds, QStringLiteral("账页"));
        return;
    }
    platform::grid::open_preview(ds, owner);
}

void export_ledger_page(const platform::grid::DataSource& ds, QWidget* owner) {
    // The wait cursor lasts until the function returns, so it covers both the copy into the sheet
    // and opening the workbook.
    const platform::ui::WaitCursor wait;
    platform::workbook::Workbook book;
    platform::grid::export_to_sheet(ds, book);
    shell::show_workbook_or_tell(owner, book, "账页");
}

}  // namespace books
