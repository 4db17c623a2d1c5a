#include "vouchers/windows/voucher_print.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "platform/zip/staging.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"
#include "shell/windows/print_setup.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/voucher_print_texts.h"
#include "vouchers/windows/voucher_window.h"

namespace vouchers {

using platform::grid::DataSource;
namespace lines = platform::grid::lines;

namespace {

const QString kVoucherSection = QStringLiteral("凭证");
const QString kUpperHalf = QStringLiteral("上凭证");
const QString kLowerHalf = QStringLiteral("下凭证");
constexpr int kUpperHalfLastRow = 21;
constexpr int kA4PaperCode = 2;

DataSource& data_source(凭证窗口& w, const QString& name) {
    if (auto* ds = w.findChild<DataSource*>(name, Qt::FindDirectChildrenOnly)) return *ds;
    auto* ds = new DataSource(&w);
    ds->setObjectName(name);
    return *ds;
}

VoucherPrintContext print_context() {
    return {g_company_name, g_amount_decimals, g_print_period_end_date, platform::text::today()};
}

// Replaces every placeholder of rows first…last, column by column.
void fill_placeholders(DataSource& ds, int first, int last, const PageTexts& page) {
    const VoucherPrintContext ctx = print_context();
    for (int c = 1; c <= ds.column_count(); ++c)
        for (int r = first; r <= last; ++r)
            if (const auto name = placeholder_name(ds.text(r, c)))
                ds.set_text(r, c, voucher_placeholder_text(*name, page, ctx));
}

// Loads a template; when it cannot be read, says so and gives false.
bool load_template(凭证窗口& w, DataSource& ds, const QString& path) {
    if (ds.load_file(path)) return true;
    shell::store_and_inform(&w, QStringLiteral("凭证模板文件无法读取：") + QDir::toNativeSeparators(path));
    return false;
}

bool template_readable(凭证窗口& w, const QString& path) {
    DataSource probe;
    return load_template(w, probe, path);
}

// The cut line along the top edge of the template's last row.
void apply_cut_line(DataSource& ds) {
    const platform::grid::Block last_row{ds.row_count(), 1, 1, ds.column_count()};
    if (g_print_cut_line == QLatin1String("1"))
        ds.add_lines(last_row, lines::kTop | lines::kInnerHorizontal);
    else if (g_print_cut_line == QLatin1String("0"))
        ds.remove_lines(last_row, lines::kTop | lines::kInnerHorizontal);
}

// Page setup and cut line for a standard sheet; false when the setup was refused.
bool set_up_standard_sheet(凭证窗口& w, const platform::grid::PageSetup& setup) {
    DataSource& ds = standard_voucher_data_source(w);
    if (!shell::apply_print_setup(&w, ds, setup)) return false;
    apply_cut_line(ds);
    return true;
}

// Shows a page of the buffer and lets the window's timers complete it: the
// amounts padded, the voucher's totals on the last page, none on the others.
void show_settled_page(凭证窗口& w, int page) {
    w.show_buffer_page(page);
    w.clock1_tick();
    w.clock2_tick();
}

// Where a printing message shows: over the window, or over its owner while
// the window prints unseen (print-and-close places it off the screen).
QWidget* message_owner(凭证窗口& w) { return w.isVisible() ? &w : w.parentWidget(); }

// Prints a sheet on the default printer; false (said) when it failed.
bool print_sheet(凭证窗口& w, const DataSource& ds, const QString& job_name) {
    return shell::print_or_tell(message_owner(w), ds, kPrintedThing, job_name);
}

// False (said at once) when no printer can be reached.
bool printer_ready(凭证窗口& w) { return shell::printer_ready_or_tell(message_owner(w), kPrintedThing); }

int caption_number(const QLabel* label) {
    const double v = platform::text::leading_number(label->text());
    return std::isfinite(v) ? int(v) : 0;
}

}  // namespace

DataSource& standard_voucher_data_source(凭证窗口& w) { return data_source(w, QStringLiteral("凭证表格数据源")); }
DataSource& a4_voucher_data_source(凭证窗口& w) { return data_source(w, QStringLiteral("A4纸数据源")); }

QString standard_voucher_template_path() { return shell::get_run_dir() + QStringLiteral("Kvdata/report/标准凭证.grd"); }
QString a4_voucher_template_path() { return shell::get_run_dir() + QStringLiteral("Kvdata/report/A4纸凭证.grd"); }

bool fill_standard_voucher_template(凭证窗口& w) {
    DataSource& ds = standard_voucher_data_source(w);
    if (!load_template(w, ds, standard_voucher_template_path())) return false;
    fill_placeholders(ds, 1, ds.row_count(), w.shown_page());
    return true;
}

void fill_a4_voucher_half(凭证窗口& w, const QString& half) {
    DataSource& ds = a4_voucher_data_source(w);
    if (half == kUpperHalf)
        fill_placeholders(ds, 1, kUpperHalfLastRow, w.shown_page());
    else if (half == kLowerHalf)
        fill_placeholders(ds, kUpperHalfLastRow + 1, ds.row_count(), w.shown_page());
}

void voucher_print_page_clicked(凭证窗口& w) {
    shell::print_values_from_section(kVoucherSection,
                                     shell::kPrintCutLine | shell::kPrintPeriodEndDate | shell::kPrintWithoutPreview);
    const platform::grid::PageSetup setup = shell::page_setup_from_print_values();
    if (!fill_standard_voucher_template(w)) return;
    if (!set_up_standard_sheet(w, setup)) return;
    DataSource& ds = standard_voucher_data_source(w);
    if (g_print_without_preview == QLatin1String("1")) {
        if (printer_ready(w)) print_sheet(w, ds, {});
    } else
        platform::grid::open_preview(ds, &w);
}

void voucher_print_voucher_clicked(凭证窗口& w) {
    shell::print_values_from_section(kVoucherSection,
                                     shell::kPrintCutLine | shell::kPrintTwoPerA4 | shell::kPrintPeriodEndDate);
    const platform::grid::PageSetup setup = shell::page_setup_from_print_values();
    if (!printer_ready(w)) return;
    // Typing on the shown page, and a page just added, are printed too.
    if (!w.write_shown_page_back()) return;
    const QString n = w.月编号编辑框->text();
    const int p = caption_number(w.标签4);
    const int c = caption_number(w.标签6);

    if (setup.paper != kA4PaperCode) {
        if (!template_readable(w, standard_voucher_template_path())) return;
        if (p == 1 && c == 1) {
            w.clock1_tick();
            w.clock2_tick();
            if (!fill_standard_voucher_template(w) || !set_up_standard_sheet(w, setup)) return;
            print_sheet(w, standard_voucher_data_source(w), one_page_job_name(n));
        } else if (c > 1) {
            for (int i = 1; i <= c; ++i) {
                show_settled_page(w, i);
                if (!fill_standard_voucher_template(w) || !set_up_standard_sheet(w, setup)) return;
                if (!print_sheet(w, standard_voucher_data_source(w), page_job_name(n, i, c))) return;
            }
        }
        return;
    }

    // A4: two pages a sheet, an odd last page alone on the standard template.
    if (c >= 2 && !template_readable(w, a4_voucher_template_path())) return;
    if (c % 2 == 1 && !template_readable(w, standard_voucher_template_path())) return;
    DataSource& a4 = a4_voucher_data_source(w);
    for (int k = 1; k <= c / 2; ++k) {
        if (!load_template(w, a4, a4_voucher_template_path())) return;
        show_settled_page(w, 2 * k - 1);
        fill_a4_voucher_half(w, kUpperHalf);
        show_settled_page(w, 2 * k);
        fill_a4_voucher_half(w, kLowerHalf);
        if (!shell::apply_print_setup(&w, a4, setup)) return;
        if (!print_sheet(w, a4, a4_job_name(n))) return;
    }
    if (c % 2 == 1) {
        show_settled_page(w, c);
        if (!fill_standard_voucher_template(w) || !set_up_standard_sheet(w, setup)) return;
        print_sheet(w, standard_voucher_data_source(w), a4_job_name(n));
    }
}

void voucher_print_settings_clicked(凭证窗口&) {
    g_print_settings_section = kVoucherSection;
    shell::open_window(QStringLiteral("打印设置"), nullptr, shell::Modality::modal);
}

void voucher_export_clicked(凭证窗口& w) {
    platform::ui::WaitCursor wait;
    const PageTexts page = w.shown_page();
    const auto path = voucher_export_path(g_voucher_export_folder, page);
    const QString failed = QStringLiteral("导出凭证失败：");
    if (!path) {
        shell::store_and_inform(&w, failed + QDir::toNativeSeparators(g_voucher_export_folder));
        return;
    }
    if (!platform::zip::make_folders(QFile::encodeName(path->folder).toStdString()) ||
        !save_voucher_workbook(page, w.单位标签->whole_text(), path->file)) {
        shell::store_and_inform(&w, failed + QDir::toNativeSeparators(path->file));
        return;
    }
    shell::store_and_inform(&w, QStringLiteral("导出凭证成功！默认导出目录为") + g_voucher_export_folder +
                                    QStringLiteral(",导出路径可在套帐参数设置里修改"));
}

void print_and_close(凭证窗口* w) {
    if (w->shows_stored_voucher()) voucher_print_voucher_clicked(*w);
    g_open_voucher_print_and_close = 0;
    // The job is with the printer's queue once printing returns: no wait.
    delete w;
}

}  // namespace vouchers
