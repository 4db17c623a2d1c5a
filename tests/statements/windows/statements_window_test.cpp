// The statements window on small books: creation and its purge, the guards
// and the repeat test of 生成, the trial-balance listing with its filter and
// drill-down, the supervisor's formula editing, printing and the export.
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "../ledger_books.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grid_print.h"
#include "platform/grid/print_capture.h"
#include "platform/text/clock.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "statements/statements_generation.h"
#include "statements/windows/statements_window.h"
#include "statements/windows/window_openers.h"
#include "support/contrast.h"
#include "support/planted_triggers.h"
#include "support/workbook_cells.h"

using namespace stmttest;
using platform::ui::Icon;
using statements::StatementsWindow;

namespace {

// The account names the books and the listing use; kBankLeaf is the sub-account 工行 under kBank,
// the backslash joining the two levels as the listing and the drill-down strings show them.
const QString kBank = QStringLiteral("银行存款"), kBankLeaf = QStringLiteral("银行存款\\工行"),
              kCash = QStringLiteral("库存现金"), kCapital = QStringLiteral("实收资本"),
              kRevenue = QStringLiteral("主营业务收入"), kProfit = QStringLiteral("本年利润");

// Each test gets its own year folder with emptied ledger tables, the statement templates copied
// in, fixed globals, and two window openers replaced by recorders, so neither the filter window
// nor the ledger window ever appears.
class StatementsWindowTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run_dir_.make_year_folder(kFolder));
        g_set_folder = kFolder;
        ASSERT_TRUE(shell::connect_current_connection());
        // The three tables are emptied so each test starts from only the rows that books() or the
        // test itself adds.
        for (const char* t : {"明细账", "总账库", "凭证库"})
            ASSERT_TRUE(db().execute(QStringLiteral("delete from ") + QString::fromUtf8(t)));
        // The *.grd templates are copied into the run folder, so template_path resolves there and
        // a save in edit mode writes into these copies rather than the source tree.
        const QString from = testsupport::source_dir() + "Kvdata/report/自定义/";
        const QString to = run_dir_.path() + "Kvdata/report/自定义/";
        ASSERT_TRUE(QDir().mkpath(to));
        for (const QString& f : QDir(from).entryList({"*.grd"}, QDir::Files)) ASSERT_TRUE(QFile::copy(from + f, to + f));
        g_company_name = QStringLiteral("青禾商贸");
        g_amount_decimals = 2;
        // Role 1 is the one under which the edit-mode box 选择框1 is shown; the creation test checks
        // that role 0 hides it.
        g_user_role = 1;
        platform::text::ole_from_ymd(2015, 1, 1, g_start_date);
        // With the start in January 2015 and the current period in March, the window opens on
        // month 2, as the creation test checks.
        platform::text::ole_from_ymd(2015, 3, 1, g_current_period);
        // The balance filter: everything shown, nothing hidden, unless a test says otherwise.
        filter_ = [] {
            g_balance_query_cancelled = 0;
            g_balance_query_account = QStringLiteral("[全部]");
            g_balance_query_class_path = QStringLiteral("/资产类/负债类/权益类/成本类/损益类");
            g_balance_query_show_opening = g_balance_query_show_month_opening = 1;
            g_balance_query_show_month_movement = g_balance_query_show_year_movement = 1;
            g_balance_query_with_leaf_accounts = 1;
        };
        // Every time the window asks for the trial-balance filter, the count rises and filter_
        // sets the globals the real filter window would set; a test swaps filter_ to change what
        // the listing shows or to cancel it.
        shell::set_window_opener(QStringLiteral("科目余额表查询"), [this](QWidget*) {
            ++filters_opened_;
            filter_();
        });
        // Each drill-down is recorded as "account|book|mode", so a test can compare the whole
        // sequence with one list.
        shell::set_window_opener(QStringLiteral("明细账窗口"), [this](QWidget*) {
            drilldowns_ << g_drilldown_account + "|" + g_drilldown_book + "|" + QString::number(g_trial_balance_mode);
        });
    }
    void TearDown() override {
        // window_ is a QPointer, so a window that has already been destroyed leaves it null and
        // this delete does nothing.
        delete window_;
        platform::text::reset_clock();
        db().close();  // before the program's statics go
    }

    static shell::Connection& db() { return shell::current_connection(); }

    // Opening balances, January and February posted, carried forward and
    // closed; an unaudited voucher in March.
    void books() {
        books_.chart({kBankLeaf}, QStringLiteral("资产类"));
        books_.opening(kCash, 1000, 0);
        books_.opening(kBankLeaf, 9000, 0);
        books_.opening(kCapital, 0, 10000);
        books_.post(1, 10, {{kBankLeaf, 500, 0}, {kRevenue, 0, 500}});
        books_.post(1, 31, {{kRevenue, 500, 0}, {kProfit, 0, 500}});
        books_.close(1);
        books_.post(2, 3, {{kCash, 200, 0}, {kBankLeaf, 0, 200}});
        books_.close(2);
        // The last argument false leaves this voucher unaudited, so March stays open: a statement
        // for month 3 is refused, while the listing for month 3 still counts it.
        books_.voucher(3, 5, {{kCash, 70, 0}, {kBankLeaf, 0, 70}}, false);
    }

    // The old window is deleted first so only one exists at a time; each construction runs the
    // window's creation again, including the purge of stale marker rows.
    StatementsWindow& open() {
        delete window_;
        window_ = new StatementsWindow;
        return *window_;
    }
    // Rows and columns of 报表数据源 are 1-based: text(1, 1) holds the statement's title.
    QString cell(int r, int c) const { return window_->报表数据源->text(r, c); }
    // The row of an account in the listing.
    int listing_row(const QString& account) const {
        for (int r = 5; r <= window_->报表数据源->row_count(); ++r)
            if (cell(r, 2) == account) return r;
        return 0;
    }
    // This mimics the user's path: pick the statement, which loads its blank template, type the
    // month, then press 生成 (计算按钮).
    void generate(const QString& name, const QString& month) {
        window_->组合框1->setCurrentIndex(window_->组合框1->findText(name));
        window_->statements_report_selected(name);
        window_->月份编辑框->setText(month);
        window_->计算按钮->click();
    }

    inline static const QString kFolder = QStringLiteral("报表窗口(2015)");
    LedgerBooks books_{shell::current_connection(), 2015};
    // Script records the message boxes and the documents the window opens, and answers the queued
    // questions in order.
    platform::ui::Script ui;
    QPointer<StatementsWindow> window_;
    std::function<void()> filter_;
    int filters_opened_ = 0;
    QStringList drilldowns_;
};

}  // namespace

