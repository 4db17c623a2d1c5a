// The curve tabs of 财务分析: a trend set drawn into 财务曲线图 with the
// pickers' colours, the chart's width and scroll bar by the number of points,
// the message beyond 100 points, the unit-price curve and its stepping.
#include <gtest/gtest.h>

#include <QLineSeries>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include "../curve_books.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "statements/trend_curves.h"
#include "statements/windows/analysis_window.h"
#include "support/test_env.h"

using curvetest::CurveBooks;
using statements::AnalysisWindow;

namespace {

const QString kRevenue = QStringLiteral("主营业务收入");
const QString kCost = QStringLiteral("主营业务成本");
const QString kStock = QStringLiteral("库存商品");

class AnalysisCurvesTest : public testsupport::RunDirTest {
protected:
    void SetUp() override { g_user_role = 1; }
    void TearDown() override { delete window_; }
    AnalysisWindow& open() {
        window_ = new AnalysisWindow;
        window_->resize(1000, 700);
        window_->analysis_window_resized();
        return *window_;
    }
    // Stock out and cost of sales of the months from..to of a year.
    void stock_months(int year, int from, int to) {
        platform::db::Transaction t(books_.db(year));
        for (int m = from; m <= to; ++m) {
            books_.total(year, m, kStock, 0, 1000.0 * m);
            books_.total(year, m, kCost, 1000.0 * m, 0);
        }
        ASSERT_TRUE(t.commit());
    }

    platform::ui::Script ui;
    CurveBooks books_{run_dir_};
    QPointer<AnalysisWindow> window_;
};

}  // namespace

// Curves named and coloured by the pickers, labels, values held within the
// chart's range, the title and the explanation; a colour chosen afterwards
// recolours the drawn curve.
TEST_F(AnalysisCurvesTest, DrawsTheChosenSet) {
    books_.chain(2015, 2015);
    books_.total(2015, 1, kRevenue, 0, 50000);
    books_.total(2015, 1, kCost, 0, 30000);
    books_.total(2015, 1, QStringLiteral("管理费用"), 10000, 0);
    books_.total(2015, 2, kRevenue, 0, 100000);
    books_.total(2015, 2, kCost, 0, 120000);  // a negative margin
    books_.total(2015, 2, QStringLiteral("管理费用"), 5000, 0);
    AnalysisWindow& w = open();
    w.analysis_colour_changed(2, 255);
    w.生成曲线按钮->click();

    platform::ui::CurveChart* chart = w.财务曲线图;
    ASSERT_EQ(chart->curve_count(), 4);
    EXPECT_EQ(chart->point_count(), 2);
    // Not 12 万元 × 1.3: the gross margin's 40 % is drawn on the same axis,
    // which holds it with the same room above (52).
    EXPECT_EQ(chart->axis_maximum(), 52);
    EXPECT_EQ(chart->curve_name(3), "毛利率%×系数");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chart->curve_colour(i), i == 1 ? QColor(Qt::red) : shell::color_from_windows_value(w.picker_colour(i + 1)))
            << i;
    EXPECT_EQ(chart->point_label(0), "201501");
    EXPECT_EQ(chart->point_label(1), "201502");
    EXPECT_DOUBLE_EQ(chart->value(0, 1), 10);
    EXPECT_DOUBLE_EQ(chart->value(1, 1), 12);
    EXPECT_DOUBLE_EQ(chart->value(3, 0), 40);
    EXPECT_DOUBLE_EQ(chart->value(3, 1), 0);  // -20 % drawn at 0
    EXPECT_EQ(chart->title(), w.组合框1->itemText(0));
    EXPECT_EQ(w.编辑框1->toPlainText(), statements::curve_explanation(1).replace("\r\n", "\n"));
    EXPECT_EQ(g_curve_explanation, statements::curve_explanation(1));
    EXPECT_TRUE(ui.boxes().empty());

    w.analysis_colour_changed(4, 0xFF0000);  // blue in the settings file's form
    EXPECT_EQ(chart->curve_colour(3), QColor(Qt::blue));

    // The coefficient is the leading number of its text; none gives 0.
    struct Case {
        const char* text;
        double expenses;
    };
    for (const Case& k : {Case{"2", 2}, Case{"", 0}, Case{"abc", 0}, Case{"0.5倍", 0.5}}) {
        SCOPED_TRACE(k.text);
        w.系数编辑框->setText(QString::fromUtf8(k.text));
        w.生成曲线按钮->click();
        EXPECT_DOUBLE_EQ(chart->value(2, 0), 1 * k.expenses);
        EXPECT_DOUBLE_EQ(chart->value(3, 0), 40 * k.expenses);
        EXPECT_DOUBLE_EQ(chart->value(0, 0), 5);
    }
}

