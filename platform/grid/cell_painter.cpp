#include "platform/grid/cell_painter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/grid/data_source.h"
#include "platform/paths.h"
#include "platform/zip/regular_file.h"

namespace platform::grid {

namespace {

// The Windows Chinese fonts that templates name, mapped to the CJK fonts a
// Linux desktop has; without this, Chinese text falls back to whatever font
// the system picks first (often a Japanese one).
void substitute_chinese_fonts() {
    static const bool done = [] {
        const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
        const QStringList sans{QStringLiteral("Noto Sans CJK SC")};
        for (const char* name : {"宋体", "新宋体", "仿宋", "仿宋_GB2312", "楷体", "楷体_GB2312",
                                 "华文中宋", "华文宋体", "华文仿宋", "华文楷体"})
            QFont::insertSubstitutions(QString::fromUtf8(name), serif);
        for (const char* name : {"黑体", "微软雅黑", "华文细黑", "幼圆"})
            QFont::insertSubstitutions(QString::fromUtf8(name), sans);
        return true;
    }();
    (void)done;
}

// The smallest size (0.1 mm, about 4 pt) a text that does not fit its cell
// is made to fit at.
constexpr int kSmallestFittedFontSize = 15;

// A picture's pixels count as 96 per inch: 254 / 96 tenths of a millimetre each.
constexpr double kPictureUnitsPerPixel = 254.0 / 96.0;
// The largest picture file a cell shows.
constexpr qint64 kMaxPictureFileBytes = 16 << 20;

class AreaPainter {
public:
    AreaPainter(QPainter& p, const DataSource& ds, const PaintArea& a, const PaintStyle& s)
        : p_(p), ds_(ds), a_(a), s_(s) {
        substitute_chinese_fonts();
        for (int r = a.first_row, off = 0; r <= a.last_row + 1; off += ds.row_height(r++))
            ys_.push_back(a.origin.y() + std::round(off * s.unit));
        for (int c = a.first_column, off = 0; c <= a.last_column + 1; off += ds.column_width(c++))
            xs_.push_back(a.origin.x() + std::round(off * s.unit));
        for (const Block& m : ds.merges())
            if (m.row <= a.last_row && m.last_row() >= a.first_row && m.column <= a.last_column &&
                m.last_column() >= a.first_column)
                merges_.push_back(m);
    }

    void paint() {
        p_.save();
        p_.setClipRect(a_.clip, Qt::IntersectClip);
        for (int r = a_.first_row; r <= a_.last_row; ++r)
            for (int c = a_.first_column; c <= a_.last_column; ++c)
                if (!merge_of(r, c)) cell(r, c, cell_rect({r, c, 1, 1}));
        for (const Block& m : merges_) cell(m.row, m.column, cell_rect(m));
        if (s_.grid_lines) {
            QPen pen(s_.grid_colour, 0, Qt::DotLine);
            edges(pen, false);
        }
        QPen pen(Qt::black, std::max(1.0, std::floor(2 * s_.unit)), Qt::SolidLine, Qt::SquareCap);
        edges(pen, true);
        p_.restore();
    }

private:
    // Device position of the top edge of row r (any row, also outside the area).
    double y(int r) const { return position(r, a_.first_row, a_.last_row, ys_, &DataSource::row_height); }
    double x(int c) const {
        return position(c, a_.first_column, a_.last_column, xs_, &DataSource::column_width);
    }
    double position(int i, int first, int last, const std::vector<double>& known,
                    int (DataSource::*size)(int) const) const {
        if (i >= first && i <= last + 1) return known[size_t(i - first)];
        int64_t off = 0;
        if (i < first)
            for (int k = i; k < first; ++k) off -= (ds_.*size)(k);
        else
            for (int k = last + 1; k < i; ++k) off += (ds_.*size)(k);
        return known[i < first ? 0 : known.size() - 1] + std::round(double(off) * s_.unit);
    }
    QRectF cell_rect(const Block& b) const {
        return QRectF(QPointF(x(b.column), y(b.row)), QPointF(x(b.last_column() + 1), y(b.last_row() + 1)));
    }
    const Block* merge_of(int r, int c) const {
        for (const Block& m : merges_)
            if (m.contains(r, c)) return &m;
        return nullptr;
    }
    bool same_merge(int r1, int c1, int r2, int c2) const {
        const Block* m = merge_of(r1, c1);
        return m && m->contains(r2, c2);
    }