// The stale opening marker on 银行存款, a parent account that now has the leaf 工行, must go when the
// window opens. The posted line on the same account must stay, so exactly one row disappears.
// Opening a second time removes nothing further.
TEST_F(StatementsWindowTest, CreationListsTheStatementsAndPurgesStaleMarkerRowsOnly) {
    books();
    // 银行存款 kept an opening marker and a posted line from before 工行 existed.
    ASSERT_TRUE(db().execute(QStringLiteral(
        "insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values ('2015-01-01',9999,'年初余额','银行存款',9000,0)")));
    ASSERT_TRUE(db().execute(QStringLiteral(
        "insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values ('2015-03-02',7,'过账','银行存款',30,0)")));
    // Returns -1 if the count cannot be read, which fails any comparison with a real total.
    auto count = [](const QString& where) {
        shell::Recordset rs(db());
        EXPECT_TRUE(rs.open("select count(*) as n from 明细账 where " + where));
        int n = -1;
        rs.read_int(QStringLiteral("n"), n);
        return n;
    };
    const int total = count("1=1");
    StatementsWindow& w = open();
    EXPECT_EQ(w.objectName(), "资产负债表");
    QStringList items;
    for (int i = 0; i < w.组合框1->count(); ++i) items << w.组合框1->itemText(i);
    EXPECT_EQ(items, QStringList({"1.资产负债表", "2.利润表", "3.科目余额表"}));
    EXPECT_EQ(w.组合框1->currentText(), "1.资产负债表");
    EXPECT_EQ(g_report_name, "1.资产负债表");
    EXPECT_EQ(w.年份编辑框->text(), "2015");
    EXPECT_EQ(w.月份编辑框->text(), "2");
    // The title starts with the statement's name padded with spaces, followed by 可用.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("1.资产负债表         可用")));
    // 编辑框2 is hidden while a statement is shown; the listing test checks that it appears there.
    EXPECT_FALSE(w.编辑框2->isVisibleTo(&w));
    EXPECT_TRUE(w.选择框1->isVisibleTo(&w));
    EXPECT_EQ(w.报表数据源->text(1, 1), "资产负债表");
    // The display source keeps formula cells empty until generation, while the formula source
    // holds the "=" formulas themselves.
    EXPECT_EQ(w.报表数据源->text(6, 3), "");  // formula cells blank until generated
    EXPECT_TRUE(w.报表公式数据源->text(6, 3).startsWith(u'='));
    EXPECT_EQ(count("1=1"), total - 1);
    EXPECT_EQ(count(QStringLiteral("科目='银行存款' and 凭证编号=7")), 1);  // a posted line is never deleted
    open();
    EXPECT_EQ(count("1=1"), total - 1);

    // Under role 0 the edit-mode box is hidden on the next creation.
    g_user_role = 0;
    EXPECT_FALSE(open().选择框1->isVisibleTo(window_));
}

// A purge that fails is told when the window opens; the ledger keeps its rows.
TEST_F(StatementsWindowTest, AFailedPurgeIsTold) {
    books();
    ASSERT_TRUE(db().execute(QStringLiteral(
        "insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values ('2015-01-01',9999,'年初余额','银行存款',9000,0)")));
    // Past the program's SQL dialect, which has no triggers.
    testsupport::allow_triggers(db().handle());
    // A temp trigger lives only on this connection and lasts until TearDown closes it. Its abort
    // makes the purge's delete fail, so the window must report kPurgeFailed and leave the marker
    // row in place.
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "create temp trigger 不许删除 before delete on 明细账 begin select raise(abort, '不许删除'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    open();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, statements::kPurgeFailed);
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    shell::Recordset rs(db());
    ASSERT_TRUE(rs.open(QStringLiteral("select count(*) as n from 明细账 where 凭证编号=9999 and 科目='银行存款'")));
    int n = 0;
    rs.read_int(QStringLiteral("n"), n);
    EXPECT_EQ(n, 1);
}