// With no colour picked, each swatch shows the colour its curve is drawn
// in, six that differ and none black; nothing is written until one is picked.
TEST_F(AnalysisCurvesTest, SwatchesAndCurvesAgreeBeforeAColourIsPicked) {
    books_.chain(2015, 2015);
    books_.total(2015, 1, kRevenue, 0, 50000);
    AnalysisWindow& w = open();
    w.show();
    w.生成曲线按钮->click();
    platform::ui::CurveChart* chart = w.财务曲线图;
    chart->rebuild();
    ASSERT_EQ(chart->curve_count(), 4);
    QList<QRgb> shown;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const QColor swatch = w.颜色选择器[k - 1]->grab().toImage().pixelColor(15, 11);
        EXPECT_EQ(swatch, shell::color_from_windows_value(w.picker_colour(k)));
        EXPECT_FALSE(shown.contains(swatch.rgb()));
        EXPECT_GT(std::max({swatch.red(), swatch.green(), swatch.blue()}), 100);
        shown << swatch.rgb();
        if (k <= 4) {
            EXPECT_EQ(chart->curve_colour(k - 1), swatch);
            EXPECT_EQ(static_cast<QLineSeries*>(chart->chart()->series()[k - 1])->pen().color(), swatch);
        }
    }
    EXPECT_TRUE(shell::read_setting("曲线颜色", "曲线1").isEmpty());
    EXPECT_TRUE(ui.boxes().empty());
}

// Up to 12 points the chart fills its page and does not scroll; from 13 on
// each point takes 50 units and the scroll bar covers what lies beyond the
// page, which the window keeps through a resize.
TEST_F(AnalysisCurvesTest, ChartWidthFollowsThePoints) {
    books_.chain(2014, 2015);
    stock_months(2014, 1, 12);
    AnalysisWindow& w = open();
    w.组合框1->setCurrentIndex(4);
    struct Case {
        int set_year;
        int months_of_2015;
        int points;
        int width;
        int scroll;
    };
    int filled = 0;
    for (const Case& k : {Case{2014, 0, 12, 990, 0}, Case{2015, 1, 13, 650, 0}, Case{2015, 12, 24, 1200, 210},
                          Case{2014, 12, 12, 990, 0}}) {
        SCOPED_TRACE(k.points);
        g_set_year = k.set_year;
        if (k.months_of_2015 > filled) stock_months(2015, filled + 1, k.months_of_2015);
        filled = std::max(filled, k.months_of_2015);
        w.生成曲线按钮->click();
        EXPECT_EQ(w.财务曲线图->point_count(), k.points);
        EXPECT_EQ(w.财务曲线图->width(), k.width);
        EXPECT_EQ(w.横向滚动条1->maximum(), k.scroll);
        if (k.points == 24) {
            w.横向滚动条1->setValue(100);
            EXPECT_EQ(w.财务曲线图->x(), -100);
            w.resize(900, 700);
            w.analysis_window_resized();
            EXPECT_EQ(w.财务曲线图->width(), 1200);
            EXPECT_EQ(w.横向滚动条1->maximum(), 1200 - 890);
            w.resize(1000, 700);
            w.analysis_window_resized();
        }
    }
    // Back on its page, the chart stands where it was placed and does not move.
    EXPECT_EQ(w.财务曲线图->x(), 5);
    w.analysis_scroll1_changed(40);
    EXPECT_EQ(w.财务曲线图->x(), 5);
}

// More than 100 points: the message, and the chart, its title and the
// explanation box keep the set drawn before.
TEST_F(AnalysisCurvesTest, MoreThanAHundredPointsShowTheMessage) {
    books_.chain(2007, 2015);
    for (int y = 2007; y <= 2015; ++y) {
        platform::db::Transaction t(books_.db(y));
        for (int m = 1; m <= 12; ++m) {
            books_.total(y, m, kRevenue, 0, 1000);
            books_.total(y, m, QStringLiteral("财务费用"), 10, 0);
        }
        ASSERT_TRUE(t.commit());
    }
    stock_months(2015, 1, 2);
    platform::text::ole_from_ymd(2015, 3, 1, g_current_period);
    AnalysisWindow& w = open();
    w.组合框1->setCurrentIndex(4);
    w.生成曲线按钮->click();
    ASSERT_EQ(w.财务曲线图->curve_count(), 2);
    ASSERT_EQ(w.财务曲线图->point_count(), 2);

    w.组合框1->setCurrentIndex(0);
    w.生成曲线按钮->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("X轴数据点超过了100，无法显示，只能显示连续8个年度数据，请将2008年以前的帐套数据"
                                                 "备份转移到其他文件夹，再建一个运行环境"));
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::none);
    EXPECT_EQ(ui.boxes()[0].caption, "信息：");
    EXPECT_EQ(w.财务曲线图->curve_count(), 2);
    EXPECT_EQ(w.财务曲线图->point_count(), 2);
    EXPECT_EQ(w.财务曲线图->title(), w.组合框1->itemText(4));
    EXPECT_EQ(w.编辑框1->toPlainText(), statements::curve_explanation(5).replace("\r\n", "\n"));
    EXPECT_EQ(g_curve_explanation, statements::curve_explanation(1));
}

