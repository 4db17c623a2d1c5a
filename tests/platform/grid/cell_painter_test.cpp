// Pictures in cells: tiled ones cost what is shown, however large the cell;
// a picture file is read only from a regular file of a bounded size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <sys/stat.h>

#include "platform/grid/cell_painter.h"
#include "platform/grid/data_source.h"
#include "support/bounded_child.h"

using namespace platform::grid;

namespace {

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of four quarters of 8 × 8 pixels: red, blue over green, yellow.
QImage quarters() {
    QImage image(16, 16, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 8, 8, QColor(255, 0, 0));
    p.fillRect(8, 0, 8, 8, QColor(0, 0, 255));
    p.fillRect(0, 8, 8, 8, QColor(0, 255, 0));
    p.fillRect(8, 8, 8, 8, QColor(255, 255, 0));
    return image;
}

// The cell (1, 1) of a one-cell table painted into `image`, the cell's
// top left corner at `origin` (device pixels; negative when scrolled past).
void paint_cell(QImage& image, const DataSource& ds, double unit, QPointF origin) {
    image.fill(Qt::white);
    QPainter p(&image);
    paint_cells(p, ds, PaintArea{1, 1, 1, 1, origin, QRectF(image.rect())}, PaintStyle{unit, false, Qt::black});
}

}  // namespace

// "Scale and tile" makes its tile as tall as the cell. A cell at the size
// bounds painted at 600 dpi once asked for a tile of 26,000 pixels square
// (2.8 GB, made twice at every paint): in a child whose address space may
// grow by 256 MiB it paints within seconds, on paper and on the screen, and
// the tiles still lie from the cell's corner wherever the cell is scrolled
// (tiles larger than the part shown and tiles smaller than it).
TEST(CellPainter, TiledPicturesCostWhatIsShown) {
    const int most = DataSource::kMaxCellSize;
    const boundedchild::Outcome outcome = boundedchild::run(
        [&] {
            int failed = 0;
            QImage image(600, 400, QImage::Format_RGB32);
            for (const int height : {most, most / 4}) {
                DataSource ds(1, 1);
                ds.set_row_height(1, 1, height);
                ds.set_column_width(1, 1, most);
                ds.set_cell_type({1, 1, 1, 1}, cell_type::kPictureData);
                ds.set_alignment({1, 1, 1, 1}, alignment::kScaleTilePicture);
                ds.set_picture(1, 1, png_of(quarters()));
                for (const double unit : {unit_for(600, 100), unit_for(96, 100), unit_for(96, 10)}) {
                    // The tile is square and as tall as the cell; the image's
                    // centre falls on the middle of the blue quarter of the
                    // cell's second tile when it has two across.
                    const double tile = std::round(height * unit);
                    const int second = most * unit >= 2 * tile ? 1 : 0;
                    const QPointF origin(300 - (second + 0.75) * tile, 200 - 0.25 * tile);
                    paint_cell(image, ds, unit, origin);
                    const struct {
                        QPointF at;
                        QRgb colour;
                    } expected[] = {{{300, 200}, qRgb(0, 0, 255)},
                                    {{300 - tile / 2, 200}, qRgb(255, 0, 0)},
                                    {{300 - tile, 200}, qRgb(0, 0, 255)},
                                    {{300, 200 + tile / 2}, qRgb(255, 255, 0)}};
                    for (const auto& e : expected)
                        if (image.rect().contains(e.at.toPoint()) && image.pixel(e.at.toPoint()) != e.colour)
                            failed |= 1;
                }
            }
            return failed;
        },
        256 << 20, std::chrono::seconds(30));
    EXPECT_TRUE(outcome.ok()) << outcome.what() << " (1: a pixel of the wrong colour)";
}

// A picture-file cell shows a picture only from a regular file within the
// size bound: a FIFO (which once held the paint until someone wrote into
// it), a folder, a device or a file over 16 MB paints nothing, at once.
TEST(CellPainter, APictureFileIsReadOnlyFromARegularFileOfBoundedSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QString picture = dir.filePath("红.png"), large = dir.filePath("大.png"), fifo = dir.filePath("fifo.png");
    QByteArray bytes = png_of(red);
    for (const auto& [name, size] : {std::pair{picture, bytes.size()}, std::pair{large, qsizetype(17 << 20)}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.leftJustified(size, '\0')), size);  // PNG readers ignore what follows IEND
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    DataSource ds(1, 1);
    ds.set_row_height(1, 1, 100);
    ds.set_column_width(1, 1, 100);
    ds.set_cell_type({1, 1, 1, 1}, cell_type::kPictureFile);
    ds.set_alignment({1, 1, 1, 1}, alignment::kScalePicture);
    const struct {
        QString name;
        bool shown;
    } cases[] = {{picture, true}, {fifo, false}, {dir.path(), false}, {"/dev/null", false}, {large, false}};
    const boundedchild::Outcome outcome = boundedchild::run(
        [&] {
            int failed = 0;
            QImage image(40, 40, QImage::Format_RGB32);
            for (size_t i = 0; i < std::size(cases); ++i) {
                ds.set_text(1, 1, cases[i].name);
                paint_cell(image, ds, unit_for(96, 100), QPointF(0, 0));
                if ((image.pixel(10, 10) == qRgb(255, 0, 0)) != cases[i].shown) failed |= 1 << i;
            }
            return failed;
        },
        512 << 20, std::chrono::seconds(20));
    EXPECT_TRUE(outcome.ok()) << outcome.what() << " (bit i: case i of picture, FIFO, folder, device, large)";
}
