// The trend curves of a set with one closed month, closed by the program's
// own posting, carry-forward and month end: the month's point is drawn.
#include <gtest/gtest.h>

#include "closing/year_end_support.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "statements/windows/analysis_window.h"
#include "support/chart_pixels.h"

namespace {

class OneMonthCurves : public yearend::YearBooks {
protected:
    platform::ui::Script ui;
};

}  // namespace

// Revenue of 5,000 in the only closed month: the chart holds that month's
// point, labelled with it, and draws the revenue (in 万元) as a mark.
TEST_F(OneMonthCurves, TheOnlyClosedMonthIsDrawn) {
    open_books(1, 1, january_openings());
    add_page(1, 10, 1, {{"销售", "库存现金", 5000, 0, 0}, {"销售", "主营业务收入", 0, 5000, 0}});
    ASSERT_NO_FATAL_FAILURE(cycle());
    g_user_role = 1;
    g_set_base_name = shell::set_name_of_folder(g_set_folder);
    g_first_chain_year = g_set_year = 2015;

    statements::AnalysisWindow w;
    w.resize(1000, 700);
    w.analysis_window_resized();
    w.analysis_colour_changed(1, 0x0000FF);  // red, as the settings file stores it
    w.生成曲线按钮->click();
    platform::ui::CurveChart* chart = w.财务曲线图;
    ASSERT_EQ(chart->point_count(), 1);
    EXPECT_EQ(chart->point_label(0), "201501");
    EXPECT_DOUBLE_EQ(chart->value(0, 0), 0.5);
    EXPECT_GT(testsupport::curve_pixels(*chart, Qt::red), 20);
}
