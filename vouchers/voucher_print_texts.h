#pragma once
// What a printed or exported voucher page shows, window-free: the texts of
// the placeholder cells of the voucher templates ("[科目1]", "[合计]", ...),
// the print-job names, and the cells and layout of the workbook a page is
// exported to.
#include <QString>
#include <optional>
#include <vector>

#include "platform/text/dates.h"
#include "vouchers/voucher_book.h"

namespace vouchers {

// What the placeholders read besides the page.
struct VoucherPrintContext {
    QString company;                 // g_company_name
    int amount_decimals = 2;         // g_amount_decimals
    QString period_end_date;         // 打印期末日期而非实际日期: "1", "0" or anything else
    platform::text::OleDate today = 0;
};

// The name inside a placeholder cell: the whole text begins with "[" and
// ends with "]" ("[摘要1" is no placeholder and keeps its text).
std::optional<QString> placeholder_name(const QString& cell_text);

// The new text of a placeholder cell; the empty text for a name the
// templates do not know.
QString voucher_placeholder_text(const QString& name, const PageTexts& page, const VoucherPrintContext& ctx);

// Print-job names: "第 7 号凭证" for a voucher of one page, "第7号凭证 第2-3页"
// for a page of a longer one, "第7号凭证" for an A4 sheet and the standard
// sheet that follows it.
QString one_page_job_name(const QString& number);
QString page_job_name(const QString& number, int page, int page_count);
QString a4_job_name(const QString& number);

// The month folder and file of an exported page: <folder><Y>年<M>月/<n>号<p>.xlsx
// (folder ending in "/"), by the voucher's own date. Nothing when the date
// text or the number does not make a file name of this folder.
struct ExportPath {
    QString folder, file;
};
std::optional<ExportPath> voucher_export_path(const QString& export_folder, const PageTexts& page);

// One written cell of the exported sheet ("b2", text).
struct ExportCell {
    QString cell;
    QString text;
    bool operator==(const ExportCell&) const = default;
};
// The cells of an exported page in the order they are written; `unit` is
// the caption of the window's unit label ("单位：" and the company).
std::vector<ExportCell> voucher_export_cells(const PageTexts& page, const QString& unit);

// Writes the page into a workbook laid out as the voucher sheet and saves it
// as `file`; false, with the reason, when it was not saved.
bool save_voucher_workbook(const PageTexts& page, const QString& unit, const QString& file, QString* error = nullptr);

}  // namespace vouchers