// The guards are checked in order. Month 03 of the open March is refused with a pointer to the
// trial-balance listing and no icon. Month 4 has no data. A 2014 month is refused as well, with
// nothing generated. After that comes the repeat test: the same statement and month again is
// skipped, while changing the month or toggling edit mode makes 生成 redo the work.
TEST_F(StatementsWindowTest, GenerateGuardsAndTheRepeatTest) {
    books();
    StatementsWindow& w = open();
    generate(QStringLiteral("1.资产负债表"), QStringLiteral("03"));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "由于本月还未结账,当月数据只提供科目余额表实时查询。");
    EXPECT_EQ(ui.boxes()[0].icon, Icon::none);
    generate(QStringLiteral("1.资产负债表"), QStringLiteral("4"));
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "无此月份数据！");
    EXPECT_EQ(ui.boxes()[1].caption, "信息");
    EXPECT_EQ(g_last_message, "无此月份数据！");
    w.年份编辑框->setText(QStringLiteral("2014"));
    // 2014 lies before the books' start year, so a third box appears and g_report_generated stays
    // 0.
    generate(QStringLiteral("1.资产负债表"), QStringLiteral("2"));
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(g_report_generated, 0);

    w.年份编辑框->setText(QStringLiteral("2015"));
    generate(QStringLiteral("1.资产负债表"), QStringLiteral("2"));
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(g_report_generated, 1);
    // 资产总计 is cash 1200 (1000 + 200) plus bank 9300 (9000 + 500 − 200), which gives 10500.00.
    EXPECT_EQ(cell(36, 3), "10500.00");  // 资产总计
    EXPECT_EQ(cell(36, 7), "10500.00");
    EXPECT_EQ(cell(3, 2), "单位：青禾商贸");
    // The same statement of the same month again: nothing is redone.
    w.报表数据源->set_text(36, 3, QStringLiteral("x"));
    w.计算按钮->click();
    EXPECT_EQ(cell(36, 3), "x");
    // Another month, or edit mode toggled, regenerates.
    w.月份编辑框->setText(QStringLiteral("1"));
    w.计算按钮->click();
    EXPECT_EQ(cell(36, 3), "10500.00");
    w.报表数据源->set_text(36, 3, QStringLiteral("x"));
    // Two ok answers are queued for the two boxes that switching edit mode on and then off raises,
    // as the edit-mode test shows.
    ui.answer(platform::ui::Answer::ok).answer(platform::ui::Answer::ok);
    w.选择框1->click();
    w.选择框1->click();
    w.计算按钮->click();
    EXPECT_EQ(cell(36, 3), "10500.00");
}

// Choosing a statement shows its blank template, also the statement just
// generated: 生成 then fills it again rather than leaving it empty.
TEST_F(StatementsWindowTest, ChoosingTheStatementShownAgainGeneratesItAgain) {
    books();
    StatementsWindow& w = open();
    auto texts = [&] {
        QStringList all;
        for (int r = 1; r <= w.报表数据源->row_count(); ++r)
            for (int c = 1; c <= w.报表数据源->column_count(); ++c) all << cell(r, c);
        return all;
    };
    for (const QString name : {QStringLiteral("1.资产负债表"), QStringLiteral("2.利润表")}) {
        SCOPED_TRACE(name.toStdString());
        generate(name, QStringLiteral("2"));
        const QStringList generated = texts();
        ASSERT_TRUE(generated.contains(QStringLiteral("500.00")));
        w.statements_report_selected(name);  // the same item picked again
        EXPECT_FALSE(texts().contains(QStringLiteral("500.00")));
        w.计算按钮->click();
        EXPECT_EQ(texts(), generated);
        EXPECT_TRUE(ui.boxes().empty());
    }
}