    void cell(int r, int c, const QRectF& rect) {
        if (rect.width() <= 0 || rect.height() <= 0) return;
        const CellFormat& f = ds_.format(r, c);
        if (f.back_colour != kNoColour) p_.fillRect(rect, to_qcolor(f.back_colour));
        if (f.cell_type == cell_type::kPictureData)
            picture(QImage::fromData(ds_.picture(r, c)), rect, f);
        else if (f.cell_type == cell_type::kPictureFile)
            picture(picture_file(ds_.text(r, c)), rect, f);
        else
            text(ds_.text(r, c), rect, f);
        diagonals(rect, f.lines);
    }

    // The picture a cell names: read only from a regular file (a FIFO or a
    // terminal would hold the paint until someone writes to it) and only up
    // to a size no picture of a form needs.
    static QImage picture_file(const QString& name) {
        if (name.isEmpty()) return {};
        const auto bytes = platform::zip::read_regular_file(
            QFileInfo(name).isRelative() ? platform::run_dir() + name : name, kMaxPictureFileBytes);
        return bytes ? QImage::fromData(*bytes) : QImage();
    }

    QFont font_of(const CellFormat& f, double size) const {
        QFont font(f.font_name);
        font.setPointSizeF(size * s_.unit * 72.0 / p_.device()->logicalDpiY());
        font.setBold(f.font_style & font_style::kBold);
        font.setItalic(f.font_style & font_style::kItalic);
        font.setUnderline(f.font_style & font_style::kUnderline);
        font.setStrikeOut(f.font_style & font_style::kStrikeout);
        return font;
    }

    // The metrics of a cell's own font, kept for the cells of the area that share it.
    const QFontMetricsF& own_metrics(const CellFormat& f) {
        const FontKey key{f.font_name, f.font_size, f.font_style};
        auto at = metrics_.find(key);
        if (at == metrics_.end())
            at = metrics_.emplace(key, QFontMetricsF(font_of(f, f.font_size), p_.device())).first;
        return at->second;
    }

    // Whether the text laid out with `flags` at `size` (0.1 mm) fits `room`.
    bool fits(const QString& t, const QRectF& room, const CellFormat& f, double size, int flags) const {
        const QRectF needed = QFontMetricsF(font_of(f, size), p_.device()).boundingRect(room, flags, t);
        return needed.width() <= room.width() && needed.height() <= room.height();
    }

    // The size (0.1 mm) and the line breaking a text is drawn with in `room`:
    // the cell's own size on the lines the text holds while they are not
    // wider than the room; else the largest size, down to
    // kSmallestFittedFontSize, at which the text broken into lines where the
    // room ends fits it whole, width and height. A text that fits at no such
    // size keeps the cell's size and is cut at the cell's edges.
    std::pair<double, int> fitted(const QString& t, const QRectF& room, const CellFormat& f, int flags) {
        const QFontMetricsF& own = own_metrics(f);
        double widest = 0;
        for (const QString& line : t.split(u'\n')) widest = std::max(widest, own.horizontalAdvance(line));
        if (widest <= room.width() || f.font_size <= kSmallestFittedFontSize) return {f.font_size, flags};
        const std::pair<double, int> as_it_was{f.font_size, flags};
        // Sizes scale the text's width and height alike: the sizes at which
        // its own lines fit across the room, and at which they, or one line
        // more, fit its height.
        const auto lines_fit = [&](qsizetype lines) {
            return f.font_size * room.height() / (lines * own.lineSpacing() - own.leading());
        };
        const qsizetype lines = t.count(u'\n') + 1;
        const double own_lines = std::min(f.font_size * room.width() / widest, lines_fit(lines));
        const double more_lines = std::min<double>(f.font_size, lines_fit(lines + 1));
        if (more_lines <= own_lines) {
            // Above the size its own lines fit at, no more lines fit the height:
            // they are only made smaller (a little more where the text's
            // shaping does not scale exactly).
            for (double size = own_lines; size >= kSmallestFittedFontSize; size *= 0.98)
                if (size < own_lines * 0.9) break;
                else if (fits(t, room, f, size, flags)) return {size, flags};
            if (own_lines < kSmallestFittedFontSize) return as_it_was;
        }
        flags |= Qt::TextWordWrap;
        double low = std::max<double>(kSmallestFittedFontSize, own_lines), high = std::max(low, more_lines);
        if (!fits(t, room, f, low, flags)) {
            low = kSmallestFittedFontSize;
            if (!fits(t, room, f, low, flags)) return as_it_was;
        }
        for (int step = 0; step < 6 && high - low > 0.05; ++step) {
            const double middle = (low + high) / 2;
            (fits(t, room, f, middle, flags) ? low : high) = middle;
        }
        return {low, flags};
    }

