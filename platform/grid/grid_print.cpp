/*
 * Lays a grid data source out on pages and sends them to a printer, a PDF file, a preview dialog
 * or an installed capture. Pages splits the non-heading rows and columns into bands that fit the
 * printable area once the headings and an optional page-number strip are taken out. Page i uses
 * row band i % row bands and column band i / row bands, so pages run down first. paint_page draws
 * four areas per page through paint_cells, and render repeats it on a QPrinter. When a capture is
 * active, each page is instead painted onto a text-recording device and handed over, together with
 * printed_page's cell list, in millimetres.
 */
#include "platform/grid/grid_print.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/grid/cell_painter.h"
#include "platform/grid/data_source.h"
#include "platform/grid/print_capture.h"

namespace platform::grid {

namespace {

// Used as the document name whenever the caller passes an empty job name.
const QString kDefaultJobName = QStringLiteral("Varnel表格");

// Windows paper size codes of the named papers 1–16.
constexpr int kNamedPapers[] = {8, 9, 11, 12, 13, 15, 93, 94, 1, 5, 7, 6, 3, 18, 4, 14};

// Papers from 1000 on, in millimetres as the paper list shows them. Qt's
// Windows-code lookup gives the unrotated paper for a rotated one, so the
// sizes are kept here.
struct ListedPaper {
    // Width and height in millimetres, in the orientation given.
    int code, width, height;
};
constexpr ListedPaper kListedPapers[] = {
    {1001, 216, 279}, {1002, 279, 432}, {1003, 432, 279}, {1004, 216, 355}, {1005, 140, 216},
    {1006, 184, 267}, {1007, 297, 420}, {1008, 210, 297}, {1010, 148, 210}, {1011, 257, 364},
    {1012, 182, 257}, {1013, 216, 330}, {1014, 215, 275}, {1015, 254, 355}, {1016, 279, 432},
    {1017, 216, 279}, {1018, 98, 225}, {1019, 105, 241}, {1020, 114, 263}, {1021, 121, 279},
    {1022, 127, 292}, {1023, 432, 558}, {1024, 558, 863}, {1025, 863, 1117}, {1026, 110, 220},
    {1027, 162, 229}, {1028, 324, 458}, {1029, 229, 324}, {1030, 114, 162}, {1031, 114, 229},
    {1032, 250, 353}, {1033, 176, 250}, {1034, 176, 125}, {1035, 110, 230}, {1036, 98, 190},
    {1037, 92, 165}, {1038, 378, 279}, {1039, 216, 305}, {1040, 216, 330}, {1041, 250, 353},
    {1042, 100, 148}, {1043, 228, 279}, {1044, 254, 279}, {1045, 381, 279}, {1046, 220, 220},
    {1049, 241, 305}, {1050, 241, 381}, {1051, 305, 457}, {1052, 235, 322}, {1053, 216, 279},
    {1054, 210, 297}, {1055, 241, 305}, {1056, 227, 356}, {1057, 305, 487}, {1058, 216, 322},
    {1059, 210, 330}, {1060, 148, 210}, {1061, 182, 257}, {1062, 322, 445}, {1063, 174, 235},
    {1064, 201, 276}, {1065, 420, 594}, {1066, 297, 420}, {1067, 322, 445}, {1068, 200, 148},
    {1069, 105, 148}, {1070, 240, 332}, {1071, 216, 277}, {1072, 120, 235}, {1073, 90, 205},
    {1074, 279, 216}, {1075, 420, 297}, {1076, 297, 210}, {1077, 210, 148}, {1078, 364, 257},
    {1079, 257, 182}, {1080, 148, 100}, {1081, 148, 200}, {1082, 148, 105}, {1083, 332, 240},
    {1084, 277, 216}, {1085, 235, 120}, {1086, 205, 90}, {1087, 128, 182}, {1088, 182, 128},
    {1090, 105, 235}, {1091, 235, 105}, {1092, 188, 260}, {1093, 130, 184}, {1094, 140, 203},
    {1095, 102, 165}, {1096, 102, 176}, {1097, 125, 176}, {1098, 110, 208}, {1099, 110, 220},
    {1100, 120, 230}, {1101, 160, 230}, {1102, 120, 309}, {1103, 229, 324}, {1104, 324, 458},
    {1105, 260, 188}, {1106, 184, 130}, {1107, 203, 140}, {1108, 165, 102}, {1109, 176, 102},
    {1110, 176, 125}, {1111, 208, 110}, {1112, 220, 110}, {1113, 230, 120}, {1114, 230, 160},
    {1115, 309, 120}, {1116, 324, 229}, {1117, 458, 324}
};

// Negative margins become 0, a non-positive scale becomes 100, and any orientation other than 1
// becomes 0. page_layout reads 0 as portrait.
PageSetup normalised(PageSetup s) {
    for (int* m : {&s.margin_left, &s.margin_top, &s.margin_right, &s.margin_bottom}) *m = std::max(*m, 0);
    if (s.scale <= 0) s.scale = 100;
    if (s.orientation != 1) s.orientation = 0;
    return s;
}

double span(const DataSource& ds, int first, int last, double unit, int (DataSource::*size)(int) const) {
    double total = 0;
    // Each size is rounded to whole pixels before adding, so the total can differ from rounding
    // the sum. Three sizes of 10.4 px add to 30, not 31. An empty range gives 0.
    for (int i = first; i <= last; ++i) total += std::round((ds.*size)(i) * unit);
    return total;
}

// Where a page that begins at row (column) `from` ends, given that `at` no
// longer fits: before `at`, or earlier, before the first row of a merged
// block that the break would cut, when that block fits on a page of its own
// (a merged cell cut in two prints half its text on each page).
int page_break(const DataSource& ds, bool rows, int from, int at, double room, double unit,
               int (DataSource::*size)(int) const) {
    // Repeats until nothing moves, because pulling the break back can cut a block that starts even
    // earlier. For example, with a page from 5 and at 12, block 10..13 moves the break to 10.
    // Block 8..11 is now cut, so it moves again to 8.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Block& m : ds.merges()) {
            const int start = rows ? m.row : m.column, end = rows ? m.last_row() : m.last_column();
            // The condition start > from keeps the page's own first row, so the page being closed
            // never ends up empty. A block too big for a page is left cut.
            if (start > from && start < at && end >= at && span(ds, start, end, unit, size) <= room) {
                at = start;
                moved = true;
            }
        }
    }
    return at;
}

