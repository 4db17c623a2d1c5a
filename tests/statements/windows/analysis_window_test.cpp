// The financial analysis window: creation defaults, the special-accounts
// panel over a chain of years, the curve colours, the layout rules, the
// indicator tab and the supervisor-only guard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>

#include "../ledger_books.h"
#include "platform/grid/data_source.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "statements/windows/analysis_window.h"
#include "statements/windows/indicator_grid.h"
#include "statements/windows/window_openers.h"
#include "platform/db/sql_error_box.h"
#include "support/test_env.h"

using namespace stmttest;
using statements::AnalysisWindow;

namespace {

// Base name of the data set; make_year and the error check derive each year's folder from it with
// shell::year_folder.
const QString kSet = QStringLiteral("分析测试");

class AnalysisWindowTest : public testsupport::RunDirTest {
protected:
    // A chain from 2014 to 2015, so the panel and the indicator run read both years. The tests
    // expect columns for 2014 and 2015.
    void SetUp() override {
        g_user_role = 1;
        g_set_base_name = kSet;
        g_first_chain_year = 2014;
        g_set_year = 2015;
        g_amount_decimals = 2;
        // Templates told apart by their first cell.
        for (auto [path, mark] : {std::pair{statements::indicator_template_path(), "指标"},
                                  std::pair{shell::get_run_dir() + "Kvdata/report/财务指标公式.grd", "公式"}}) {
            // Each template is 96×3, and only cell (1,1) differs. Reading 指标数据源's text(1,1)
            // therefore tells which template the window loaded last.
            platform::grid::DataSource t(96, 3);
            t.set_text(1, 1, QString::fromUtf8(mark));
            ASSERT_TRUE(t.save_file(path));
        }
    }
    // The new year's default chart is deleted first, so that year holds only `accounts`, all
    // written as 成本类.
    void make_year(int year, const QStringList& accounts) {
        const QString folder = shell::year_folder(kSet, year);
        ASSERT_TRUE(run_dir_.make_year_folder(folder));
        shell::Connection c;
        ASSERT_TRUE(shell::connect_data_set(c, folder));
        ASSERT_TRUE(c.execute(QStringLiteral("delete from 会计科目")));
        LedgerBooks books(c, year);
        books.chart(accounts, QStringLiteral("成本类"));
    }
    AnalysisWindow& open() {
        window_ = new AnalysisWindow;
        window_->resize(1000, 700);
        return *window_;
    }
    static QStringList items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    void TearDown() override { delete window_; }

    platform::ui::Script ui;
    QPointer<AnalysisWindow> window_;
};

}  // namespace

// Checks the state of a freshly created window: names, tabs, default selections, colours and the
// stored account conditions.
TEST_F(AnalysisWindowTest, CreationDefaults) {
    AnalysisWindow& w = open();
    EXPECT_EQ(w.objectName(), "财务分析");
    ASSERT_EQ(w.选择夹1->count(), 7);
    EXPECT_EQ(w.选择夹1->tabText(0), "(一)配比曲线图");
    EXPECT_EQ(w.选择夹1->tabText(6), "(七)进销价格辅助");
    EXPECT_EQ(w.选择夹1->currentIndex(), 0);
    EXPECT_EQ(w.组合框1->currentIndex(), 0);
    EXPECT_EQ(w.系数编辑框->text(), "1");
    EXPECT_TRUE(w.标签6->isHidden());
    EXPECT_TRUE(w.图片框4->isHidden());
    // No colour picked: six colours of their own, none black.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_NE(w.picker_colour(k), 0) << k;
        for (int j = 1; j < k; ++j) EXPECT_NE(w.picker_colour(k), w.picker_colour(j)) << k << " " << j;
    }
    EXPECT_EQ(g_electricity_account_condition, "科目='生产成本'");
    EXPECT_EQ(g_wage_account_condition, "科目='应付职工薪酬'");
    EXPECT_EQ(g_analysis_tab_lists.value(4), "预收款超级列表框");
    EXPECT_EQ(w.指标数据源->text(1, 1), "指标");
    EXPECT_TRUE(w.按钮1->toolTip().contains("<br>"));
}

