// 科目余额表查询 headless over a stand-in for the statements window that
// opens it: restoring and writing its settings, the refusal, the results of
// 确定 and the hidden column groups, 取消 returning to the first statement.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>

#include "books/windows/balance_filter_window.h"
#include "books/windows/window_openers.h"
#include "platform/grid/data_source.h"
#include "platform/text/names.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "support/test_env.h"

namespace {

using books::科目余额表查询;

// What the filter window uses of the statements window.
class StatementsStandIn : public QWidget {
    Q_OBJECT
public:
    // The children carry the object names 组合框1, 报表数据源 and 报表公式数据源, and the combo starts on
    // "3.科目余额表", so the cancel test can watch it move back to "1.资产负债表". The shown grid is 12 by
    // 10, which gives the confirm test columns 3 to 10 to measure.
    StatementsStandIn() {
        names = new QComboBox(this);
        names->setObjectName("组合框1");
        names->addItems({"1.资产负债表", "2.利润表", "3.科目余额表"});
        names->setCurrentIndex(2);
        shown = new platform::grid::DataSource(12, 10, this);
        shown->setObjectName("报表数据源");
        formulas = new platform::grid::DataSource(this);
        formulas->setObjectName("报表公式数据源");
    }
    // Q_INVOKABLE lets this be called by name through Qt's meta-object system. Each call bumps
    // `cleared` and blanks every 1-based cell of `shown` whose text begins with '='; the cancel
    // test expects one call that leaves (5,3) empty.
    Q_INVOKABLE void clear_formula_cells() {
        ++cleared;
        for (int r = 1; r <= shown->row_count(); ++r)
            for (int c = 1; c <= shown->column_count(); ++c)
                if (shown->text(r, c).startsWith('=')) shown->set_text(r, c, {});
    }
    QComboBox* names;
    platform::grid::DataSource *shown, *formulas;
    int cleared = 0;
};

// Built on RunDirTest, so settings and the report folder live under run_dir_ and start empty for
// each test.
class BalanceFilterWindowTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        books::install_window_openers();
        // Replaces the account picker so a press on the account box only copies picked_ into
        // g_picked_account; an empty picked_ acts like a picker closed without a choice.
        shell::set_window_opener("会计科目窗口", [this](QWidget*) { g_picked_account = picked_; });
    }
    // Opens the window from the stand-in; `handler` works it like the user.
    void run(const std::function<void(科目余额表查询&)>& handler) {
        // The script runs the handler once the modal dialog shows, so open_window returns only
        // after the handler has closed it with 确定 or 取消.
        ui_.dialog([handler](QDialog& d) { handler(static_cast<科目余额表查询&>(d)); });
        ASSERT_TRUE(shell::open_window("科目余额表查询", &statements_));
    }
    // The account box reacts to a mouse press, not a click signal, so one left-button press at
    // (3,3) is sent with no release after it.
    static void press(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    platform::ui::Script ui_;
    StatementsStandIn statements_;
    QString picked_;
};

// With 选择框6 to 选择框10 unticked and the account still "[全部]", 确定 must be refused. A control
// character in the account gets the names check's refusal. Only 取消 closes the window.
TEST_F(BalanceFilterWindowTest, AnEmptySettingsFileTicksEveryBoxAndTheRefusalKeepsItOpen) {
    bool stayed_open = false;
    run([&](科目余额表查询& w) {
        EXPECT_EQ(w.windowTitle(), "科目余额表查询  -条件过滤");
        EXPECT_EQ(w.编辑框1->text(), "[全部]");
        for (QCheckBox* b : w.选择框) EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_EQ(w.颜色选择器1->colour(), shell::kTrialBalanceDetailColour);
        for (const char* name : {"选择框6", "选择框7", "选择框8", "选择框9", "选择框10"})
            w.findChild<QCheckBox*>(name)->setChecked(false);
        w.按钮1->click();
        stayed_open = w.isVisible();
        // A typed account with a control character: the names check's message.
        w.编辑框1->setText(QStringLiteral("银行存款") + QChar(0) + QStringLiteral("x"));
        w.按钮1->click();
        stayed_open = stayed_open && w.isVisible();
        w.按钮2->click();
    });
    EXPECT_TRUE(stayed_open);
    // One box for each refused 确定 and none for 取消, so exactly two.
    ASSERT_EQ(ui_.boxes().size(), 2u);
    EXPECT_EQ(ui_.boxes()[0].text, "在不是查询具体明细科目的情况下，查询类别至少选择一个！");
    EXPECT_EQ(ui_.boxes()[0].caption, "信息：");
    EXPECT_EQ(ui_.boxes()[0].icon, platform::ui::Icon::none);
    EXPECT_EQ(ui_.boxes()[1].text, platform::text::kControlCharactersRefusal);
    // Neither 确定 got through, so the account result keeps its empty starting value.
    EXPECT_EQ(g_balance_query_account, "");
}