// The clock is fixed to 2015-03-09 for the footer date. A detail colour is set before the listing
// exists, and the filter hides the year-opening columns. Month 3 is open, so its figures come from
// the vouchers, the unaudited 70 included.
TEST_F(StatementsWindowTest, ListingOfTheOpenMonthWithFilterColourAndFooter) {
    books();
    platform::text::set_fixed_now(QDateTime(QDate(2015, 3, 9), QTime(10, 0)));
    StatementsWindow& w = open();
    w.statements_colour_changed(0x00FFCC99);
    filter_ = [] {
        g_balance_query_cancelled = 0;
        g_balance_query_account = QStringLiteral("[全部]");
        g_balance_query_class_path = QStringLiteral("/资产类/负债类/权益类/成本类/损益类");
        g_balance_query_show_opening = 0;  // year opening hidden
        g_balance_query_show_month_opening = g_balance_query_show_month_movement = 1;
        g_balance_query_show_year_movement = 1;
        g_balance_query_hide_zero = 0;
        g_balance_query_with_leaf_accounts = 1;
    };
    generate(QStringLiteral("3.科目余额表"), QStringLiteral("3"));
    EXPECT_EQ(filters_opened_, 1);
    EXPECT_EQ(g_trial_balance_mode, 1);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("双击余额表科目打开对应账簿")));
    EXPECT_TRUE(w.编辑框2->isVisibleTo(&w));
    EXPECT_EQ(cell(2, 2), "科目：[全部]");
    // The open month from its vouchers, the unaudited one included.
    const int cash = listing_row(kCash);
    ASSERT_GT(cash, 4);
    // Cash for March: year opening 1000, month opening 1200 (after February's 200), month debit
    // 70, year debit 270 (200 + 70), ending 1270. The order is name, direction and amount of the
    // year opening, direction and amount of the month opening, month debit and credit, year debit
    // and credit, then direction and amount of the end balance.
    const QStringList expected = {"库存现金", "借", "1,000.00", "借", "1,200.00", "70.00", "0.00", "270.00", "0.00",
                                  "借", "1,270.00"};
    for (int c = 2; c <= 12; ++c) EXPECT_EQ(cell(cash, c), expected[c - 2]) << c;
    const int leaf = listing_row(kBankLeaf);
    ASSERT_GT(leaf, 4);
    // Only the sub-account rows take the detail colour; cash has no sub-account and keeps its own
    // background.
    EXPECT_EQ(w.报表数据源->format(leaf, 2).back_colour, 0x00FFCC99);
    EXPECT_EQ(w.报表数据源->format(leaf, 12).back_colour, 0x00FFCC99);
    EXPECT_NE(w.报表数据源->format(cash, 2).back_colour, 0x00FFCC99);
    // With the year opening hidden, its direction and amount columns (3 and 4) get zero width,
    // while the month opening in column 5 stays visible.
    EXPECT_EQ(w.报表数据源->column_width(3), 0);
    EXPECT_EQ(w.报表数据源->column_width(4), 0);
    EXPECT_GT(w.报表数据源->column_width(5), 0);
    // Footer: company and today's date, then the program's line.
    const int rows = w.报表数据源->row_count();
    EXPECT_EQ(cell(rows - 1, 2), "单位：青禾商贸");
    // The footer date is written without zero padding: 2015.3.9.
    EXPECT_EQ(cell(rows - 1, 11), "2015.3.9");
    EXPECT_EQ(cell(rows, 2), "[Varnel软件]");
    // Recolouring the detail rows.
    w.statements_colour_changed(0x000000FF);
    EXPECT_EQ(w.报表数据源->format(leaf, 5).back_colour, 0x000000FF);
    EXPECT_EQ(shell::read_setting(QStringLiteral("科目余额表"), QStringLiteral("明细栏颜色")), "255");

    // With the zero filter an account ending at zero is left out.
    filter_ = [] {
        g_balance_query_cancelled = 0;
        g_balance_query_account = QStringLiteral("[全部]");
        g_balance_query_class_path = QStringLiteral("/资产类/负债类/权益类/成本类/损益类");
        g_balance_query_show_opening = g_balance_query_show_month_opening = 1;
        g_balance_query_show_month_movement = g_balance_query_show_year_movement = 1;
        g_balance_query_hide_zero = 1;
        g_balance_query_with_leaf_accounts = 1;
    };
    w.计算按钮->click();  // the listing always regenerates and asks again
    EXPECT_EQ(filters_opened_, 2);
    EXPECT_EQ(listing_row(kRevenue), 0);  // moved in January, zero at the end
    EXPECT_GT(listing_row(kCash), 0);
}

// The sub-account rows of the listing as the window paints them: with no
// colour set their background is a tint under which the figures read and that
// still sets them apart from the account rows; nothing is written. A colour
// the user set is used as it stands.
TEST_F(StatementsWindowTest, SubAccountRowsOfTheListingRead) {
    books();
    for (const QString& setting : {QString(), QStringLiteral("255")}) {
        SCOPED_TRACE(setting.toStdString());
        if (!setting.isEmpty()) shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("明细栏颜色"), setting);
        StatementsWindow& w = open();
        w.resize(1100, 700);
        w.show();
        generate(QStringLiteral("3.科目余额表"), QStringLiteral("2"));
        const int leaf = listing_row(kBankLeaf), cash = listing_row(kCash);
        ASSERT_GT(leaf, 4);
        ASSERT_GT(cash, 4);
        ASSERT_EQ(cell(leaf, 4), "9,000.00");
        QApplication::processEvents();
        const QImage shot = w.报表表格->viewport()->grab().toImage();
        const auto background = [&](int row, int column) {
            return testsupport::dominant_colour(shot, w.报表表格->cell_rect(row, column).adjusted(2, 2, -2, -2));
        };
        const QColor detail = background(leaf, 4);
        if (setting.isEmpty()) {
            const QColor text = platform::grid::to_qcolor(w.报表数据源->format(leaf, 4).text_colour);
            EXPECT_GE(testsupport::contrast_ratio(detail, text), 4.5) << detail.name().toStdString();
            EXPECT_GE(testsupport::contrast_ratio(background(leaf, 2), text), 4.5);
            EXPECT_NE(detail, background(cash, 4)) << "the sub-account rows no longer stand out";
            EXPECT_EQ(shell::read_setting(QStringLiteral("科目余额表"), QStringLiteral("明细栏颜色")), "");
        } else {
            EXPECT_EQ(detail, QColor(255, 0, 0));
        }
    }
}

TEST_F(StatementsWindowTest, CancelledFilterGeneratesNothing) {
    books();
    StatementsWindow& w = open();
    // The filter reproduces a cancel: it returns the window to 1.资产负债表 with its blank template and
    // cleared formula cells, then sets the cancelled flag. clear_formula_cells is invoked by name,
    // so it has to stay invokable.
    filter_ = [&w] {
        // What the filter window does when cancelled.
        g_report_name = QStringLiteral("1.资产负债表");
        w.组合框1->setCurrentIndex(w.组合框1->findText(g_report_name));
        w.报表数据源->load_file(StatementsWindow::template_path(g_report_name));
        w.报表公式数据源->load_file(StatementsWindow::template_path(g_report_name));
        QMetaObject::invokeMethod(&w, "clear_formula_cells", Qt::DirectConnection);
        g_balance_query_cancelled = 1;
    };
    generate(QStringLiteral("3.科目余额表"), QStringLiteral("2"));
    EXPECT_EQ(g_report_generated, 0);
    EXPECT_EQ(w.组合框1->currentText(), "1.资产负债表");
    EXPECT_EQ(cell(1, 1), "资产负债表");
    EXPECT_EQ(cell(6, 3), "");
    EXPECT_EQ(g_trial_balance_mode, 1);
}