// analysis_colour_changed takes a 1-based curve number, so curve 2 recolours index 1. The value is
// in the settings file's form, where 255 is red.
TEST_F(AnalysisWindowTest, ColoursRecolourDrawnCurvesAndAreStored) {
    AnalysisWindow& w = open();
    w.财务曲线图->set_curve_count(3);
    w.analysis_colour_changed(2, 255);  // red in the settings file's form
    EXPECT_EQ(w.财务曲线图->curve_colour(1), QColor(Qt::red));
    w.analysis_colour_changed(5, 255);  // three curves: none recoloured, the colour kept
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.财务曲线图->curve_colour(k), k == 1 ? QColor(Qt::red) : QColor(Qt::black));
    EXPECT_EQ(shell::read_setting(QStringLiteral("曲线颜色"), QStringLiteral("曲线5")), "255");
    // Remembered so that, after reopening, curve 4 (never picked) can be shown to keep its default
    // and to have no stored setting.
    const int unpicked = w.picker_colour(4);
    w.analysis_colour_changed(3, 0);  // black, picked
    delete window_;
    // After reopening, the stored picks come back: 255 for curve 5, and 0 for curve 3, which is
    // black but picked. Curve 4 keeps its default.
    EXPECT_EQ(open().picker_colour(5), 255);
    EXPECT_EQ(window_->picker_colour(3), 0);
    EXPECT_EQ(window_->picker_colour(4), unpicked);
    EXPECT_TRUE(shell::read_setting(QStringLiteral("曲线颜色"), QStringLiteral("曲线4")).isEmpty());
}

// Accounts from both years are merged and listed once each. 生产成本, a parent in both years, is not
// listed. 制造费用, a leaf only in 2014, is listed. 管理费用 is not listed either.
TEST_F(AnalysisWindowTest, PanelListsEachLeafAccountOnceAcrossYears) {
    make_year(2014, {"生产成本", "生产成本\\电费", "生产成本\\工资", "制造费用", "管理费用"});
    make_year(2015, {"生产成本", "生产成本\\电费", "制造费用", "制造费用\\O'水电"});
    AnalysisWindow& w = open();
    w.按钮1->click();
    EXPECT_FALSE(w.图片框4->isHidden());
    const QStringList expected = {"生产成本\\电费", "生产成本\\工资", "制造费用", "制造费用\\O'水电"};
    EXPECT_EQ(items(w.选择列表框1), expected);
    EXPECT_EQ(items(w.选择列表框2), expected);
    // The panel's reads leave the window's own connection closed.
    EXPECT_FALSE(w.数据库连接1.is_open());

    // 关闭 saves nothing.
    w.选择列表框1->item(0)->setCheckState(Qt::Checked);
    w.按钮3->click();
    EXPECT_TRUE(w.图片框4->isHidden());
    EXPECT_EQ(g_electricity_account_condition, "科目='生产成本'");

    // One ticked: one term; two: joined with or, quotes doubled; none: empty, key kept.
    w.按钮1->click();
    w.选择列表框1->item(0)->setCheckState(Qt::Checked);
    w.选择列表框2->item(0)->setCheckState(Qt::Checked);
    w.选择列表框2->item(3)->setCheckState(Qt::Checked);
    w.按钮2->click();
    EXPECT_TRUE(w.图片框4->isHidden());
    EXPECT_EQ(g_electricity_account_condition, "科目='生产成本\\电费'");
    // The apostrophe in O'水电 is doubled so the condition stays a valid SQL string literal.
    EXPECT_EQ(g_wage_account_condition, "科目='生产成本\\电费' or 科目='制造费用\\O''水电'");
    EXPECT_EQ(shell::read_setting("特别科目", "生产用工资科目"), g_wage_account_condition);
    w.按钮1->click();
    w.按钮2->click();
    EXPECT_EQ(g_electricity_account_condition, "");
    EXPECT_EQ(shell::read_setting("特别科目", "生产用电科目"), "科目='生产成本\\电费'");
}

