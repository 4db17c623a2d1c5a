#include "platform/grid/print_capture.h"

namespace platform::grid {

namespace {
CapturePrinting* g_active = nullptr;  // the print paths run on the GUI thread only
}

QStringList PrintedPage::texts() const {
    QStringList out;
    for (const PrintedCell& cell : cells) out << cell.text;
    return out;
}

std::vector<DrawnText> PrintedPage::drawn_in(const PrintedCell& cell) const {
    std::vector<DrawnText> in;
    for (const DrawnText& piece : drawn)
        if (piece.box.intersects(cell.box)) in.push_back(piece);
    return in;
}

QString PrintedPage::drawn_inside(const PrintedCell& cell) const {
    // Boxes are rounded to device pixels: a hundredth of a millimetre of slack.
    const QRectF box = cell.box.adjusted(-0.01, -0.01, 0.01, 0.01);
    QString text;
    for (const DrawnText& piece : drawn)
        if (box.contains(piece.box)) text += piece.text;
    return text;
}

CapturePrinting::CapturePrinting() : previous_(g_active) { g_active = this; }

CapturePrinting::~CapturePrinting() {
    if (g_active == this) g_active = previous_;
}

CapturePrinting* CapturePrinting::active() { return g_active; }

}  // namespace platform::grid
