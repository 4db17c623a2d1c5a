#pragma once
// Paints a rectangular range of a data source's cells: backgrounds, texts,
// pictures, ruling and diagonals, merged blocks as one cell. The view and the
// printer both paint through here, so paper shows what the screen shows.
//
// A text whose lines are wider than its cell (inside the margins) at the
// cell's size is drawn at the largest smaller size, down to 1.5 mm, at which
// it fits the cell whole, broken into lines where the cell ends; one that
// fits at no such size keeps the cell's size and is cut at the cell's edges.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform::grid {

class DataSource;

// One range of cells and where it goes on the paint device.
struct PaintArea {
    int first_row = 1, last_row = 0, first_column = 1, last_column = 0;
    QPointF origin;  // device position of the top-left corner of (first_row, first_column)
    QRectF clip;     // the device rectangle the range may paint in
};

struct PaintStyle {
    double unit = 1;             // device pixels per 0.1 mm
    bool grid_lines = false;     // dotted lines where cells have no ruling (screen)
    QColor grid_colour = Qt::black;
};

void paint_cells(QPainter& painter, const DataSource& ds, const PaintArea& area,
                 const PaintStyle& style);

// The height in 0.1 mm that `lines` lines of text in this font and size
// (0.1 mm, as a cell format gives it) take when paint_cells draws them, on the
// screen at 96 dpi or on paper, whichever needs more; rounded up.
int text_lines_height(const QString& font_name, int font_size, int lines);

// Device pixels per 0.1 mm at `dpi` and `percent` zoom or scale.
inline double unit_for(double dpi, double percent) { return dpi / 254.0 * percent / 100.0; }

}  // namespace platform::grid