// A double click is two presses while a first press is still pending. Heading and footer rows
// refuse it. A parent account opens its 总账 and a leaf account opens its 明细账, all in mode 1.
TEST_F(StatementsWindowTest, DoubleClickOnTheListingOpensTheLedger) {
    books();
    StatementsWindow& w = open();
    generate(QStringLiteral("3.科目余额表"), QStringLiteral("2"));
    const int rows = w.报表数据源->row_count();
    // Each pair starts with no pending press, so an earlier refused pair cannot turn the first
    // press here into a double click.
    auto double_click = [&](int row) {
        g_statements_click_pending = 0;
        w.报表表格->set_cursor(row, 2);
        w.statements_grid_pressed(row, 2);
        w.statements_grid_pressed(row, 2);
    };
    double_click(2);         // heading
    double_click(rows - 1);  // footer
    double_click(rows);
    EXPECT_TRUE(drilldowns_.isEmpty());
    // The last refused pair left its first press counted, so pending is 1 rather than reset.
    EXPECT_EQ(g_statements_click_pending, 1);  // a refused second press leaves the first counted
    double_click(listing_row(kBank));
    double_click(listing_row(kBankLeaf));
    double_click(listing_row(kCash));
    EXPECT_EQ(drilldowns_, QStringList({"银行存款|总账|1", "银行存款\\工行|明细账|1", "库存现金|明细账|1"}));
    // A tick of the timer between the presses: two single clicks.
    g_statements_click_pending = 0;
    w.statements_grid_pressed(listing_row(kCash), 2);
    w.statements_click_timer_ticked();
    w.statements_grid_pressed(listing_row(kCash), 2);
    EXPECT_EQ(drilldowns_.size(), 3);
}

// Switching edit mode on disables 生成 and shows the editable formula grid. Switching it off saves
// the formula source into the template file and reloads the display from that file. For role 0 the
// handler is called directly with the box checked and unchecked: no box appears and the file keeps
// the supervisor's text.
TEST_F(StatementsWindowTest, EditModeSavesTheTemplateForTheSupervisorOnly) {
    StatementsWindow& w = open();
    ui.answer(platform::ui::Answer::ok).answer(platform::ui::Answer::ok);
    w.选择框1->click();
    EXPECT_FALSE(w.计算按钮->isEnabled());
    EXPECT_TRUE(w.报表公式表格->isVisibleTo(&w));
    EXPECT_FALSE(w.报表公式数据源->read_only());
    w.报表公式数据源->set_text(2, 1, QStringLiteral("改过的表头"));
    w.选择框1->click();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "修改报表公式时，双击 公式单元格进行修改。");
    EXPECT_EQ(ui.boxes()[1].text, "保存成功。");
    EXPECT_TRUE(w.计算按钮->isEnabled());
    EXPECT_EQ(cell(2, 1), "改过的表头");  // reloaded from the saved file
    platform::grid::DataSource saved;
    ASSERT_TRUE(saved.load_file(StatementsWindow::template_path(QStringLiteral("1.资产负债表"))));
    EXPECT_EQ(saved.text(2, 1), "改过的表头");

    // Anyone else: the box does nothing even when it is reached.
    g_user_role = 0;
    StatementsWindow& other = open();
    other.选择框1->setChecked(true);
    other.报表公式数据源->set_text(2, 1, QStringLiteral("不该保存"));
    other.statements_edit_mode_clicked();
    other.选择框1->setChecked(false);
    other.statements_edit_mode_clicked();
    EXPECT_EQ(ui.boxes().size(), 2u);
    ASSERT_TRUE(saved.load_file(StatementsWindow::template_path(QStringLiteral("1.资产负债表"))));
    EXPECT_EQ(saved.text(2, 1), "改过的表头");
}

// A template whose file name ends in upper case (".GRD") is listed, opens
// with its content and is saved back into its own file, never into a second
// one beside it.
TEST_F(StatementsWindowTest, UpperCaseTemplateNamesUseTheirOwnFile) {
    const QString folder = run_dir_.path() + "Kvdata/report/自定义/";
    ASSERT_TRUE(QFile::copy(folder + "2.利润表.grd", folder + "4.利润表副本.GRD"));
    StatementsWindow& w = open();
    EXPECT_EQ(w.组合框1->findText("4.利润表副本"), 3);
    EXPECT_EQ(StatementsWindow::template_path("4.利润表副本"), folder + "4.利润表副本.GRD");
    w.组合框1->setCurrentIndex(3);
    w.statements_report_selected("4.利润表副本");
    EXPECT_EQ(w.报表数据源->text(1, 1), "利润表");
    EXPECT_TRUE(w.报表公式数据源->row_count() > 4);

    ui.answer(platform::ui::Answer::ok).answer(platform::ui::Answer::ok);
    w.选择框1->click();
    w.报表公式数据源->set_text(2, 1, QStringLiteral("副本表头"));
    w.选择框1->click();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "保存成功。");
    QStringList files = QDir(folder).entryList({"4.*"}, QDir::Files);
    EXPECT_EQ(files, QStringList{"4.利润表副本.GRD"});
    platform::grid::DataSource saved;
    ASSERT_TRUE(saved.load_file(folder + "4.利润表副本.GRD"));
    EXPECT_EQ(saved.text(2, 1), "副本表头");

    // Both spellings beside each other: listed once, the lower-case file used.
    ASSERT_TRUE(QFile::copy(folder + "2.利润表.grd", folder + "4.利润表副本.grd"));
    StatementsWindow& again = open();
    QStringList items;
    for (int i = 0; i < again.组合框1->count(); ++i) items << again.组合框1->itemText(i);
    EXPECT_EQ(items.count("4.利润表副本"), 1);
    EXPECT_EQ(StatementsWindow::template_path("4.利润表副本"), folder + "4.利润表副本.grd");
}

