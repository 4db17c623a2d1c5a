// The curve chart's contract: counts and values brought within their
// ranges, names, colours and labels by the selected curve and point.
#include <gtest/gtest.h>

#include <QLineSeries>
#include <QValueAxis>

#include <array>

#include "platform/ui/curve_chart.h"
#include "support/chart_pixels.h"

using platform::ui::CurveChart;

TEST(CurveChartTest, CountsAndValuesAreBroughtWithinTheirRanges) {
    CurveChart chart;
    struct Case {
        int asked, curves, points;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{-5, 1, 1}, Case{7, 7, 7}, Case{100, 100, 100}, Case{101, 100, 100}}) {
        chart.set_curve_count(c.asked);
        chart.set_point_count(c.asked);
        EXPECT_EQ(chart.curve_count(), c.curves) << c.asked;
        EXPECT_EQ(chart.point_count(), c.points) << c.asked;
    }
    for (auto [asked, kept] : {std::pair{-1.0, 0}, {12.9, 13}, {12.0, 12}, {2e7, 10'000'000}}) {
        chart.set_axis_maximum(asked);
        EXPECT_EQ(chart.axis_maximum(), kept) << asked;
    }
    chart.set_curve_count(2);
    chart.set_point_count(3);
    for (auto [point, asked, kept] : {std::tuple{0, -3.5, 0.0}, {1, 12.25, 12.25}, {2, 3e7, 1e7}}) {
        chart.select_curve(1);
        chart.select_point(point);
        chart.set_value(asked);
        EXPECT_EQ(chart.value(1, point), kept) << asked;
        EXPECT_EQ(chart.value(0, point), 0) << asked;
    }
    // A new number of curves discards what the chart held.
    chart.set_curve_count(2);
    EXPECT_EQ(chart.value(1, 1), 0);
}

TEST(CurveChartTest, NamesColoursAndLabelsGoToTheSelection) {
    CurveChart chart;
    chart.set_curve_count(3);
    chart.set_point_count(2);
    chart.select_curve(2);
    chart.set_curve_name(QStringLiteral("毛利率"));
    chart.set_curve_colour(Qt::red);
    chart.select_point(1);
    chart.set_point_label(QStringLiteral("2014-2"));
    chart.set_title(QStringLiteral("趋势"));
    chart.rebuild();
    EXPECT_EQ(chart.curve_name(2), "毛利率");
    EXPECT_EQ(chart.curve_colour(2), QColor(Qt::red));
    EXPECT_EQ(chart.curve_colour(0), QColor(Qt::black));
    EXPECT_EQ(chart.point_label(1), "2014-2");
    EXPECT_EQ(chart.point_label(0), "");
    EXPECT_EQ(chart.title(), "趋势");
    EXPECT_EQ(chart.chart()->series().size(), 3);
}

// Before any curve is set the chart draws none (no mark for a value nobody
// gave); afterwards every curve is drawn in the colour it was given, black
// too, not in a colour of the chart's theme.
TEST(CurveChartTest, DrawsOnlyTheCurvesItWasGivenInTheirOwnColours) {
    CurveChart chart;
    chart.set_axis_captions(QStringLiteral("月份"), QStringLiteral("万元"));
    chart.rebuild();
    EXPECT_TRUE(chart.chart()->series().isEmpty());
    for (int points : {1, 3}) {
        SCOPED_TRACE(points);
        chart.set_curve_count(2);
        chart.set_point_count(points);
        chart.select_curve(1);
        chart.set_curve_colour(Qt::red);
        chart.rebuild();
        const auto series = chart.chart()->series();
        ASSERT_EQ(series.size(), 2);
        EXPECT_EQ(static_cast<QLineSeries*>(series[0])->pen().color(), QColor(Qt::black));
        EXPECT_EQ(static_cast<QLineSeries*>(series[1])->pen().color(), QColor(Qt::red));
    }
}

// The one value axis holds every value drawn: an amount above the maximum
// asked for and a ratio curve far above the amounts stay inside the frame,
// the axis rounded up, never down.
TEST(CurveChartTest, TheValueAxisHoldsEveryValueDrawn) {
    CurveChart chart;
    chart.set_curve_count(2);
    chart.set_point_count(2);
    chart.set_axis_maximum(2.73);  // 2.1 万元 × 1.3
    EXPECT_EQ(chart.axis_maximum(), 3);
    chart.select_curve(0);
    chart.select_point(1);
    chart.set_value(2.1);
    EXPECT_EQ(chart.axis_maximum(), 3);
    chart.select_curve(1);
    chart.set_value(56.4);  // a gross margin in per cent
    EXPECT_EQ(chart.axis_maximum(), 57);
    chart.rebuild();
    const auto axes = chart.chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(static_cast<QValueAxis*>(axes[0])->max(), 57);
    // A new set of curves starts from the maximum asked for again.
    chart.set_curve_count(1);
    chart.set_axis_maximum(5);
    chart.rebuild();
    EXPECT_EQ(chart.axis_maximum(), 5);
    EXPECT_EQ(static_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical)[0])->max(), 5);
}

// What the chart draws: pixels of a curve's colour inside the plot area, for
// a single point as for several (a line needs two points, so a lone point
// must still show as a mark).
TEST(CurveChartTest, EveryValueIsDrawnInThePlotArea) {
    auto drawn = [](int points) {
        CurveChart chart;
        chart.resize(600, 400);
        chart.set_curve_count(2);
        chart.set_axis_maximum(1);
        chart.set_point_count(points);
        const QColor colours[] = {Qt::red, Qt::blue};
        for (int c = 0; c < 2; ++c) {
            chart.select_curve(c);
            chart.set_curve_colour(colours[c]);
            for (int p = 0; p < points; ++p) {
                chart.select_point(p);
                chart.set_point_label(QStringLiteral("20150%1").arg(p + 1));
                chart.set_value(c == 0 ? 0.5 : 0.25);
            }
        }
        return std::array<int, 2>{testsupport::curve_pixels(chart, colours[0]),
                                  testsupport::curve_pixels(chart, colours[1])};
    };
    for (int points : {1, 2, 12}) {
        const std::array<int, 2> found = drawn(points);
        EXPECT_GT(found[0], 20) << points << " points, first curve";
        EXPECT_GT(found[1], 20) << points << " points, second curve";
    }
}
