// The table control on a big book: 50,000 rows × 9 columns filled the way the
// ledgers fill them (a row appended, its texts, ruling and alignment), then
// saved to and loaded from a .grd template, and painted; and the slowest
// template within the reader's bounds, and the costliest cell to paint.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/grid/cell_painter.h"
#include "platform/grid/data_source.h"

using namespace platform::grid;

namespace {

constexpr int kRows = 50000, kColumns = 9;

void fill(DataSource& ds) {
    ds.reset(0, kColumns);
    for (int r = 1; r <= kRows; ++r) {
        ds.append_rows();
        ds.set_text(r, 1, QString::number(r % 12 + 1));
        ds.set_text(r, 2, QString::number(r % 28 + 1));
        ds.set_text(r, 3, QStringLiteral("记"));
        ds.set_text(r, 4, QString::number(r));
        ds.set_text(r, 5, QStringLiteral("收到货款 %1").arg(r));
        ds.set_text(r, 6, QString::number(r * 1.25, 'f', 2));
        ds.set_text(r, 7, QString());
        ds.set_text(r, 8, QStringLiteral("借"));
        ds.set_text(r, 9, QString::number(r * 3.5, 'f', 2));
        ds.add_lines({r, 1, 1, kColumns}, lines::kAllStraight);
        ds.set_alignment({r, 1, 1, 5}, alignment::kMiddleLeft);
        ds.set_alignment({r, 6, 1, 4}, alignment::kMiddleRight);
        ds.set_row_height(r, 1, 50);
    }
}

void BM_Fill(benchmark::State& state) {
    DataSource ds;
    for (auto _ : state) fill(ds);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoad(benchmark::State& state) {
    DataSource ds;
    fill(ds);
    QTemporaryDir dir;
    const QString path = dir.filePath("book.grd");
    DataSource back;
    for (auto _ : state) {
        if (!ds.save_file(path) || !back.load_file(path)) state.SkipWithError("save or load failed");
    }
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

// One screen of cells deep in the table.
void BM_PaintScreen(benchmark::State& state) {
    DataSource ds;
    fill(ds);
    QImage image(1200, 800, QImage::Format_RGB32);
    const double unit = unit_for(96, 100);
    for (auto _ : state) {
        QPainter p(&image);
        paint_cells(p, ds, PaintArea{40000, 40045, 1, kColumns, QPointF(0, 0), QRectF(image.rect())},
                    PaintStyle{unit, true, Qt::blue});
    }
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond);

// The worst template the reader takes: the bounds' 3,906 × 256 cells tiled
// with 499,968 merges of two cells (9.2 MB), each merge checked against the
// others; and the same with one merge more over the whole table, refused
// only at its last line.
QByteArray merges_at_the_bounds(bool overlap_at_the_end) {
    constexpr int kBoundRows = 3906, kBoundColumns = 256;
    QByteArray out = "VARNEL-GRD\t1\nsize\t" + QByteArray::number(kBoundRows) + "\t" +
                     QByteArray::number(kBoundColumns) +
                     "\nheadings\t0\t0\npage\t0\t0\t0\t0\t0\t0\t0\t0\t100\t0\nwidths\t0*256\n"
                     "format\t宋体\t9\t0\t0\t-1\t1\t0\t10\t0\t0\t0\n";
    for (int r = 1; r <= kBoundRows; ++r)
        for (int c = 1; c < kBoundColumns; c += 2)
            out += "merge\t" + QByteArray::number(r) + "\t" + QByteArray::number(c) + "\t1\t2\n";
    if (overlap_at_the_end) out += "merge\t1\t1\t" + QByteArray::number(kBoundRows) + "\t256\n";
    for (int r = 1; r <= kBoundRows; ++r) out += "row\t0\t0*256\n";
    return out + "end\n";
}

void BM_LoadMergesAtTheBounds(benchmark::State& state) {
    const bool refused = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath("merges.grd");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(merges_at_the_bounds(refused)) < 0) {
        state.SkipWithError("the template could not be written");
        return;
    }
    file.close();
    for (auto _ : state) {
        DataSource t;
        if (t.load_file(path) == refused) state.SkipWithError("the template was not read as expected");
    }
    state.SetLabel(refused ? "one merge overlapping, refused" : "499,968 merges, loaded");
}
BENCHMARK(BM_LoadMergesAtTheBounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The costliest cell to paint within the bounds: a one-pixel picture in
// "scale and tile" mode in a row and a column at the size bound (the largest
// paper's long side), whose tile is as tall as the cell. Painted on a screen
// at 96 dpi (a 1200 × 800 view) and on paper at 600 dpi (an A4 page, 4960 ×
// 7016 pixels), scrolled into the cell's middle.
void BM_PaintTiledPictureAtTheBounds(benchmark::State& state) {
    const double dpi = double(state.range(0));
    DataSource ds(1, 1);
    ds.set_row_height(1, 1, DataSource::kMaxCellSize);
    ds.set_column_width(1, 1, DataSource::kMaxCellSize);
    ds.set_cell_type({1, 1, 1, 1}, cell_type::kPictureData);
    ds.set_alignment({1, 1, 1, 1}, alignment::kScaleTilePicture);
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    ds.set_picture(1, 1, png);
    QImage image = dpi > 100 ? QImage(4960, 7016, QImage::Format_RGB32) : QImage(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::white);  // its memory touched before the timing
    const double unit = unit_for(dpi, 100);
    const QPointF middle(-DataSource::kMaxCellSize * unit / 3, -DataSource::kMaxCellSize * unit / 3);
    for (auto _ : state) {
        QPainter p(&image);
        paint_cells(p, ds, PaintArea{1, 1, 1, 1, middle, QRectF(image.rect())}, PaintStyle{unit, false, Qt::black});
    }
    if (image.pixel(image.width() / 2, image.height() / 2) != qRgb(255, 0, 0))
        state.SkipWithError("the picture was not painted");
    state.SetLabel(dpi > 100 ? "A4 page at 600 dpi" : "screen at 96 dpi");
}
BENCHMARK(BM_PaintTiledPictureAtTheBounds)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

