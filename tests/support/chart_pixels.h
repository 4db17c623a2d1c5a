#pragma once
// What a curve chart drew: the pixels of its plot area that carry a curve's
// colour (the lines are thin and smoothed, so a pixel counts when the
// colour's strongest channel leads the other two clearly).
#include <QChart>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <array>

#include "platform/ui/curve_chart.h"

namespace testsupport {

inline int curve_pixels(platform::ui::CurveChart& chart, const QColor& colour) {
    chart.rebuild();
    chart.show();
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->plotArea())).boundingRect();
    auto channels = [](const QColor& c) { return std::array<int, 3>{c.red(), c.green(), c.blue()}; };
    const std::array<int, 3> want = channels(colour);
    const size_t lead = size_t(std::max_element(want.begin(), want.end()) - want.begin());
    int found = 0;
    for (int y = std::max(0, plot.top()); y <= std::min(image.height() - 1, plot.bottom()); ++y)
        for (int x = std::max(0, plot.left()); x <= std::min(image.width() - 1, plot.right()); ++x) {
            const std::array<int, 3> p = channels(image.pixelColor(x, y));
            int other = 0;
            for (size_t i = 0; i < 3; ++i)
                if (i != lead) other = std::max(other, p[i]);
            if (p[lead] - other > 50) ++found;
        }
    return found;
}

}  // namespace testsupport
