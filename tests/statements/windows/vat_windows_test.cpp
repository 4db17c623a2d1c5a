// The VAT list of a year and the simple return of one of its months, opened
// from the indicator table of the analysis window.
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>

#include "platform/grid/data_source.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "statements/windows/analysis_window.h"
#include "statements/windows/indicator_grid.h"
#include "statements/windows/vat_windows.h"
#include "support/test_env.h"

using statements::SimpleVatReturnWindow;
using statements::VatListWindow;

namespace {

// Data set name that SetUp passes to shell::year_folder when it builds the 2015 year folder.
const QString kSet = QStringLiteral("增值税测试");

class VatWindowsTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        // The globals set here span a chain of 2014 to 2015 and round amounts to two decimals, so
        // 12345.678 is shown as 12345.68 below.
        g_user_role = 1;
        g_set_base_name = kSet;
        g_first_chain_year = 2014;
        g_set_year = 2015;
        g_amount_decimals = 2;
        const QString report = QStringLiteral("Kvdata/report/简易增值税申报表.grd");
        // QFile::copy does not overwrite an existing file, so any report template left by an
        // earlier run is removed first.
        QFile::remove(run_dir_.path() + report);
        ASSERT_TRUE(QFile::copy(testsupport::source_dir() + report, run_dir_.path() + report));
        const QString folder = shell::year_folder(kSet, 2015);
        ASSERT_TRUE(run_dir_.make_year_folder(folder));
        shell::Connection c;
        ASSERT_TRUE(shell::connect_data_set(c, folder));
        // Clearing the table first means the list holds only the three rows inserted below.
        ASSERT_TRUE(c.execute(QStringLiteral("delete from 增值税申报")));
        const QString insert = QStringLiteral(
            "insert into 增值税申报 (凭证日期,摘要,主营业务收入,其他业务收入,销项税,进项税,期末未缴) values (?,?,?,?,?,?,?)");
        // The opening-balance row holds 9 in every amount, and none of it reaches January:
        // January's revenue below is exactly 1000 + 234.5 = 1234.50.
        ASSERT_TRUE(c.execute(insert, {QStringLiteral("2015-01-01"), QStringLiteral("年初余额"), 9, 9, 9, 9, 9}));
        ASSERT_TRUE(c.execute(insert, {QStringLiteral("2015-01-31"), QString(), 1000, 234.5, 170, 60, 110}));
        ASSERT_TRUE(c.execute(insert, {QStringLiteral("2015-02-28"), QString(), 12345.678, 0, 0.5, 0, 12345.678}));
    }
    platform::ui::Script ui;
};

}  // namespace

TEST_F(VatWindowsTest, ListsTheYearByMonthAndShowsTheReturnOfALine) {
    g_vat_list_year = QStringLiteral("2015");
    VatListWindow list;
    EXPECT_EQ(list.objectName(), "增值税明细表");
    EXPECT_EQ(list.size(), QSize(837, 375));
    // Only the January and February lines are listed; the 年初余额 row gets no line of its own.
    ASSERT_EQ(list.明细表超级列表框->topLevelItemCount(), 2);
    QTreeWidgetItem* jan = list.明细表超级列表框->topLevelItem(0);
    QTreeWidgetItem* feb = list.明细表超级列表框->topLevelItem(1);
    EXPECT_EQ(jan->text(0), "201501");
    // Column 1 is main plus other revenue of the month: 1000 + 234.5 = 1234.50.
    EXPECT_EQ(jan->text(1), "1234.50");
    EXPECT_EQ(jan->text(2), "170.00");
    // Column 15 shows the month's 期末未缴 value, 110.
    EXPECT_EQ(jan->text(15), "110.00");
    EXPECT_EQ(feb->text(1), "12345.68");

    int returns = 0;
    ui.dialog([&](QDialog& d) {
        auto& ret = dynamic_cast<SimpleVatReturnWindow&>(d);
        ++returns;
        auto& g = *ret.简易增值税申报表数据源;
        // Each cell is read as (row, column) of the return's data source. February has revenue
        // 12345.678 and output tax 0.5, so those figures appear rounded to two decimals.
        EXPECT_EQ(g.text(2, 2), "税款所属期：2015年02月");
        EXPECT_EQ(g.text(5, 5), "12345.68");
        EXPECT_EQ(g.text(6, 5), "12345.68");
        EXPECT_EQ(g.text(12, 5), "0.50");
        EXPECT_EQ(g.text(28, 5), "12345.68");
        EXPECT_EQ(g.text(27, 5), "0.00");
    });
    list.明细表超级列表框->setCurrentItem(feb);
    // With February chosen, the double click opens one return and leaves its period, the text of
    // the line's first column, in g_vat_return_period.
    list.vat_list_double_clicked();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(g_vat_return_period, "201502");

    // No line chosen: nothing opens.
    list.明细表超级列表框->setCurrentItem(nullptr);
    // With no current line, the double click opens no dialog and the counter stays at 1.
    list.vat_list_double_clicked();
    EXPECT_EQ(returns, 1);
}

// The year comes from a cell's text; only a year of the chain is opened.
TEST_F(VatWindowsTest, OpensOnlyYearsOfTheChain) {
    // Each of these texts leaves the list empty: years outside the 2014 to 2015 chain, a two-digit
    // year, extra path text, a leading space and an empty string.
    for (const char* year : {"2013", "2016", "15", "2015/../x", " 2015", ""}) {
        g_vat_list_year = QString::fromUtf8(year);
        VatListWindow list;
        EXPECT_EQ(list.明细表超级列表框->topLevelItemCount(), 0) << year;
    }
}

TEST_F(VatWindowsTest, OnlyTheVatRowsOfAYearColumnOpenTheList) {
    {
        // A 12 by 5 indicator template whose row 1 holds the year headers 2014 and 2015 in columns
        // 3 and 4; the other columns have no year.
        platform::grid::DataSource t(12, 5);
        t.set_text(1, 3, QStringLiteral("2014"));
        t.set_text(1, 4, QStringLiteral("2015"));
        ASSERT_TRUE(t.save_file(statements::indicator_template_path()));
    }
    statements::AnalysisWindow w;
    auto& grid = *w.指标数据源;
    ASSERT_EQ(grid.column_count(), 5);
    QStringList opened;
    // Every cell of rows 6 to 11 is clicked, and a click counts as opening the list when the
    // number of dialogs grows.
    for (int row = 6; row <= 11; ++row)
        for (int column = 1; column <= grid.column_count(); ++column) {
            const int before = ui.dialogs().size();
            w.analysis_indicator_cell_clicked(row, column);
            if (ui.dialogs().size() > before) opened << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(g_vat_list_year);
        }
    // Only rows 7 to 10 open the list, only in the two year columns, and the year comes from that
    // column's header.
    EXPECT_EQ(opened, (QStringList{"7,3:2014", "7,4:2015", "8,3:2014", "8,4:2015", "9,3:2014", "9,4:2015",
                                   "10,3:2014", "10,4:2015"}));
}