// A year whose data set cannot be opened is reported in the SQL error box
// with its file and the reason; the other years are listed.
TEST_F(AnalysisWindowTest, PanelTellsAYearItCannotOpen) {
    // Only 2015 exists, so opening 2014 fails. The error text is cleared first, so only this run's
    // error is matched.
    make_year(2015, {"生产成本", "生产成本\\电费"});
    platform::db::clear_sql_error_text();
    AnalysisWindow& w = open();
    w.按钮1->click();
    EXPECT_EQ(items(w.选择列表框1), QStringList{"生产成本\\电费"});
    const QString error = platform::db::last_sql_error_text();
    EXPECT_TRUE(error.contains(shell::year_folder(kSet, 2014))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Could not find file"))) << error.toStdString();
}

// At 900×600 the financial chart is 890 wide and the close button sits at 811. Widened to 2000 and
// shrunk to 800, the chart stays 2000 wide, and the scrollbar range is 2000 − 790 = 1210 over the
// 790-wide view that the other chart takes.
TEST_F(AnalysisWindowTest, LayoutFollowsTheWindowButAWidenedChartKeepsItsWidth) {
    AnalysisWindow& w = open();
    w.resize(900, 600);
    w.analysis_window_resized();
    EXPECT_EQ(w.财务曲线图->width(), 890);
    EXPECT_EQ(w.财务曲线图->height(), 600 - 64 - 183);
    EXPECT_EQ(w.存货曲线图->height(), 600 - 64 - 93);
    EXPECT_EQ(w.财务指标表格->width(), 887);
    EXPECT_EQ(w.毛利率超级列表框->height(), 600 - 64 - 39);
    EXPECT_EQ(w.关闭按钮->x(), 811);
    EXPECT_EQ(w.横向滚动条1->maximum(), 0);
    w.widen_chart(w.财务曲线图, 2000);
    w.resize(800, 600);
    w.analysis_window_resized();
    EXPECT_EQ(w.财务曲线图->width(), 2000);
    EXPECT_EQ(w.横向滚动条1->maximum(), 2000 - 790);
    EXPECT_EQ(w.存货曲线图->width(), 790);
}

// Formula help loads the formula template, marked 公式. 生成指标 then reloads the indicator template and
// adds year columns 3 and 4 for 2014 and 2015.
TEST_F(AnalysisWindowTest, FormulaHelpThenQueryShowsTheIndicatorsAgain) {
    make_year(2014, {"主营业务收入"});
    make_year(2015, {"主营业务收入"});
    AnalysisWindow& w = open();
    w.公式说明按钮->click();
    EXPECT_EQ(w.指标数据源->text(1, 1), "公式");
    w.生成指标按钮->click();
    EXPECT_EQ(w.指标数据源->text(1, 1), "指标");
    EXPECT_EQ(w.指标数据源->text(1, 3), "2014");
    EXPECT_EQ(w.指标数据源->text(1, 4), "2015");
    EXPECT_FALSE(w.数据库连接1.is_open());
}

// A stored electricity condition of 1=1 makes the run end with a non-empty box, whose text is also
// kept in g_last_message.
TEST_F(AnalysisWindowTest, ShowsTheRunsNotes) {
    make_year(2014, {"主营业务收入"});
    g_set_year = 2014;
    ASSERT_TRUE(shell::write_setting("特别科目", "生产用电科目", "1=1"));
    AnalysisWindow& w = open();
    w.生成指标按钮->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_FALSE(ui.boxes()[0].text.isEmpty());
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
}

// Role 0 is refused both when the window is opened through the opener and when 生成指标 is clicked on
// a window already open; each refusal shows one box, and no year column is written.
TEST_F(AnalysisWindowTest, OnlyTheSupervisorAnalyses) {
    statements::install_window_openers();
    g_user_role = 0;
    shell::open_window(QStringLiteral("财务分析"), nullptr, shell::Modality::modeless);
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_NE(top->objectName(), "财务分析");
    ASSERT_EQ(ui.boxes().size(), 1u);
    // Reached another way, 查询 refuses too.
    g_user_role = 1;
    AnalysisWindow& w = open();
    g_user_role = 0;
    w.生成指标按钮->click();
    EXPECT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(w.指标数据源->text(1, 3), "");

    g_user_role = 1;
    shell::open_window(QStringLiteral("财务分析"), nullptr, shell::Modality::modeless);
    QWidget* opened = nullptr;
    // Picks the window the opener made, not window_. It is deleted here because TearDown deletes
    // only window_.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "财务分析" && top != window_) opened = top;
    ASSERT_NE(opened, nullptr);
    delete opened;
}