// Statements read the 报表 section and the listing reads the 科目余额表 section. Before 生成, the template
// prints to a landscape preview with no page number. The listing prints straight to the printer,
// in portrait and numbered. Then come the refusals, and last the settings window that 页面 opens.
TEST_F(StatementsWindowTest, PrintingReadsTheSectionOfTheStatementShown) {
    books();
    shell::write_setting(QStringLiteral("报表"), QStringLiteral("纸张"), QStringLiteral("2: #A4纸: (210x297毫米)"));
    shell::write_setting(QStringLiteral("报表"), QStringLiteral("方向"), QStringLiteral("#横向"));
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("纸张"), QStringLiteral("2: #A4纸: (210x297毫米)"));
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("方向"), QStringLiteral("#纵向"));
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("不预览直接打印"), QStringLiteral("1"));
    StatementsWindow& w = open();
    platform::grid::CapturePrinting capture;
    w.打印按钮->click();  // before 生成: the template with blank formula cells, previewed
    ASSERT_EQ(capture.jobs().size(), 1u);
    EXPECT_EQ(capture.jobs()[0].target, platform::grid::PrintTarget::preview);
    EXPECT_EQ(capture.jobs()[0].orientation, QPageLayout::Landscape);
    EXPECT_EQ(capture.jobs()[0].paper, 2);
    EXPECT_EQ(capture.jobs()[0].pages.at(0).page_number, "");

    generate(QStringLiteral("3.科目余额表"), QStringLiteral("2"));
    w.打印按钮->click();
    ASSERT_EQ(capture.jobs().size(), 2u);
    EXPECT_EQ(capture.jobs()[1].target, platform::grid::PrintTarget::printer);
    EXPECT_EQ(capture.jobs()[1].orientation, QPageLayout::Portrait);
    EXPECT_EQ(capture.jobs()[1].pages.at(0).page_number, "第 1 页");

    // Margins that leave no room: refused, nothing printed.
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("上边距"), QStringLiteral("200"));
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("下边距"), QStringLiteral("200"));
    w.打印按钮->click();
    EXPECT_EQ(capture.jobs().size(), 2u);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打印机纸张设置失败!");
    EXPECT_EQ(ui.boxes()[0].icon, Icon::none);

    // No printer on the machine: said at once, nothing printed.
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("上边距"), QStringLiteral("10"));
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("下边距"), QStringLiteral("10"));
    capture.set_printer_available(false);
    w.打印按钮->click();
    EXPECT_EQ(capture.jobs().size(), 2u);
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "没有可用的打印机，报表未打印！请先在系统中安装打印机并设为默认打印机。");
    capture.set_printer_available(true);

    // 页面 asks 打印设置 for the statements' settings.
    QString asked;
    // The recorder notes the settings section asked for, whether the window owns the settings
    // window, and whether it was requested modal.
    shell::set_window_opener(QStringLiteral("打印设置"), [&](QWidget* owner) {
        asked = g_print_settings_section + "|" + (owner == &w ? "owned" : "not owned") + "|" +
                (shell::requested_modality() == shell::Modality::modal ? "modal" : "other");
    });
    w.页面->click();
    EXPECT_EQ(asked, "报表|owned|modal");
}

// With no orientation set a statement prints as its template is laid out
// (the balance sheet is landscape, its liabilities beside its assets on one
// sheet); an orientation the user chose is kept and nothing is written.
TEST_F(StatementsWindowTest, StatementsPrintInTheirTemplatesOrientationUnlessOneIsSet) {
    books();
    StatementsWindow& w = open();
    const struct {
        const char* setting;
        QPageLayout::Orientation orientation;  // for the balance sheet
    } cases[] = {{"", QPageLayout::Landscape}, {"#纵向", QPageLayout::Portrait}, {"#横向", QPageLayout::Landscape}};
    for (const QString name : {QStringLiteral("1.资产负债表"), QStringLiteral("2.利润表")}) {
        generate(name, QStringLiteral("2"));
        platform::grid::DataSource laid_out;
        ASSERT_TRUE(laid_out.load_file(StatementsWindow::template_path(name)));
        const auto own = laid_out.page_setup().orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (name == u"1.资产负债表") ASSERT_EQ(own, QPageLayout::Landscape);
        for (const auto& k : cases) {
            SCOPED_TRACE(name.toStdString() + " " + k.setting);
            shell::delete_setting_section(QStringLiteral("报表"));
            if (*k.setting) shell::write_setting(QStringLiteral("报表"), QStringLiteral("方向"), k.setting);
            platform::grid::CapturePrinting capture;
            w.打印按钮->click();
            ASSERT_EQ(capture.jobs().size(), 1u);
            const platform::grid::PrintJob& job = capture.jobs()[0];
            EXPECT_EQ(job.orientation, *k.setting ? k.orientation : own);
            EXPECT_EQ(shell::read_setting(QStringLiteral("报表"), QStringLiteral("方向")), k.setting);
            if (name == u"1.资产负债表" && job.orientation == QPageLayout::Landscape) {
                EXPECT_EQ(job.page_count(), 1);  // 负债合计 and its figures on the first sheet
            }
        }
    }
}

