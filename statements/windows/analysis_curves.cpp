// The curve tabs of 财务分析: the monthly trend curves of tab 0 drawn in
// 财务曲线图 and the unit-price curve of tab 6 drawn in 存货曲线图, both
// worked out by statements/trend_curves.h.
#include <QApplication>

#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/messages.h"
#include "statements/trend_curves.h"
#include "statements/windows/analysis_window.h"

namespace statements {

namespace {

// The wait cursor while the years are read, restored on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void AnalysisWindow::analysis_curves_clicked() {
    const QString item = 组合框1->currentText();
    const int set = curve_set_of_item(item);
    if (set != 0) {
        g_curve_explanation = curve_explanation(set);
        TrendCurves curves;
        {
            WaitCursor wait;
            curves = build_trend_curves(数据库连接1, set, platform::text::leading_number(系数编辑框->text()));
        }
        if (!curves.notes.isEmpty()) shell::store_and_inform(this, curves.notes.join(QLatin1Char('\n')));
        if (curves.too_many_points) {
            // The chart holds at most 100 points: it keeps what it showed.
            platform::ui::show_plain(this, curves.message);
            return;
        }
        platform::ui::CurveChart* chart = 财务曲线图;
        const int count = int(curves.names.size());
        chart->set_curve_count(count);
        chart->set_axis_maximum(curves.axis_maximum);
        chart->set_point_count(curves.points);
        for (int i = 0; i < count; ++i) {
            chart->select_curve(i);
            chart->set_curve_name(curves.names[i]);
            chart->set_curve_colour(shell::color_from_windows_value(quint32(picker_colour(i + 1))));
        }
        for (int j = 0; j < chart->point_count(); ++j) {
            chart->select_point(j);
            chart->set_point_label(curves.labels.value(j));
            for (int i = 0; i < count; ++i) {
                chart->select_curve(i);
                chart->set_value(curves.values[size_t(i)][size_t(j)]);
            }
        }
    }
    编辑框1->setPlainText(g_curve_explanation);
    财务曲线图->set_title(item);
    // Up to 12 points fill the page; more take 50 units each and scroll.
    const int points = 财务曲线图->point_count();
    widen_chart(财务曲线图, points < 13 ? 选择夹1->width() - 10 : points * 50);
}

void AnalysisWindow::analysis_price_curve_clicked() {
    const QString account = 组合框2->currentText();
    PriceCurve curve;
    {
        WaitCursor wait;
        curve = build_price_curve(数据库连接1, account);
    }
    platform::ui::CurveChart* chart = 存货曲线图;
    chart->set_curve_count(1);
    chart->set_axis_maximum(curve.axis_maximum);
    chart->set_point_count(curve.points);
    // Thirteen points take one page width.
    const int page = 选择夹1->width() - 10;
    const int points = chart->point_count();
    widen_chart(chart, points <= 13 ? page : int(qint64(points) * page / 13));
    chart->select_curve(0);
    chart->set_curve_name(QStringLiteral("单价"));
    chart->set_title(curve.title);
    chart->set_curve_colour(shell::color_from_windows_value(quint32(picker_colour(1))));
    for (int i = 0; i < chart->point_count(); ++i) {
        chart->select_point(i);
        chart->set_point_label(curve.labels.value(i));
        chart->set_value(i < int(curve.prices.size()) ? curve.prices[size_t(i)] : 0);
    }
}

void AnalysisWindow::analysis_previous_item_clicked() {
    const int at = 组合框2->currentIndex();
    if (at <= 0 || at >= 组合框2->count()) return;
    组合框2->setCurrentIndex(at - 1);
    analysis_price_curve_clicked();
}

void AnalysisWindow::analysis_next_item_clicked() {
    const int at = 组合框2->currentIndex();
    if (at < 0 || at >= 组合框2->count() - 1) return;
    组合框2->setCurrentIndex(at + 1);
    analysis_price_curve_clicked();
}

void AnalysisWindow::analysis_scroll1_changed(int position) {
    // Only a chart wider than its page moves.
    if (double(财务曲线图->width()) - double(选择夹1->width() - 10) > 1e-7)
        财务曲线图->move(-position, 财务曲线图->y());
}

void AnalysisWindow::analysis_scroll2_changed(int position) { 存货曲线图->move(-position, 存货曲线图->y()); }

}  // namespace statements
