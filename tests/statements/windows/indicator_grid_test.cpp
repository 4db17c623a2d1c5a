// The indicator table: year columns inserted into the template, the year
// centred, the blocks right-aligned, and a second run starting afresh.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/grid/data_source.h"
#include "statements/windows/indicator_grid.h"
#include "support/test_env.h"

namespace {

using platform::grid::DataSource;

// The template sets 黑体 at size 50 over all 96×3 cells, yet the test expects 宋体 at 31 at (96,6)
// after the write, so the written grid does not keep that font there.
class IndicatorGridTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        DataSource t(96, 3);
        t.set_text(3, 2, QStringLiteral("增值税税负率"));
        t.set_text(3, 3, QStringLiteral("说明"));
        t.set_column_width(3, 1, 500);
        t.set_font_name({96, 3, 1, 1}, QStringLiteral("黑体"));
        t.set_font_size({96, 3, 1, 1}, 50);
        ASSERT_TRUE(t.save_file(statements::indicator_template_path()));
    }
    // Every year fills rows 3 and 95. Row 16 is filled only for years after the first, so the
    // first year column shows row 16 blank.
    static statements::IndicatorRun run_of(std::initializer_list<int> years) {
        statements::IndicatorRun run;
        for (int y : years) {
            statements::IndicatorYear col;
            col.year = y;
            col.rows = {{3, QStringLiteral("5.00%")}, {95, QString::number(y)}};
            if (y != *years.begin()) col.rows[16] = QStringLiteral("16.67%");
            run.years.push_back(col);
        }
        return run;
    }
};

// The 5×5 grid holding 上次 is replaced by the template. Three template columns plus three years
// give 6 columns: the years take columns 3 to 5, width 220, and the template's own column 3 (说明,
// width 500) moves to 6.
TEST_F(IndicatorGridTest, YearColumnsStandBeforeTheTemplatesOwn) {
    DataSource grid(5, 5);
    grid.set_text(1, 1, QStringLiteral("上次"));
    ASSERT_TRUE(statements::write_indicator_grid(grid, run_of({2014, 2015, 2016})));
    EXPECT_EQ(grid.row_count(), 96);
    EXPECT_EQ(grid.column_count(), 6);
    EXPECT_EQ(grid.text(1, 1), QString());
    EXPECT_EQ(grid.text(3, 2), QStringLiteral("增值税税负率"));
    EXPECT_EQ(grid.text(3, 6), QStringLiteral("说明"));
    EXPECT_EQ(grid.column_width(6), 500);
    for (int k = 0; k < 3; ++k) {
        const int col = 3 + k;
        EXPECT_EQ(grid.text(1, col), QString::number(2014 + k));
        EXPECT_EQ(grid.format(1, col).alignment, 5);
        EXPECT_EQ(grid.column_width(col), 220);
        EXPECT_EQ(grid.text(3, col), QStringLiteral("5.00%"));
        EXPECT_EQ(grid.format(3, col).alignment, 6);
        EXPECT_EQ(grid.format(95, col).alignment, 6);
        EXPECT_EQ(grid.text(16, col), k == 0 ? QString() : QStringLiteral("16.67%"));
    }
    // Row 32 lies between the blocks of figures, so it does not get the figures' alignment 6.
    EXPECT_NE(grid.format(32, 3).alignment, 6);  // a heading row between the blocks
    EXPECT_EQ(grid.format(96, 6).font_name, QStringLiteral("宋体"));
    EXPECT_EQ(grid.format(96, 6).font_size, 31);

    // A second run starts again from the template.
    ASSERT_TRUE(statements::write_indicator_grid(grid, run_of({2016})));
    EXPECT_EQ(grid.column_count(), 4);
    EXPECT_EQ(grid.text(1, 3), QStringLiteral("2016"));
    EXPECT_EQ(grid.text(16, 3), QString());
    EXPECT_EQ(grid.text(3, 4), QStringLiteral("说明"));
}

// Without a template the call returns false, but it still writes the year into column 3, in the
// heading row and in row 95.
TEST_F(IndicatorGridTest, AMissingTemplateStillShowsTheYears) {
    QFile::remove(statements::indicator_template_path());
    DataSource grid;
    EXPECT_FALSE(statements::write_indicator_grid(grid, run_of({2015})));
    EXPECT_EQ(grid.text(1, 3), QStringLiteral("2015"));
    EXPECT_EQ(grid.text(95, 3), QStringLiteral("2015"));
}

}  // namespace