// The capture applies the section's settings to the data source without printing. print_to_pdf
// then uses them and returns an empty string on success. pdftotext and pdfinfo must be installed.
TEST_F(StatementsWindowTest, PrintToPdfNumbersOnlyTheListing) {
    books();
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("纸张"), QStringLiteral("2: #A4纸: (210x297毫米)"));
    shell::write_setting(QStringLiteral("科目余额表"), QStringLiteral("方向"), QStringLiteral("#横向"));
    StatementsWindow& w = open();
    auto pdf_text = [&](const QString& name) {
        const QString pdf = run_dir_.path() + name + ".pdf";
        EXPECT_EQ(platform::grid::print_to_pdf(*w.报表数据源, pdf), "");
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(20000);
        // NFKC: CJK fonts give some characters as radical look-alikes.
        return std::make_pair(QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC),
                              QString::fromUtf8(info.readAllStandardOutput()));
    };
    generate(QStringLiteral("1.资产负债表"), QStringLiteral("2"));
    {
        // The capture ends with this block, so the later print_to_pdf writes a real file.
        platform::grid::CapturePrinting capture;  // apply the settings without printing
        w.打印按钮->click();
    }
    // pdftotext drops the blanks of "第 1 页" and may give 页 as a radical.
    const QRegularExpression page_one(QStringLiteral("第\\s*1\\s*[页⻚]"));
    const QString statement = pdf_text("bs").first;
    EXPECT_TRUE(statement.contains(QStringLiteral("资产负债表")));
    EXPECT_FALSE(statement.contains(page_one));
    // Only the listing carries a page number; the balance sheet's PDF above must not contain 第 1
    // 页.
    generate(QStringLiteral("3.科目余额表"), QStringLiteral("2"));
    {
        platform::grid::CapturePrinting capture;
        w.打印按钮->click();
    }
    const auto [text, info] = pdf_text("listing");
    EXPECT_TRUE(text.contains(page_one)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("库存现金")));
    // A4 landscape: 842 x 595 points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts")))) << info.toStdString();
}

// Exports go to the folder in 凭证/默认导出位置. The listing's 12 columns plus 24 appended make 36, but
// only columns A to AI (35) are written, so the text in column 36 is dropped. A second export gets
// a "(2)" suffix beside the first. A folder that cannot be created is reported and nothing is
// opened.
TEST_F(StatementsWindowTest, ExportWritesColumnsAToAIAndReportsAFailedOpen) {
    books();
    // Exports go to the export folder of the parameters, where the user finds them.
    const QString exports = run_dir_.path() + "导出/报表";
    shell::write_setting("凭证", "默认导出位置", exports);
    StatementsWindow& w = open();
    generate(QStringLiteral("3.科目余额表"), QStringLiteral("2"));
    // A wider statement: 36 columns, one text in the 36th.
    w.报表数据源->append_columns(24);
    w.报表数据源->set_text(5, 35, QStringLiteral("第35列"));
    w.报表数据源->set_text(5, 36, QStringLiteral("第36列"));
    w.按钮1->click();
    ASSERT_EQ(ui.documents().size(), 1u);
    EXPECT_TRUE(ui.boxes().empty());
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), ui.documents()[0].toLocalFile(),
                                         QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(20000);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    ASSERT_FALSE(sheet.isEmpty());
    QProcess strings;
    strings.start(QStringLiteral("unzip"), {QStringLiteral("-p"), ui.documents()[0].toLocalFile(),
                                           QStringLiteral("xl/sharedStrings.xml")});
    strings.waitForFinished(20000);
    const QString all = sheet + QString::fromUtf8(strings.readAllStandardOutput());
    // Column 35 is AI: (35 − 1) mod 26 = 8 gives I, and (35 − 1) / 26 = 1 gives A. No cell
    // reference starts with AJ, the 36th column.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"AI5\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"AJ")));
    EXPECT_TRUE(all.contains(QStringLiteral("第35列")));
    EXPECT_FALSE(all.contains(QStringLiteral("第36列")));
    EXPECT_TRUE(all.contains(QStringLiteral("[Varnel软件]")));  // the footer rows go too
    // Row 5, column A of the listing is empty, and an empty cell gets no element in the sheet.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A5\"")));    // empty cells stay empty

    EXPECT_EQ(ui.documents()[0].toLocalFile(), exports + "/3.科目余额表.xlsx");

    // With no program to open it, the message names the file, written beside the first.
    ui.fail_external_programs();
    w.按钮1->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    const QString second = exports + "/3.科目余额表(2).xlsx";
    EXPECT_EQ(ui.documents().back().toLocalFile(), second);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(ui.boxes()[0].text.startsWith("已导出到：" + QDir::toNativeSeparators(second) + "\n"))
        << ui.boxes()[0].text.toStdString();
    EXPECT_TRUE(ui.boxes()[0].text.contains("套帐参数设置")) << "where the folder is set";
    EXPECT_EQ(ui.boxes()[0].icon, Icon::information);
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);

    // A folder that cannot be made: nothing is opened and the message says so.
    QFile blocker(run_dir_.path() + "文件");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shell::write_setting("凭证", "默认导出位置", run_dir_.path() + "文件/报表");
    w.按钮1->click();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.documents().size(), 2u);
    EXPECT_TRUE(ui.boxes()[1].text.startsWith("导出失败：")) << ui.boxes()[1].text.toStdString();
    EXPECT_TRUE(ui.boxes()[1].text.contains(QDir::toNativeSeparators(run_dir_.path() + "文件/报表")))
        << ui.boxes()[1].text.toStdString();
}