// Ranges of rows (or columns) first..last that fit `room` device pixels each;
// a row taller than the room gets a page of its own.
std::vector<std::pair<int, int>> bands(int first, int last, double room, double unit, const DataSource& ds,
                                       bool rows) {
    // Chooses row heights or column widths through a member pointer, so the same loop serves both
    // directions.
    const auto size = rows ? &DataSource::row_height : &DataSource::column_width;
    std::vector<std::pair<int, int>> out;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double s = std::round((ds.*size)(i) * unit);
        if (out.empty()) {
            out.push_back({i, i});
        } else if (used + s > room && used > 0) {
            const int at = page_break(ds, rows, out.back().first, i, room, unit, size);
            out.back().second = at - 1;
            out.push_back({at, i});
            // The break may have moved back past rows already counted. Those rows move to the new
            // band, so its used room is recounted from them.
            used = span(ds, at, i - 1, unit, size);
        }
        out.back().second = i;
        used += s;
    }
    // An empty range, for example when every row is a heading row, still yields one empty band
    // {first, first-1}. That keeps at least one page.
    if (out.empty()) out.push_back({first, first - 1});
    return out;
}

// The pages of a data source on a page of `page` device pixels: heading rows
// and columns on every page, the other rows and columns split to fit, pages
// ordered down, then across.
struct Pages {
    Pages(const DataSource& ds, const QSizeF& page, double dpi) {
        const PageSetup& setup = ds.page_setup();
        // unit turns grid sizes into device pixels at the print scale. A non-positive scale counts
        // as 100.
        unit = unit_for(dpi, setup.scale > 0 ? setup.scale : 100);
        // Heading counts are clamped to the grid, so a heading count larger than the grid cannot
        // reach past it.
        heading_rows = std::min(ds.heading_rows(), ds.row_count());
        heading_columns = std::min(ds.heading_columns(), ds.column_count());
        // The number strip is 50 grid units tall at 100% scale, whatever the print scale.
        number_height = setup.page_number ? std::round(50 * unit_for(dpi, 100)) : 0;
        heading_height = span(ds, 1, heading_rows, unit, &DataSource::row_height);
        heading_width = span(ds, 1, heading_columns, unit, &DataSource::column_width);
        // Body rows get the page height minus the heading rows and the number strip. Body columns
        // get the width minus the heading columns.
        rows = bands(heading_rows + 1, ds.row_count(), page.height() - heading_height - number_height,
                     unit, ds, true);
        columns = bands(heading_columns + 1, ds.column_count(), page.width() - heading_width, unit, ds,
                        false);
    }
    // At least 1, because bands never returns an empty list.
    int count() const { return int(rows.size() * columns.size()); }

