// The trend curves of 财务分析 as a person meets them on the screen: a set
// with a single closed month, the window opened from the sidebar and
// 生成曲线 clicked once. What the X server shows of the chart holds one
// whole mark per curve, each in the colour its swatch shows, and nothing at
// the value 0 that no curve has.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <vector>

#include "platform/db/connection.h"
#include "platform/paths.h"
#include "session/generated_set.h"
#include "session/session.h"
#include "shell/db_access.h"
#include "support/books_generator.h"

namespace {

using session::Session;
using session::Window;

// The connected blobs of pixels close to `colour`: their pixel counts.
std::vector<int> blobs(const QImage& image, const QColor& colour) {
    const int w = image.width(), h = image.height();
    std::vector<char> near(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor p = image.pixelColor(x, y);
            near[size_t(y) * size_t(w) + size_t(x)] = std::abs(p.red() - colour.red()) < 40 &&
                                                      std::abs(p.green() - colour.green()) < 40 &&
                                                      std::abs(p.blue() - colour.blue()) < 40;
        }
    std::vector<int> out;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!near[size_t(y) * size_t(w) + size_t(x)]) continue;
            int count = 0;
            stack.assign(1, {x, y});
            near[size_t(y) * size_t(w) + size_t(x)] = 0;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++count;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !near[size_t(ny) * size_t(w) + size_t(nx)]) continue;
                    near[size_t(ny) * size_t(w) + size_t(nx)] = 0;
                    stack.push_back({nx, ny});
                }
            }
            if (count >= 4) out.push_back(count);  // not a smoothed edge of something else
        }
    return out;
}

}  // namespace

TEST(AnalysisChartSession, OneClosedMonthDrawsOneWholeMarkPerCurve) {
    session::Options options;
    options.start_program = false;
    Session s(options);
    platform::set_run_dir_override(s.run_dir());
    testsupport::BooksSpec spec;
    spec.accounts = 40;
    spec.voucher_pages = 20;
    spec.audited = true;
    spec.closed_months = 1;
    const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
    ASSERT_TRUE(books.ok) << books.error.toStdString();
    {
        // January's month totals as closing writes them: revenue 100,000,
        // cost of sales 60,000, expenses 20,000 (10, 6 and 2 万元); the
        // gross margin, 40 %, lies far above 1.3 times the largest amount.
        shell::Connection c;
        ASSERT_TRUE(shell::connect_data_set(c, books.folder));
        ASSERT_TRUE(c.execute(QStringLiteral("delete from 总账库")));
        for (const auto& [account, amount] :
             {std::pair{"主营业务收入", 100000.0}, {"主营业务成本", 60000.0}, {"管理费用", 20000.0}})
            ASSERT_TRUE(c.execute(QStringLiteral("insert into 总账库 (凭证日期,摘要,科目,借方,贷方) values "
                                                 "('2015-01-31','本月合计',?,?,?)"),
                                  {QString::fromUtf8(account), amount, amount}));
    }
    platform::set_run_dir_override(QString());
    s.start();

    s.step("log in to the generated set as its supervisor");
    Window main = session::log_in(s, spec.set_name);

    s.step("财务分析 from the sidebar, 生成曲线 clicked once");
    s.click(main, QStringLiteral("图形按钮9"));
    Window analysis = s.wait_front(QStringLiteral("财务分析"));
    // The swatches as they are before anything is drawn.
    std::vector<QColor> swatches;
    for (int k = 1; k <= 4; ++k)
        swatches.push_back(s.pixel(analysis, QStringLiteral("颜色选择器%1").arg(k), QPoint(15, 11)));
    s.click(analysis, QStringLiteral("生成曲线按钮"));
    s.wait_until("the chart holds the month's point", [&] {
        const QImage chart = s.capture(s.window(analysis), QStringLiteral("财务曲线图"));
        return !blobs(chart, swatches[0]).empty();
    });
    // What the screen shows once the painting has settled: two captures alike.
    QImage chart;
    s.wait_until("the chart's painting settles", [&] {
        const QImage now = s.capture(s.window(analysis), QStringLiteral("财务曲线图"));
        const bool same = now == chart;
        chart = now;
        return same;
    });
    chart.save(s.output_dir() + QStringLiteral("/chart.png"));
    // Below the title and the legend: the plot and its axes.
    chart = chart.copy(0, 80, chart.width(), chart.height() - 80);

    s.step("the swatches' colours differ, none black, and each curve's mark is drawn whole in its colour");
    for (size_t i = 0; i < swatches.size(); ++i) {
        EXPECT_GT(std::max({swatches[i].red(), swatches[i].green(), swatches[i].blue()}), 60) << "swatch " << i + 1;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(swatches[i], swatches[j]) << i + 1 << " and " << j + 1;
    }
    // Revenue, cost, expenses and the gross margin: one whole round mark each
    // (10 units across: some 60 pixels) in its swatch's colour, and no second
    // one at a value the curve does not have; the margin's mark inside the
    // frame too, on the one value axis.
    for (size_t i = 0; i < 4; ++i) {
        std::vector<int> found = blobs(chart, swatches[i]);
        std::sort(found.begin(), found.end());
        ASSERT_FALSE(found.empty()) << "curve " << i + 1;
        EXPECT_GT(found.back(), 50) << "curve " << i + 1 << ": the mark is whole";
        const auto marks = std::count_if(found.begin(), found.end(), [](int n) { return n > 50; });
        EXPECT_EQ(marks, 1) << "curve " << i + 1 << ": one mark, none at a value it does not have";
    }
    // Nothing else in a strong colour: no mark in a colour no swatch shows.
    int foreign = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            const QColor p = chart.pixelColor(x, y);
            if (std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()}) <= 100) continue;
            // A swatch's colour, or its blend with the white plot at a mark's
            // smoothed edge.
            const bool known = std::any_of(swatches.begin(), swatches.end(), [&](const QColor& c) {
                for (int part = 0; part <= 20; ++part) {
                    const double a = part / 20.0;
                    auto mix = [a](int channel) { return a * channel + (1 - a) * 255; };
                    if (std::abs(p.red() - mix(c.red())) < 60 && std::abs(p.green() - mix(c.green())) < 60 &&
                        std::abs(p.blue() - mix(c.blue())) < 60)
                        return true;
                }
                return false;
            });
            if (!known) ++foreign;
        }
    EXPECT_LT(foreign, 15) << "pixels of a colour no curve has";
}