    void text(QString t, const QRectF& rect, const CellFormat& f) {
        if (t.isEmpty() || f.font_size <= 0) return;
        const int code = f.alignment <= alignment::kBottomRight ? f.alignment : alignment::kMiddleLeft;
        static constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static constexpr Qt::Alignment kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        const Qt::Alignment align = kHorizontal[(code - 1) % 3] | kVertical[(code - 1) / 3];
        if (f.password)
            t.fill(u'*');
        else
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const double margin = f.margin * s_.unit;
        const QRectF room = rect.adjusted(margin, 0, -margin, 0);
        const auto [size, flags] = fitted(t, room, f, int(align));
        p_.setFont(font_of(f, size));
        p_.setPen(to_qcolor(f.text_colour));
        p_.drawText(room, flags, t);
    }

    void picture(const QImage& image, const QRectF& rect, const CellFormat& f) {
        if (image.isNull()) return;
        const QSizeF natural = QSizeF(image.size()) * (kPictureUnitsPerPixel * s_.unit);
        p_.save();
        p_.setClipRect(rect, Qt::IntersectClip);
        switch (f.alignment) {
        case alignment::kScalePicture:
            p_.drawImage(rect, image);
            break;
        case alignment::kScaleCentrePicture:
        case alignment::kCentrePicture: {
            const QSizeF size = f.alignment == alignment::kCentrePicture
                                    ? natural
                                    : natural.scaled(rect.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(rect.center());
            p_.drawImage(target, image);
            break;
        }
        case alignment::kTilePicture:
        case alignment::kScaleTilePicture: {
            const QSizeF tile = f.alignment == alignment::kTilePicture
                                    ? natural
                                    : natural.scaled(QSizeF(1e9, rect.height()), Qt::KeepAspectRatio);
            if (tile.width() < 1 || tile.height() < 1) break;
            tiled(image, rect, tile);
            break;
        }
        default: {  // 1–9: natural size at the cell's alignment
            const int code = f.alignment - 1;
            const double dx = (rect.width() - natural.width()) * (code % 3) / 2.0;
            const double dy = (rect.height() - natural.height()) * (code / 3) / 2.0;
            p_.drawImage(QRectF(rect.topLeft() + QPointF(dx, dy), natural), image);
        }
        }
        p_.restore();
    }

    // The part of `rect` the paint reaches: inside the clip and the device.
    QRectF shown_part(const QRectF& rect) const {
        QRectF shown = p_.hasClipping() ? rect & p_.clipBoundingRect() : rect;
        if (const QPaintDevice* device = p_.device(); device && device->width() > 0 && device->height() > 0) {
            bool invertible = false;
            const QTransform back = p_.combinedTransform().inverted(&invertible);
            if (invertible) shown &= back.mapRect(QRectF(0, 0, device->width(), device->height()));
        }
        return shown;
    }

    // Tiles of `size` from the cell's top left corner, painted over the part
    // shown only. A tile no larger than that part is scaled once and
    // repeated; a larger one (a tall cell in "scale and tile" makes its tile
    // as tall as the cell) is never made: of each of the few tiles that
    // show, the painter scales only the piece of the picture that shows.
    void tiled(const QImage& image, const QRectF& rect, const QSizeF& size) {
        const QRectF shown = shown_part(rect);
        if (shown.isEmpty()) return;
        const QSize pixels = size.toSize().expandedTo(QSize(1, 1));
        const QSizeF tile(pixels);
        const double first_column = std::floor((shown.left() - rect.left()) / tile.width());
        const double first_row = std::floor((shown.top() - rect.top()) / tile.height());
        const QPointF first = rect.topLeft() + QPointF(first_column * tile.width(), first_row * tile.height());
        if (double(pixels.width()) * pixels.height() <= std::max(shown.width() * shown.height(), 4096.0)) {
            const QPixmap once = QPixmap::fromImage(
                image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            p_.drawTiledPixmap(shown, once, shown.topLeft() - first);
            return;
        }
        // Each tile only where it shows: the whole pixels of the picture that
        // fall there (whole, so that a printer given them places them
        // exactly), scaled to where they go; the clip cuts what lies beyond.
        const double sx = image.width() / tile.width(), sy = image.height() / tile.height();
        for (double y = first.y(); y < shown.bottom(); y += tile.height())
            for (double x = first.x(); x < shown.right(); x += tile.width()) {
                const QRectF part = QRectF(QPointF(x, y), tile) & shown;
                if (part.isEmpty()) continue;
                const int left = std::clamp(int(std::floor((part.left() - x) * sx)), 0, image.width() - 1);
                const int top = std::clamp(int(std::floor((part.top() - y) * sy)), 0, image.height() - 1);
                const int right = std::clamp(int(std::ceil((part.right() - x) * sx)), left + 1, image.width());
                const int bottom = std::clamp(int(std::ceil((part.bottom() - y) * sy)), top + 1, image.height());
                p_.drawImage(QRectF(x + left / sx, y + top / sy, (right - left) / sx, (bottom - top) / sy), image,
                             QRect(left, top, right - left, bottom - top));
            }
    }

    void diagonals(const QRectF& r, int bits) {
        if (!(bits & lines::kDiagonals)) return;
        p_.setPen(QPen(Qt::black, std::max(1.0, std::floor(2 * s_.unit))));
        if (bits & (lines::kDiagonal | lines::kCross)) p_.drawLine(r.topLeft(), r.bottomRight());
        if (bits & lines::kCross) p_.drawLine(r.bottomLeft(), r.topRight());
        if (bits & lines::kDoubleDiagonal) {
            p_.drawLine(r.topLeft(), QPointF(r.right(), r.center().y()));
            p_.drawLine(r.topLeft(), QPointF(r.center().x(), r.bottom()));
        }
    }

    // Ruled edges (`ruled`) or the grid lines between unruled ones. An edge
    // between two cells is ruled when either has it; edges inside a merged
    // block are not drawn. Neighbouring segments are joined into one line.
    void edges(const QPen& pen, bool ruled) {
        p_.setPen(pen);
        auto has = [&](int r, int c, int bit) { return (ds_.format(r, c).lines & bit) != 0; };
        for (int r = a_.first_row; r <= a_.last_row + 1; ++r) {
            double start = -1;
            for (int c = a_.first_column; c <= a_.last_column + 1; ++c) {
                const bool on = c <= a_.last_column && !same_merge(r - 1, c, r, c) &&
                                ruled == (has(r, c, lines::kTop) || has(r - 1, c, lines::kBottom));
                if (on && start < 0) start = x(c);
                if (!on && start >= 0) {
                    p_.drawLine(QPointF(start, y(r)), QPointF(x(c), y(r)));
                    start = -1;
                }
            }
        }
        for (int c = a_.first_column; c <= a_.last_column + 1; ++c) {
            double start = -1;
            for (int r = a_.first_row; r <= a_.last_row + 1; ++r) {
                const bool on = r <= a_.last_row && !same_merge(r, c - 1, r, c) &&
                                ruled == (has(r, c, lines::kLeft) || has(r, c - 1, lines::kRight));
                if (on && start < 0) start = y(r);
                if (!on && start >= 0) {
                    p_.drawLine(QPointF(x(c), start), QPointF(x(c), y(r)));
                    start = -1;
                }
            }
        }
    }

    QPainter& p_;
    const DataSource& ds_;
    const PaintArea& a_;
    const PaintStyle& s_;
    std::vector<double> ys_, xs_;
    std::vector<Block> merges_;
    using FontKey = std::tuple<QString, int, int>;  // name, size, style
    std::map<FontKey, QFontMetricsF> metrics_;
};

}  // namespace

int text_lines_height(const QString& font_name, int font_size, int lines) {
    if (font_size <= 0 || lines <= 0) return 0;
    substitute_chinese_fonts();
    double most = 0;
    // The screen's rounded metrics at 96 dpi, and paper's at 600.
    for (const int dpi : {96, 600}) {
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        device.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const double unit = unit_for(device.logicalDpiY(), 100);
        QFont font(font_name);
        font.setPointSizeF(font_size * unit * 72.0 / device.logicalDpiY());  // as AreaPainter::text sets it
        const QFontMetricsF metrics(font, &device);
        most = std::max(most, (lines * metrics.lineSpacing() - metrics.leading()) / unit);
    }
    return int(std::ceil(most));
}

void paint_cells(QPainter& painter, const DataSource& ds, const PaintArea& area, const PaintStyle& style) {
    if (area.first_row > area.last_row || area.first_column > area.last_column) return;
    AreaPainter(painter, ds, area, style).paint();
}

}  // namespace platform::grid