    double unit;
    int heading_rows, heading_columns;
    double number_height, heading_height, heading_width;
    std::vector<std::pair<int, int>> rows, columns;
};

// Page numbers shown to the reader start at 1.
QString page_number_text(int index) { return QStringLiteral("第 %1 页").arg(index + 1); }

void paint_page(QPainter& p, const DataSource& ds, const Pages& pages, int index, const QRectF& page) {
    // For example, with 3 row bands, index 4 uses row band 1 and column band 1.
    const auto [r0, r1] = pages.rows[size_t(index) % pages.rows.size()];
    const auto [c0, c1] = pages.columns[size_t(index) / pages.rows.size()];
    const double hx = pages.heading_width, hy = pages.heading_height;
    const PaintStyle style{pages.unit, false, {}};
    const QRectF body(page.left(), page.top(), page.width(), page.height() - pages.number_height);
    // Each area is placed at an offset from the body's corner. It is clipped to the body, so cells
    // cannot spill into the number strip.
    auto area = [&](int fr, int lr, int fc, int lc, double x, double y, double w, double h) {
        paint_cells(p, ds, PaintArea{fr, lr, fc, lc, body.topLeft() + QPointF(x, y),
                                     QRectF(body.topLeft() + QPointF(x, y), QSizeF(w, h)) & body},
                    style);
    };
    const double rest_w = body.width() - hx, rest_h = body.height() - hy;
    // The four calls draw the heading corner, the heading rows over this page's columns, the
    // heading columns beside this page's rows, and the body.
    area(1, pages.heading_rows, 1, pages.heading_columns, 0, 0, hx, hy);
    area(1, pages.heading_rows, c0, c1, hx, 0, rest_w, hy);
    area(r0, r1, 1, pages.heading_columns, 0, hy, hx, rest_h);
    area(r0, r1, c0, c1, hx, hy, rest_w, rest_h);
    if (pages.number_height > 0) {
        QFont font(CellFormat().font_name);
        // The default cell font size in tenths of a millimetre, converted to points without the
        // half-point rounding.
        font.setPointSizeF(CellFormat().font_size / 254.0 * 72);
        p.setFont(font);
        p.setPen(Qt::black);
        // Right-aligned in the strip under the body.
        p.drawText(QRectF(page.left(), page.bottom() - pages.number_height, page.width(), pages.number_height),
                   Qt::AlignRight | Qt::AlignVCenter, page_number_text(index));
    }
}

void configure(QPrinter& printer, const DataSource& ds, const QString& job_name) {
    // When the page setup names no usable paper, the printer's current page size is kept.
    printer.setPageLayout(page_layout(ds.page_setup(), printer.pageLayout().pageSize()));
    printer.setDocName(job_name.isEmpty() ? kDefaultJobName : job_name);
}

// Paints every page; false when the printer cannot be painted on.
bool render(const DataSource& ds, QPrinter& printer) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    // The page starts at (0, 0) and is sized to the paint rectangle, so margins are already left
    // out.
    const QRectF page(QPointF(), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const Pages pages(ds, page.size(), printer.resolution());
    for (int i = 0; i < pages.count(); ++i) {
        // A new page is started only between pages. If it fails, printing stops.
        if (i > 0 && !printer.newPage()) return false;
        paint_page(p, ds, pages, i, page);
    }
    return p.end();
}

