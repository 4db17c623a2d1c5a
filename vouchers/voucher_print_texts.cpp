/*
 * Turns one voucher page (PageTexts) into what the printed templates and the exported workbook
 * show. placeholder_name recognises a bracketed placeholder cell, and voucher_placeholder_text
 * fills it from the page and a VoucherPrintContext, which carries the company, the decimals, the
 * print-date mode and today. For export, voucher_export_path derives a month folder and file name
 * from the page's date and number. voucher_export_cells lists the written cells in order.
 * save_voucher_workbook first lays the fixed sheet from the kFixed and kLine tables, then writes
 * those cells with the look of the piece that starts at each one.
 */
#include "vouchers/voucher_print_texts.h"

#include <filesystem>
#include <map>

#include "platform/text/capitals.h"
#include "platform/text/numbers.h"
#include "platform/workbook/workbook.h"
#include "vouchers/voucher_texts.h"

namespace vouchers {

using namespace platform::text;
namespace wb = platform::workbook;

// The size check keeps a lone "[" from counting as both ends. "[科目1]" gives "科目1", and "[]" gives
// the empty name, which voucher_placeholder_text answers with the empty text.
std::optional<QString> placeholder_name(const QString& cell_text) {
    if (cell_text.size() < 2 || !cell_text.startsWith(u'[') || !cell_text.endsWith(u']')) return std::nullopt;
    return cell_text.mid(1, cell_text.size() - 2);
}

namespace {

// An empty cell stays empty rather than becoming a formatted zero. Otherwise only the number at
// the start of the cell text is taken and formatted with the given count of decimals.
QString amount_text(const QString& cell, int decimals) {
    return cell.isEmpty() ? QString() : format_number(leading_number(cell), decimals);
}

// The quantity of a line whose amount stands on the side given.
QString quantity_text(const LineTexts& line, bool debit_side) {
    const QString& q = line.quantity;
    // A quantity of "0", or none, prints nothing. Otherwise it prints only on the side where the
    // line has an amount, so a debit line's quantity shows under [数量n] and a credit line's under
    // [数量n2].
    if (q.isEmpty() || q == QLatin1String("0")) return {};
    return (debit_side ? line.debit : line.credit).isEmpty() ? QString() : q;
}

QString print_date_text(const PageTexts& page, const VoucherPrintContext& ctx) {
    int y = 0, m = 0, d = 0;
    // Mode "0" prints today's date. Mode "1" prints the last day of the page's own month, so a
    // page dated in February 2016 prints "2016.2.29". Any other mode, or an unreadable page date
    // in mode "1", prints nothing.
    if (ctx.period_end_date == QLatin1String("0")) {
        ymd_from_ole(ctx.today, y, m, d);
    } else if (ctx.period_end_date == QLatin1String("1")) {
        OleDate date = 0;
        if (!date_text_to_ole(page.date, date)) return {};
        ymd_from_ole(date, y, m, d);
        d = month_length(y, m);
    } else {
        return {};
    }
    // Month and day are not zero-padded: 5 March 2015 reads "2015.3.5".
    return QStringLiteral("%1.%2.%3").arg(y).arg(m).arg(d);
}

// "摘要3" → 3 with the prefix; line numbers 1 to 7 only.
int line_of(const QString& name, const QString& prefix) {
    // The name must be the prefix plus exactly one character, so "摘要12" is rejected here. A
    // non-digit last character falls outside 1 to kLinesPerPage and gives 0 as well.
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 1) return 0;
    const int n = name.back().unicode() - u'0';
    return n >= 1 && n <= kLinesPerPage ? n : 0;
}

}  // namespace