// An exported amount is a number cell a sheet can add up, shown as on the
// screen ("1,000.00" in the listing, "10500.00" in a statement); names,
// directions and headings stay texts.
TEST_F(StatementsWindowTest, ExportedAmountsAreNumbersShownAsOnTheScreen) {
    books();
    shell::write_setting("凭证", "默认导出位置", run_dir_.path() + "导出");
    StatementsWindow& w = open();
    for (const QString name : {QStringLiteral("3.科目余额表"), QStringLiteral("1.资产负债表")}) {
        SCOPED_TRACE(name.toStdString());
        generate(name, QStringLiteral("2"));
        const size_t before = ui.documents().size();
        w.按钮1->click();
        ASSERT_EQ(ui.documents().size(), before + 1);
        const QString file = ui.documents().back().toLocalFile();
        // Each export is unpacked into its own folder, named by its index, so the passes do not
        // read each other's files.
        const auto shown = testsupport::sheet_cells(file, run_dir_.path() + "xlsx" + QString::number(before));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(20000);
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        auto is_number = [&](const QString& ref) {
            const QRegularExpression c("<c r=\"" + ref + "\"([^>]*)>");
            const auto m = c.match(sheet);
            return m.hasMatch() && !m.captured(1).contains(QStringLiteral("t=\""));
        };
        int numbers = 0;
        for (int r = 1; r <= w.报表数据源->row_count(); ++r)
            for (int c = 1; c <= std::min(35, w.报表数据源->column_count()); ++c) {
                const QString text = cell(r, c);
                if (text.isEmpty()) continue;
                QString ref;
                // The column number is turned into letters: 28 gives (27 mod 26) = 1, which is B,
                // then 27 / 26 = 1, which is A, so "AB".
                for (int n = c; n > 0; n = (n - 1) / 26) ref.prepend(QChar(u'A' + (n - 1) % 26));
                ref += QString::number(r);
                EXPECT_EQ(shown.count(ref) ? shown.at(ref) : QStringLiteral("(none)"), text) << ref.toStdString();
                static const QRegularExpression amount(QStringLiteral("^-?[0-9,]+\\.[0-9]{2}$"));
                EXPECT_EQ(is_number(ref), amount.match(text).hasMatch()) << ref.toStdString() << " " << text.toStdString();
                numbers += is_number(ref);
            }
        EXPECT_GT(numbers, 5);
        if (name == u"3.科目余额表") {
            const int row = listing_row(kCash);
            ASSERT_GT(row, 0);
            EXPECT_EQ(cell(row, 4), "1,000.00");
            EXPECT_TRUE(is_number("D" + QString::number(row)));
            EXPECT_FALSE(is_number("C" + QString::number(row)));  // 借
            EXPECT_FALSE(is_number("B" + QString::number(row)));  // the account
        } else {
            EXPECT_EQ(cell(36, 3), "10500.00");
            EXPECT_TRUE(is_number("C36"));
        }
        QFile::remove(file);
    }
}

// Opening 资产负债表 twice through its registered opener leaves one top-level window, which window_
// adopts. 按钮2 opens the always-on-top formula help as a child. Once the closed window's deferred
// deletion has run, g_trial_balance_mode is back to 0.
TEST_F(StatementsWindowTest, OpenedByNameOnceAndTheFormulaHelp) {
    statements::install_window_openers();
    ASSERT_TRUE(shell::open_window(QStringLiteral("资产负债表"), nullptr));
    ASSERT_TRUE(shell::open_window(QStringLiteral("资产负债表"), nullptr));
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == u"资产负债表") {
            ++windows;
            window_ = qobject_cast<StatementsWindow*>(top);
        }
    EXPECT_EQ(windows, 1);
    ASSERT_TRUE(window_);
    window_->按钮2->click();
    QWidget* help = window_->findChild<QWidget*>(QStringLiteral("报表公式"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(help->findChild<QLabel*>(QStringLiteral("标签2"))->text(), "报表公式使用说明");
    window_->close();
    // Processing DeferredDelete destroys the closed window, so the QPointer is null when TearDown
    // runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_trial_balance_mode, 0);
}

TEST_F(StatementsWindowTest, MonthBoxKeepsOnlyMonthsAndTheZoomIsKept) {
    StatementsWindow& w = open();
    struct Case {
        const char* typed;
        const char* left;
    };
    // Checked at every key: a leading "0" is emptied before the next digit comes.
    for (const Case& c : std::vector<Case>{{"12", "12"}, {"13", ""}, {"0", ""}, {"03", "3"}}) {
        w.月份编辑框->clear();
        QTest::keyClicks(w.月份编辑框, QString::fromUtf8(c.typed));
        EXPECT_EQ(w.月份编辑框->text(), QString::fromUtf8(c.left)) << c.typed;
    }
    // Setting the zoom text changes the grid's zoom and stores it under 报表/显示缩放比; a new window
    // reads it back into 编辑框1.
    w.编辑框1->setText(QStringLiteral("80"));
    EXPECT_EQ(w.报表表格->zoom(), 80);
    EXPECT_EQ(shell::read_setting(QStringLiteral("报表"), QStringLiteral("显示缩放比")), "80");
    EXPECT_EQ(open().编辑框1->text(), "80");
}