// Where paint_page puts the edge before row (column) `i` of an area whose
// first row is `first`, last `last`, beginning at `origin`: as the cell
// painter places it.
double edge(const DataSource& ds, int i, int first, int last, double origin, double unit,
            int (DataSource::*size)(int) const) {
    // Sizes are summed first and then rounded, matching the cell painter. span() rounds each size
    // instead.
    const auto sum = [&](int from, int to) {
        double total = 0;
        for (int k = from; k <= to; ++k) total += (ds.*size)(k);
        return total;
    };
    // Rows before the area get negative offsets from its origin.
    if (i < first) return origin + std::round(-sum(i, first - 1) * unit);
    if (i <= last + 1) return origin + std::round(sum(first, i - 1) * unit);
    // Past the area's end, the distance across the area and the distance beyond it are rounded
    // separately. For example, with first 3 and last 5, i = 7 gives round(sum(3..5)*unit) +
    // round(sum(6..6)*unit).
    return origin + std::round(sum(first, last) * unit) + std::round(sum(last + 1, i - 1) * unit);
}

// The device rectangle of a block on page `index`, in the area paint_page
// paints its first cell in.
QRectF block_box(const DataSource& ds, const Pages& pages, int index, const Block& b) {
    const auto [r0, r1] = pages.rows[size_t(index) % pages.rows.size()];
    const auto [c0, c1] = pages.columns[size_t(index) / pages.rows.size()];
    // A block starting in the heading rows or columns is measured in the heading area, from offset
    // 0. Otherwise it is measured in the page's body area.
    const bool heading_row = b.row <= pages.heading_rows, heading_column = b.column <= pages.heading_columns;
    const int fr = heading_row ? 1 : r0, lr = heading_row ? pages.heading_rows : r1;
    const int fc = heading_column ? 1 : c0, lc = heading_column ? pages.heading_columns : c1;
    const double top = heading_row ? 0 : pages.heading_height, left = heading_column ? 0 : pages.heading_width;
    const auto row_edge = [&](int r) { return edge(ds, r, fr, lr, top, pages.unit, &DataSource::row_height); };
    const auto column_edge = [&](int c) {
        return edge(ds, c, fc, lc, left, pages.unit, &DataSource::column_width);
    };
    return QRectF(QPointF(column_edge(b.column), row_edge(b.row)),
                  QPointF(column_edge(b.last_column() + 1), row_edge(b.last_row() + 1)));
}