QString voucher_placeholder_text(const QString& name, const PageTexts& page, const VoucherPrintContext& ctx) {
    // Names are tried in turn and the first match decides; a name that matches none gives the
    // empty text.
    if (name == QStringLiteral("单位")) return QStringLiteral("核算单位：") + ctx.company;
    if (name == QStringLiteral("日期")) return QStringLiteral(" ") + page.date;
    if (name == QStringLiteral("编号")) return QStringLiteral("第 ") + page.number + QStringLiteral(" 号");
    if (name == QStringLiteral("附件数")) return page.attachments;
    if (name == QStringLiteral("编制")) return page.preparer;
    if (name == QStringLiteral("审核")) return page.auditor;
    if (name == QStringLiteral("登账")) return page.poster;
    if (name == QStringLiteral("页号")) {
        // A voucher of a single page shows no page number, while page 2 of 3 shows "2/3".
        if (page.page == page.page_count && page.page_count == 1) return {};
        return QStringLiteral("%1/%2").arg(page.page).arg(page.page_count);
    }
    if (name == QStringLiteral("借方合计"))
        return page.debit_total.isEmpty() ? QString() : QStringLiteral("￥") + amount_text(page.debit_total, ctx.amount_decimals);
    if (name == QStringLiteral("贷方合计"))
        return page.credit_total.isEmpty() ? QString()
                                           : QStringLiteral("￥") + amount_text(page.credit_total, ctx.amount_decimals);
    // The capitals show only when both totals are present, and they are read from the credit total
    // alone.
    if (name == QStringLiteral("合计")) {
        if (page.debit_total.isEmpty() || page.credit_total.isEmpty()) return {};
        return amount_in_capitals(leading_number(page.credit_total));
    }
    if (name == QStringLiteral("打印日期")) return print_date_text(page, ctx);
    // line_of gives 0 for any name outside the prefix or the line range, so the index n - 1 stays
    // within 0 to kLinesPerPage - 1.
    if (int n = line_of(name, QStringLiteral("摘要"))) return page.lines[n - 1].summary;
    if (int n = line_of(name, QStringLiteral("科目"))) return page.lines[n - 1].account;
    if (int n = line_of(name, QStringLiteral("借方金额"))) return amount_text(page.lines[n - 1].debit, ctx.amount_decimals);
    if (int n = line_of(name, QStringLiteral("贷方金额"))) return amount_text(page.lines[n - 1].credit, ctx.amount_decimals);
    // "数量3" has size 3 and is taken here as a debit-side quantity. "数量32" is one character too
    // long for line_of and falls through to the next test.
    if (int n = line_of(name, QStringLiteral("数量"))) return quantity_text(page.lines[n - 1], true);
    // [数量12] … [数量72]: the line number followed by 2, a credit line's quantity.
    if (name.size() == 4 && name.startsWith(QStringLiteral("数量")) && name.back() == u'2') {
        if (int n = line_of(name.left(3), QStringLiteral("数量"))) return quantity_text(page.lines[n - 1], false);
    }
    return {};
}

QString one_page_job_name(const QString& number) { return QStringLiteral("第 ") + number + QStringLiteral(" 号凭证"); }

QString page_job_name(const QString& number, int page, int page_count) {
    return QStringLiteral("第%1号凭证 第%2-%3页").arg(number).arg(page).arg(page_count);
}

QString a4_job_name(const QString& number) { return QStringLiteral("第") + number + QStringLiteral("号凭证"); }

std::optional<ExportPath> voucher_export_path(const QString& export_folder, const PageTexts& page) {
    OleDate date = 0;
    int number = 0;
    // whole_number only accepts the number; the file name below uses page.number as the text
    // stands.
    if (!date_text_to_ole(page.date, date) || !whole_number(page.number, number)) return std::nullopt;
    int y, m, d;
    ymd_from_ole(date, y, m, d);
    QString folder = export_folder;
    // A folder that already ends in "/" does not get a second one.
    if (!folder.endsWith(u'/')) folder += u'/';
    ExportPath p;
    // A page dated 5 March 2015, numbered "7", page 2, under "out" gives the folder "out/2015年3月"
    // and the file "out/2015年3月/7号2.xlsx".
    p.folder = folder + QStringLiteral("%1年%2月").arg(y).arg(m);
    p.file = p.folder + QStringLiteral("/%1号%2.xlsx").arg(page.number).arg(page.page);
    return p;
}

namespace {

// An amount box holds an amount unless it is empty, "0" or "0.00".
bool holds_amount(const QString& text) {
    return !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("0.00");
}

// Column letters stay lower case, so ('f', 5) gives "f5".
QString cell_name(char column, int row) { return QString(QChar(column)) + QString::number(row); }

}  // namespace

