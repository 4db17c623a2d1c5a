// The table control on a big book: 50,000 rows × 9 columns filled the way the
// ledgers fill them (a row appended, its texts, ruling and alignment), then
// saved to and loaded from a .grd template, and painted.
#include <QApplication>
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

}  // namespace