// The unit-price curve of the account chosen: the latest 100 of 150 lines,
// a negative price at 0, the colour of the first picker, thirteen points a
// page; built twice, the same width.
TEST_F(AnalysisCurvesTest, PriceCurveDrawsTheLatestHundredLines) {
    const QString steel = QStringLiteral("原材料\\钢材");
    books_.chain(2014, 2015);
    for (int i = 1; i <= 150; ++i) {
        const int year = i <= 60 ? 2014 : 2015;
        const int n = i <= 60 ? i - 1 : i - 61;
        books_.line(year, CurveBooks::day(year, 1 + n / 8, 1 + n % 8), i, QStringLiteral("购入"), steel, i * 10.0,
                    i == 150 ? -10 : 10);
    }
    AnalysisWindow& w = open();
    w.组合框2->addItem(steel);
    w.analysis_colour_changed(1, 0x00FF00);
    for (int round = 0; round < 2; ++round) {
        w.生成曲线按钮1->click();
        platform::ui::CurveChart* chart = w.存货曲线图;
        ASSERT_EQ(chart->point_count(), 100);
        EXPECT_EQ(chart->curve_count(), 1);
        EXPECT_EQ(chart->curve_name(0), "单价");
        EXPECT_EQ(chart->curve_colour(0), QColor(Qt::green));
        EXPECT_EQ(chart->title(), QStringLiteral("原材料\\钢材 单价变动曲线图"));
        EXPECT_EQ(chart->axis_maximum(), 194);  // 149 × 1.3, rounded up
        EXPECT_EQ(chart->point_label(0), "51#14/7");
        EXPECT_DOUBLE_EQ(chart->value(0, 0), 51);
        EXPECT_DOUBLE_EQ(chart->value(0, 98), 149);
        EXPECT_DOUBLE_EQ(chart->value(0, 99), 0);
        EXPECT_EQ(chart->width(), 100 * 990 / 13);
        EXPECT_EQ(w.横向滚动条2->maximum(), 100 * 990 / 13 - 990);
    }
    w.横向滚动条2->setValue(300);
    EXPECT_EQ(w.存货曲线图->x(), -300);
}

// 上一项目 and 下一项目 step and build only between the first and the last item.
TEST_F(AnalysisCurvesTest, SteppingStopsAtTheEnds) {
    books_.chain(2015, 2015);
    AnalysisWindow& w = open();
    struct Case {
        QStringList items;
        int at;
        bool next;
        int then;
    };
    const QStringList three{"甲", "乙", "丙"};
    for (const Case& k : {Case{{}, -1, false, -1}, Case{{}, -1, true, -1}, Case{{"甲"}, 0, false, 0},
                          Case{{"甲"}, 0, true, 0}, Case{three, 0, false, 0}, Case{three, 0, true, 1},
                          Case{three, 2, true, 2}, Case{three, 2, false, 1}, Case{three, -1, true, -1},
                          Case{three, -1, false, -1}}) {
        SCOPED_TRACE(k.items.join(",").toStdString() + " at " + std::to_string(k.at) + (k.next ? " next" : " previous"));
        w.组合框2->clear();
        w.组合框2->addItems(k.items);
        w.组合框2->setCurrentIndex(k.at);
        w.存货曲线图->set_title(QStringLiteral("未画"));
        (k.next ? w.按钮6 : w.按钮5)->click();
        EXPECT_EQ(w.组合框2->currentIndex(), k.then);
        EXPECT_EQ(w.存货曲线图->title(),
                  k.then == k.at ? QStringLiteral("未画") : k.items[k.then] + QStringLiteral(" 单价变动曲线图"));
    }
    EXPECT_EQ(w.存货曲线图->point_count(), 1);
    EXPECT_EQ(w.存货曲线图->point_label(0), "");
}