std::vector<ExportCell> voucher_export_cells(const PageTexts& page, const QString& unit) {
    std::vector<ExportCell> out;
    const auto put = [&](char col, int row, const QString& text) { out.push_back({cell_name(col, row), text}); };
    put('b', 2, unit);
    put('d', 2, page.date);
    put('g', 2, QStringLiteral("编号：") + page.number + QStringLiteral("      ") + QString::number(page.page) + u'/' +
                    QString::number(page.page_count) + QStringLiteral("页"));
    for (int n = 1; n <= kLinesPerPage; ++n) put('b', 2 * n + 2, page.lines[n - 1].summary);
    for (int n = 1; n <= kLinesPerPage; ++n) put('c', 2 * n + 2, page.lines[n - 1].account);
    for (int n = 1; n <= kLinesPerPage; ++n) {
        const LineTexts& l = page.lines[n - 1];
        // A line's quantity goes to the debit column when the debit box holds an amount, and
        // otherwise to the credit column when that one does. A line with neither gets no quantity
        // cell, so the length of the list varies.
        if (holds_amount(l.debit))
            put('f', 2 * n + 2, l.quantity);
        else if (holds_amount(l.credit))
            put('g', 2 * n + 2, l.quantity);
    }
    for (int n = 1; n <= kLinesPerPage; ++n) put('f', 2 * n + 3, page.lines[n - 1].debit);
    for (int n = 1; n <= kLinesPerPage; ++n) put('g', 2 * n + 3, page.lines[n - 1].credit);
    put('f', 18, page.debit_total);
    put('g', 18, page.credit_total);
    put('b', 19, QStringLiteral("制单：") + page.preparer);
    put('c', 19, QStringLiteral("审核：") + page.auditor);
    put('f', 19, QStringLiteral("记账：") + page.poster);
    put('g', 19, QStringLiteral("附件张数：") + page.attachments);
    return out;
}

// The layout of the voucher sheet, as data: column widths, row heights and
// the pieces (a cell or a merged block with its look and fixed text). The
// line pieces stand once for line 1 (rows 4 and 5: the quantity above the
// amount) and repeat two rows lower for each further line.
namespace {

// Each look becomes one workbook format through format_of; every ruled look draws a thin border on
// all four sides.
enum class Look { title, left, centre, right, head, ruled_text, ruled_quantity, ruled_amount, ruled_centre };

// first and last are lower-case cell names, parsed by wb::parse_cell_name when the piece is laid.
struct Piece {
    const char* first;
    const char* last;  // null: a single cell
    Look look;
    const char* text;  // fixed text, or null
};

// Index 0 is column a, the narrow margin column.
constexpr double kColumnWidths[] = {2, 22, 14, 10, 10, 16, 16};  // a … g

struct RowHeight {
    int row;  // from 1
    double points;
};
// These rows are counted from 1 and converted when set. The line rows 4 to 17 are sized in
// save_voucher_workbook instead.
constexpr RowHeight kRowHeights[] = {{1, 32}, {2, 20}, {3, 20}, {18, 20}, {19, 20}};
constexpr double kQuantityRowPoints = 12, kAmountRowPoints = 18;

constexpr Piece kFixed[] = {
    {"b1", "g1", Look::title, "记  账  凭  证"},
    {"b2", "c2", Look::left, nullptr},
    {"d2", "e2", Look::centre, nullptr},
    {"g2", nullptr, Look::right, nullptr},
    {"b3", nullptr, Look::head, "摘    要"},
    {"c3", "e3", Look::head, "会 计 科 目"},
    {"f3", nullptr, Look::head, "借方金额"},
    {"g3", nullptr, Look::head, "贷方金额"},
    {"b18", "e18", Look::ruled_centre, "合    计"},
    {"f18", nullptr, Look::ruled_amount, nullptr},
    {"g18", nullptr, Look::ruled_amount, nullptr},
    {"b19", nullptr, Look::left, nullptr},
    {"c19", nullptr, Look::left, nullptr},
    {"f19", nullptr, Look::left, nullptr},
    {"g19", nullptr, Look::left, nullptr},
};

constexpr Piece kLine[] = {
    {"b4", "b5", Look::ruled_text, nullptr},
    {"c4", "e5", Look::ruled_text, nullptr},
    {"f4", nullptr, Look::ruled_quantity, nullptr},
    {"g4", nullptr, Look::ruled_quantity, nullptr},
    {"f5", nullptr, Look::ruled_amount, nullptr},
    {"g5", nullptr, Look::ruled_amount, nullptr},
};

// Every look starts from 宋体 at 10 points, vertically centred, and changes only what its case
// lists. The title is the one look at 18 points, and the quantity look is the one at 8.
wb::Format format_of(Look look) {
    wb::Format f;
    f.font_name = "宋体";
    f.font_size = 10;
    f.vertical = wb::VAlign::centre;
    const auto ruled = [&f] { f.left = f.top = f.right = f.bottom = wb::Line::thin; };
    switch (look) {
    case Look::title:
        f.font_size = 18;
        f.bold = true;
        f.underline = true;
        f.horizontal = wb::HAlign::centre;
        break;
    case Look::left: f.horizontal = wb::HAlign::left; break;
    case Look::centre: f.horizontal = wb::HAlign::centre; break;
    case Look::right: f.horizontal = wb::HAlign::right; break;
    case Look::head:
        ruled();
        f.bold = true;
        f.horizontal = wb::HAlign::centre;
        break;
    case Look::ruled_text:
        ruled();
        f.horizontal = wb::HAlign::left;
        f.wrap = true;
        break;
    case Look::ruled_quantity:
        ruled();
        f.font_size = 8;
        f.horizontal = wb::HAlign::left;
        break;
    case Look::ruled_amount:
        ruled();
        f.horizontal = wb::HAlign::right;
        break;
    case Look::ruled_centre:
        ruled();
        f.horizontal = wb::HAlign::centre;
        break;
    }
    return f;
}

// formats maps the (row, column) of each piece's first cell to its format, so
// save_voucher_workbook can give a written cell the look already laid there.
struct Sheet {
    wb::Workbook book;
    std::map<std::pair<int, int>, wb::FormatId> formats;  // of the pieces' first cells