TEST_F(BalanceFilterWindowTest, ConfirmingHandsOverTheFilterAndRemembersIt) {
    // Every column starts 300 wide, so a group the filter hides shows up as width 0.
    for (int c = 1; c <= 10; ++c) statements_.shown->set_column_width(c, 1, 300);
    picked_ = "库存现金";
    run([&](科目余额表查询& w) {
        press(w.编辑框1);
        EXPECT_EQ(w.编辑框1->text(), "库存现金");
        // Leaves 选择框1, 2 and 5 ticked. That yields the flag vector {1,0,0,1,1,0} and hides columns
        // 5 to 8, while 3, 4, 9 and 10 keep their 300.
        for (const char* name : {"选择框3", "选择框4", "选择框9", "选择框8", "选择框7", "选择框6", "选择框10", "选择框11"})
            w.findChild<QCheckBox*>(name)->setChecked(false);
        w.颜色选择器1->set_colour(255);
        w.按钮1->click();
    });
    EXPECT_EQ(g_balance_query_cancelled, 0);
    EXPECT_EQ(g_balance_query_account, "库存现金");
    EXPECT_EQ(g_balance_query_class_condition, "()") << "a single account needs no class";
    EXPECT_EQ(g_balance_query_class_path, "");
    EXPECT_EQ((std::vector<int>{g_balance_query_show_opening, g_balance_query_show_month_opening,
                                g_balance_query_show_month_movement, g_balance_query_show_year_movement,
                                g_balance_query_with_leaf_accounts, g_balance_query_hide_zero}),
              (std::vector<int>{1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(g_trial_balance_detail_colour, 255);
    std::vector<int> widths;
    for (int c = 3; c <= 10; ++c) widths.push_back(statements_.shown->column_width(c));
    EXPECT_EQ(widths, (std::vector<int>{300, 300, 0, 0, 0, 0, 300, 300}));
    EXPECT_EQ(shell::read_setting("科目余额表", "明细栏颜色"), "255");
    // Ticks are stored as "真" and "假", not as 1 and 0.
    EXPECT_EQ(shell::read_setting("科目余额表", "选择框3"), "假");
    EXPECT_EQ(shell::read_setting("科目余额表", "选择框2"), "真");

    // Read back at the next opening; the account starts as "[全部]" again,
    // and a picker closed without a choice leaves it.
    picked_.clear();
    run([&](科目余额表查询& w) {
        EXPECT_EQ(w.编辑框1->text(), "[全部]");
        EXPECT_FALSE(w.findChild<QCheckBox*>("选择框4")->isChecked());
        EXPECT_TRUE(w.findChild<QCheckBox*>("选择框5")->isChecked());
        EXPECT_EQ(w.颜色选择器1->colour(), 255u);
        press(w.编辑框1);
        EXPECT_EQ(w.编辑框1->text(), "[全部]");
        w.findChild<QCheckBox*>("选择框8")->setChecked(true);
        w.findChild<QCheckBox*>("选择框6")->setChecked(true);
        w.按钮1->click();
    });
    // Each ticked class becomes 科目分类='…', joined with or inside one pair of parentheses; the path
    // puts "/" before each class name.
    EXPECT_EQ(g_balance_query_class_condition, "(科目分类='负债类' or 科目分类='成本类')");
    EXPECT_EQ(g_balance_query_class_path, "/负债类/成本类");
}

// Confirming with the colour untouched hands the default on and writes no
// colour, so the setting stays the person's own choice.
TEST_F(BalanceFilterWindowTest, AnUntouchedColourIsNotWritten) {
    run([](科目余额表查询& w) { w.按钮1->click(); });
    EXPECT_EQ(g_balance_query_cancelled, 0);
    EXPECT_EQ(quint32(g_trial_balance_detail_colour), shell::kTrialBalanceDetailColour);
    // read_setting gives "" for a key that was never written.
    EXPECT_EQ(shell::read_setting("科目余额表", "明细栏颜色"), "");
    EXPECT_EQ(shell::read_setting("科目余额表", "选择框1"), "真") << "the boxes are still written";
}

TEST_F(BalanceFilterWindowTest, CancellingReturnsTheStatementsWindowToItsFirstStatement) {
    // The cancel path loads the first statement's .grd file, named after the combo's first entry,
    // from Kvdata/report/自定义 under the run folder.
    const QString folder = run_dir_.path() + "Kvdata/report/自定义/";
    ASSERT_TRUE(QDir().mkpath(folder));
    platform::grid::DataSource first(6, 4);
    first.set_text(1, 1, "资产负债表");
    first.set_text(5, 3, "=QM(\"库存现金\")");
    ASSERT_TRUE(first.save_file(folder + "1.资产负债表.grd"));
    statements_.shown->set_text(3, 3, "科目余额表的内容");
    // Set beforehand so the test can show that 取消 leaves earlier results alone.
    g_balance_query_account = "库存现金";
    run([](科目余额表查询& w) { w.按钮2->click(); });
    EXPECT_EQ(g_balance_query_cancelled, 1);
    EXPECT_EQ(g_balance_query_account, "库存现金") << "取消 leaves the last results";
    EXPECT_EQ(g_report_name, "1.资产负债表");
    EXPECT_EQ(statements_.names->currentText(), "1.资产负债表");
    EXPECT_EQ(statements_.cleared, 1);
    // The loaded 6-by-4 grid replaces the 12-by-10 one. Its formula text moves into the formula
    // source, and clear_formula_cells blanks it in the shown grid.
    EXPECT_EQ(statements_.shown->row_count(), 6);
    EXPECT_EQ(statements_.shown->text(1, 1), "资产负债表");
    EXPECT_EQ(statements_.shown->text(5, 3), "") << "formula cells blank";
    EXPECT_EQ(statements_.formulas->text(5, 3), "=QM(\"库存现金\")");
}

}  // namespace

#include "balance_filter_window_test.moc"