// The text a cell shows on paper, as the cell painter draws it; "" for a
// picture or a text it does not draw.
QString printed_text(const DataSource& ds, int row, int column) {
    const CellFormat& f = ds.format(row, column);
    // A cell with a non-positive font size counts as drawing no text.
    if (f.cell_type == cell_type::kPictureData || f.cell_type == cell_type::kPictureFile || f.font_size <= 0)
        return {};
    QString text = ds.text(row, column);
    // Stars keep the text's length. The line-break conversion is skipped.
    if (f.password) return QString(text.size(), u'*');
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Sums unrounded sizes. It is used only to tell hidden cells and blocks (total 0) from visible
// ones.
int size_of(const DataSource& ds, int first, int last, int (DataSource::*size)(int) const) {
    int total = 0;
    for (int i = first; i <= last; ++i) total += (ds.*size)(i);
    return total;
}

// The cells with text on page `index`, in the order a reader meets them.
PrintedPage printed_page(const DataSource& ds, const Pages& pages, int index) {
    const auto [r0, r1] = pages.rows[size_t(index) % pages.rows.size()];
    const auto [c0, c1] = pages.columns[size_t(index) / pages.rows.size()];
    std::vector<int> rows, columns;
    // Heading rows and columns come first, then this page's band, so the order matches the painted
    // layout.
    for (int r = 1; r <= pages.heading_rows; ++r) rows.push_back(r);
    for (int r = r0; r <= r1; ++r) rows.push_back(r);
    for (int c = 1; c <= pages.heading_columns; ++c) columns.push_back(c);
    for (int c = c0; c <= c1; ++c) columns.push_back(c);

    PrintedPage page;
    std::vector<Block> listed;
    for (int r : rows)
        for (int c : columns) {
            int row = r, column = c;
            if (const std::optional<Block> m = ds.merge_at(r, c)) {
                // Each merged block is listed once, where it is first met. Its text comes from its
                // top-left cell even when that cell is off this page.
                if (std::find(listed.begin(), listed.end(), *m) != listed.end()) continue;
                listed.push_back(*m);
                // A block hidden entirely in either direction is skipped.
                if (size_of(ds, m->row, m->last_row(), &DataSource::row_height) <= 0 ||
                    size_of(ds, m->column, m->last_column(), &DataSource::column_width) <= 0)
                    continue;
                row = m->row;
                column = m->column;
            } else if (ds.row_height(r) <= 0 || ds.column_width(c) <= 0) {
                continue;
            }
            const QString text = printed_text(ds, row, column);
            if (text.isEmpty()) continue;
            // An unmerged cell is measured as a one-cell block.
            const Block cell = ds.merge_at(row, column).value_or(Block{row, column, 1, 1});
            page.cells.push_back({row, column, text, block_box(ds, pages, index, cell)});
        }
    // Left unset when the layout has no number strip.
    if (pages.number_height > 0) page.page_number = page_number_text(index);
    return page;
}

// A paint device that draws nothing and keeps every piece of text painted on
// it, with its box: what a page would show, for the capture.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // Only the transform is kept from state changes. Recorded boxes are mapped through the
        // transform in force when the text was drawn.
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        // The item is positioned at its baseline. The box runs from ascent above the baseline to
        // descent below it, with the item's width.
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        drawn.push_back({item.text(), transform_.mapRect(box), item.font().pointSizeF()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> drawn;  // box in device pixels, size in points

private:
    QTransform transform_;
};

// Reports the given size and dpi, so QPainter lays text out as it would on the printer. For
// example, a width of 4961 px at 600 dpi reports 4961 * 25.4 / 600 ≈ 210 mm.
class TextRecordingDevice : public QPaintDevice {
public:
    TextRecordingDevice(const QSizeF& size, int dpi) : size_(size.toSize()), dpi_(dpi) {}
    // The engine is mutable because paintEngine() is const.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnText>& drawn() { return engine_.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return int(std::lround(size_.width() * 25.4 / dpi_));
        case PdmHeightMM: return int(std::lround(size_.height() * 25.4 / dpi_));
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        default: return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
    int dpi_;
    mutable TextRecorder engine_;
};

// Hands the job to the installed capture in place of `printer`, with the
// pages `printer` would print.
void capture(CapturePrinting& to, const DataSource& ds, QPrinter& printer, const QString& job_name,
             PrintTarget target) {
    // The printer is configured first, so the layout and job name reflect the page setup just as
    // for a real print.
    configure(printer, ds, job_name);
    const QPageLayout layout = printer.pageLayout();
    const Pages pages(ds, layout.paintRectPixels(printer.resolution()).size(), printer.resolution());
    PrintJob job;
    job.name = printer.docName();
    job.target = target;
    // Only a PDF job records an output file.
    if (target == PrintTarget::pdf) job.file = printer.outputFileName();
    job.paper = ds.page_setup().paper;
    job.page_size = layout.pageSize();
    job.orientation = layout.orientation();
    job.margins_mm = layout.margins(QPageLayout::Millimeter);
    // Records the scale after normalising, so a stored 0 is reported as 100.
    job.scale = normalised(ds.page_setup()).scale;
    const QSizeF page_size = layout.paintRectPixels(printer.resolution()).size();
    // Millimetres per device pixel.
    const double mm = 25.4 / printer.resolution();
    for (int i = 0; i < pages.count(); ++i) {
        PrintedPage page = printed_page(ds, pages, i);
        // A fresh device per page, so drawn() holds only this page's text.
        TextRecordingDevice device(page_size, printer.resolution());
        QPainter painter(&device);
        paint_page(painter, ds, pages, i, QRectF(QPointF(), page_size));
        painter.end();
        const QTransform to_mm = QTransform::fromScale(mm, mm);
        for (DrawnText piece : device.drawn()) {
            piece.box = to_mm.mapRect(piece.box);
            // Points to millimetres. For example, 12 pt gives 12 / 72 * 25.4 ≈ 4.23 mm.
            piece.font_mm = piece.font_mm / 72 * 25.4;
            page.drawn.push_back(std::move(piece));
        }
        // Cell boxes are in device pixels like the drawn text, so they are scaled the same way.
        for (PrintedCell& cell : page.cells) cell.box = to_mm.mapRect(cell.box);
        job.pages.push_back(std::move(page));
    }
    to.record(std::move(job));
}

}  // namespace

// Checks in this order: an explicit width and height in millimetres wins; codes 1–16 go through
// kNamedPapers; other codes below 1000, including 0 and negative ones, give none; listed codes use
// their stored sizes.
std::optional<QPageSize> paper_size(const PageSetup& s) {
    if (s.paper_width_mm > 0 && s.paper_height_mm > 0)
        return QPageSize(QSizeF(s.paper_width_mm, s.paper_height_mm), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    if (s.paper >= 1 && s.paper <= int(std::size(kNamedPapers)))
        return QPageSize(QPageSize::id(kNamedPapers[s.paper - 1]));
    if (s.paper < 1000) return std::nullopt;
    const auto listed = std::find_if(std::begin(kListedPapers), std::end(kListedPapers),
                                     [&](const ListedPaper& p) { return p.code == s.paper; });
    if (listed != std::end(kListedPapers))
        return QPageSize(QSizeF(listed->width, listed->height), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    // Unlisted codes from 1000 on are taken as Windows code paper - 999. For example, 1009 looks
    // up 10. An unknown id gives none.
    const QPageSize::PageSizeId id = QPageSize::id(s.paper - 999);
    if (id == QPageSize::Custom) return std::nullopt;
    return QPageSize(id);
}

const QStringList& paper_list() {
    // Built once. Each item starts with its code before a colon, which paper_code reads back.
    static const QStringList items{
    QStringLiteral("0: #默认纸"), QStringLiteral("1: #A3纸: (297x420毫米)"),
    QStringLiteral("2: #A4纸: (210x297毫米)"), QStringLiteral("3: #A5纸: (148x210毫米)"),
    QStringLiteral("4: #B4纸: (250x354毫米)"), QStringLiteral("5: #B5纸: (182x257毫米)"),
    QStringLiteral("6: #四开: (215x275毫米)"), QStringLiteral("7: #十六开: (146x215毫米)"),
    QStringLiteral("8: #三十二开: (97x151毫米)"), QStringLiteral("9: #信纸: (216x279毫米)"),
    QStringLiteral("10: #法律用纸: (216x355毫米)"), QStringLiteral("11: #行政用纸: (184x266毫米)"),
    QStringLiteral("12: #声明: (140x216毫米)"), QStringLiteral("13: #小报: (279x432毫米)"),
    QStringLiteral("14: #笔记: (216x279毫米)"), QStringLiteral("15: #帐本: (432x279毫米)"),
    QStringLiteral("16: #对开纸: (216x330毫米)"), QStringLiteral("1001: 216x279"),
    QStringLiteral("1002: 279x432"), QStringLiteral("1003: 432x279"), QStringLiteral("1004: 216x355"),
    QStringLiteral("1005: 140x216"), QStringLiteral("1006: 184x267"), QStringLiteral("1007: 297x420"),
    QStringLiteral("1008: 210x297"), QStringLiteral("1010: 148x210"), QStringLiteral("1011: 257x364"),
    QStringLiteral("1012: 182x257"), QStringLiteral("1013: 216x330"), QStringLiteral("1014: 215x275"),
    QStringLiteral("1015: 254x355"), QStringLiteral("1016: 279x432"), QStringLiteral("1017: 216x279"),
    QStringLiteral("1018: 98x225"), QStringLiteral("1019: 105x241"), QStringLiteral("1020: 114x263"),
    QStringLiteral("1021: 121x279"), QStringLiteral("1022: 127x292"), QStringLiteral("1023: 432x558"),
    QStringLiteral("1024: 558x863"), QStringLiteral("1025: 863x1117"), QStringLiteral("1026: 110x220"),
    QStringLiteral("1027: 162x229"), QStringLiteral("1028: 324x458"), QStringLiteral("1029: 229x324"),
    QStringLiteral("1030: 114x162"), QStringLiteral("1031: 114x229"), QStringLiteral("1032: 250x353"),
    QStringLiteral("1033: 176x250"), QStringLiteral("1034: 176x125"), QStringLiteral("1035: 110x230"),
    QStringLiteral("1036: 98x190"), QStringLiteral("1037: 92x165"), QStringLiteral("1038: 378x279"),
    QStringLiteral("1039: 216x305"), QStringLiteral("1040: 216x330"), QStringLiteral("1041: 250x353"),
    QStringLiteral("1042: 100x148"), QStringLiteral("1043: 228x279"), QStringLiteral("1044: 254x279"),
    QStringLiteral("1045: 381x279"), QStringLiteral("1046: 220x220"), QStringLiteral("1049: 241x305"),
    QStringLiteral("1050: 241x381"), QStringLiteral("1051: 305x457"), QStringLiteral("1052: 235x322"),
    QStringLiteral("1053: 216x279"), QStringLiteral("1054: 210x297"), QStringLiteral("1055: 241x305"),
    QStringLiteral("1056: 227x356"), QStringLiteral("1057: 305x487"), QStringLiteral("1058: 216x322"),
    QStringLiteral("1059: 210x330"), QStringLiteral("1060: 148x210"), QStringLiteral("1061: 182x257"),
    QStringLiteral("1062: 322x445"), QStringLiteral("1063: 174x235"), QStringLiteral("1064: 201x276"),
    QStringLiteral("1065: 420x594"), QStringLiteral("1066: 297x420"), QStringLiteral("1067: 322x445"),
    QStringLiteral("1068: 200x148"), QStringLiteral("1069: 105x148"), QStringLiteral("1070: 240x332"),
    QStringLiteral("1071: 216x277"), QStringLiteral("1072: 120x235"), QStringLiteral("1073: 90x205"),
    QStringLiteral("1074: 279x216"), QStringLiteral("1075: 420x297"), QStringLiteral("1076: 297x210"),
    QStringLiteral("1077: 210x148"), QStringLiteral("1078: 364x257"), QStringLiteral("1079: 257x182"),
    QStringLiteral("1080: 148x100"), QStringLiteral("1081: 148x200"), QStringLiteral("1082: 148x105"),
    QStringLiteral("1083: 332x240"), QStringLiteral("1084: 277x216"), QStringLiteral("1085: 235x120"),
    QStringLiteral("1086: 205x90"), QStringLiteral("1087: 128x182"), QStringLiteral("1088: 182x128"),
    QStringLiteral("1090: 105x235"), QStringLiteral("1091: 235x105"), QStringLiteral("1092: 188x260"),
    QStringLiteral("1093: 130x184"), QStringLiteral("1094: 140x203"), QStringLiteral("1095: 102x165"),
    QStringLiteral("1096: 102x176"), QStringLiteral("1097: 125x176"), QStringLiteral("1098: 110x208"),
    QStringLiteral("1099: 110x220"), QStringLiteral("1100: 120x230"), QStringLiteral("1101: 160x230"),
    QStringLiteral("1102: 120x309"), QStringLiteral("1103: 229x324"), QStringLiteral("1104: 324x458"),
    QStringLiteral("1105: 260x188"), QStringLiteral("1106: 184x130"), QStringLiteral("1107: 203x140"),
    QStringLiteral("1108: 165x102"), QStringLiteral("1109: 176x102"), QStringLiteral("1110: 176x125"),
    QStringLiteral("1111: 208x110"), QStringLiteral("1112: 220x110"), QStringLiteral("1113: 230x120"),
    QStringLiteral("1114: 230x160"), QStringLiteral("1115: 309x120"), QStringLiteral("1116: 324x229"),
    QStringLiteral("1117: 458x324")};
    return items;
}

int paper_code(const QString& item) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    bool ok = false;
    // The text before the first colon, or the whole item when there is no colon, read as a number.
    // For example, "1008: 210x297" gives 1008 and "2.7: x" gives 2.
    const double code = (colon < 0 ? item : item.left(colon)).trimmed().toDouble(&ok);
    // Text that is not a number, infinite, or of magnitude 1e9 or more gives 0.
    return ok && std::isfinite(code) && std::abs(code) < 1e9 ? int(code) : 0;
}

// Margins are stored in tenths of a millimetre and given to the layout in millimetres.
QPageLayout page_layout(const PageSetup& setup, const QPageSize& fallback) {
    const PageSetup s = normalised(setup);
    return QPageLayout(paper_size(s).value_or(fallback),
                       s.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(s.margin_left / 10.0, s.margin_top / 10.0, s.margin_right / 10.0,
                                 s.margin_bottom / 10.0),
                       QPageLayout::Millimeter);
}

bool apply_page_setup(DataSource& ds, PageSetup setup) {
    setup = normalised(setup);
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // A4 is the fallback size when there is no default printer.
    const QPageSize fallback = printer.isNull() ? QPageSize(QPageSize::A4) : printer.defaultPageSize();
    const std::optional<QPageSize> paper = paper_size(setup);
    // The size check runs only when a paper is named, a default printer exists, and that printer
    // refuses custom sizes. An unmatched size is rejected.
    if (paper && !printer.isNull() && !printer.supportsCustomPageSizes()) {
        const auto sizes = printer.supportedPageSizes();
        if (std::none_of(sizes.begin(), sizes.end(), [&](const QPageSize& s) { return s.isEquivalentTo(*paper); }))
            return false;
    }
    const QPageLayout layout = page_layout(setup, fallback);
    const QSizeF full = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF m = layout.margins();
    // Rejects margins that leave no printable width or height. For example, on A4 (210 mm wide),
    // left and right margins of 1050 each make 105 + 105 = 210 and are rejected. On success the
    // normalised setup is stored.
    if (m.left() + m.right() >= full.width() || m.top() + m.bottom() >= full.height()) return false;
    ds.set_page_setup(setup);
    return true;
}

int page_count(const DataSource& ds, QPrinter& printer) {
    // Changes the printer's layout and document name as a side effect.
    configure(printer, ds, {});
    return Pages(ds, printer.pageLayout().paintRectPixels(printer.resolution()).size(), printer.resolution())
        .count();
}

QString print_failure_message(const QString& what, const QString& failed) {
    // Only an exact match with kNoPrinterText gets the dedicated message. Any other failure text
    // is appended to the generic one.
    if (failed == kNoPrinterText)
        return QStringLiteral("没有可用的打印机，%1未打印！请先在系统中安装打印机并设为默认打印机。").arg(what);
    return QStringLiteral("%1打印失败：").arg(what) + failed;
}

bool printer_available() {
    // An active capture decides availability.
    if (const CapturePrinting* to = CapturePrinting::active()) return to->printer_available();
    return !QPrinterInfo::defaultPrinter().isNull();
}

// Returns an empty string on success, otherwise a message. Under a capture, PDF output skips the
// printer availability and refusal checks.
QString print(const DataSource& ds, QPrinter& printer, const QString& job_name) {
    if (CapturePrinting* to = CapturePrinting::active()) {
        if (printer.outputFormat() != QPrinter::PdfFormat) {
            if (!to->printer_available()) return kNoPrinterText;
            if (!to->printer_refuses().isEmpty()) return to->printer_refuses();
        }
        capture(*to, ds, printer, job_name,
                printer.outputFormat() == QPrinter::PdfFormat ? PrintTarget::pdf : PrintTarget::printer);
        return {};
    }
    // A printer object made on a machine without printers names none, or
    // has turned into a PDF printer with no file to write.
    if (!printer.isValid() || (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty()) ||
        (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()))
        return kNoPrinterText;
    // The layout must be set before render reads the paint rectangle.
    configure(printer, ds, job_name);
    return render(ds, printer) ? QString() : QStringLiteral("打印失败");
}

QString print_to_pdf(const DataSource& ds, const QString& pdf_path, const QString& job_name) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf_path);
    // The result comes from print, so a capture can take the job here too.
    return print(ds, printer, job_name);
}