    void lay(const Piece& p, int row_shift) {
        wb::CellRef first = *wb::parse_cell_name(p.first);
        wb::CellRef last = p.last ? *wb::parse_cell_name(p.last) : first;
        // The shift moves a line piece down two rows per line: "f4" laid with shift 4 lands on f8.
        first.row += row_shift;
        last.row += row_shift;
        // A fresh format is added for each piece laid, not one per look.
        const wb::FormatId id = book.add_format(format_of(p.look));
        // Every cell of the block carries the look, so its ruling shows all round.
        for (int r = first.row; r <= last.row; ++r)
            for (int c = first.col; c <= last.col; ++c) book.set_format({r, c}, id);
        formats[{first.row, first.col}] = id;
        // The fixed text is written into the first cell, which the merge below then spans.
        if (p.text) book.set_text(first, p.text, id);
        if (p.last) book.merge(first, last);
    }
};

}  // namespace

bool save_voucher_workbook(const PageTexts& page, const QString& unit, const QString& file, QString* error) {
    Sheet s;
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c) s.book.set_column_width(c, kColumnWidths[c]);
    for (const RowHeight& h : kRowHeights) s.book.set_row_height(h.row - 1, h.points);
    // The fixed pieces go first, then each line's pieces with its rows sized. For n = 0 the
    // zero-based rows 3 and 4 are sheet rows 4 and 5, the quantity row and the amount row.
    for (const Piece& p : kFixed) s.lay(p, 0);
    for (int n = 0; n < kLinesPerPage; ++n) {
        s.book.set_row_height(3 + 2 * n, kQuantityRowPoints);
        s.book.set_row_height(4 + 2 * n, kAmountRowPoints);
        for (const Piece& p : kLine) s.lay(p, 2 * n);
    }
    for (const ExportCell& cell : voucher_export_cells(page, unit)) {
        const wb::CellRef at = *wb::parse_cell_name(cell.cell.toStdString());
        const auto f = s.formats.find({at.row, at.col});
        // A cell with no piece starting at it is written with the default FormatId.
        s.book.set_text(at, cell.text.toStdString(), f == s.formats.end() ? wb::FormatId{} : f->second);
    }
    std::string why;
    const bool saved = s.book.save(std::filesystem::path(file.toStdString()), &why);
    // save reports its reason in why. The reason is copied to error only when saving failed and an
    // error pointer was given.
    if (!saved && error) *error = QString::fromStdString(why);
    return saved;
}

}  // namespace vouchers
