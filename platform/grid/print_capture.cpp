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

CapturePrinting::CapturePrinting() : previous_(g_active) { g_active = this; }

CapturePrinting::~CapturePrinting() {
    if (g_active == this) g_active = previous_;
}

CapturePrinting* CapturePrinting::active() { return g_active; }

}  // namespace platform::grid