QString print_to_default_printer(const DataSource& ds, const QString& job_name) {
    if (CapturePrinting* to = CapturePrinting::active()) {
        // The capture stands in for the default printer: a PDF printer of
        // the same resolution gives the pages, and nothing is written.
        if (!to->printer_available()) return kNoPrinterText;
        if (!to->printer_refuses().isEmpty()) return to->printer_refuses();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        capture(*to, ds, printer, job_name, PrintTarget::printer);
        return {};
    }
    // Without a default printer, no QPrinter is made.
    if (QPrinterInfo::defaultPrinter().isNull()) return kNoPrinterText;
    QPrinter printer(QPrinter::HighResolution);
    return print(ds, printer, job_name);
}

QPrintPreviewDialog* open_preview(const DataSource& ds, QWidget* parent, const QString& job_name) {
    if (CapturePrinting* to = CapturePrinting::active()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        capture(*to, ds, printer, job_name, PrintTarget::preview);
        return nullptr;
    }
    auto* dialog = new QPrintPreviewDialog(parent);
    // The dialog deletes itself when closed, so the returned pointer must not be kept past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    configure(*dialog->printer(), ds, job_name);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [source = QPointer<const DataSource>(&ds)](QPrinter* printer) {
                         // render's result is not reported to the dialog.
                         if (source) render(*source, *printer);
                     });
    dialog->show();
    return dialog;
}

}  // namespace platform::grid
