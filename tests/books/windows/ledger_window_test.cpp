// The ledger window headless: modes, captions and templates, listing a book
// into the grid, the drill-downs from the trial balance and to a voucher,
// sibling navigation, supervisor controls, layout editing and the cash and
// bank picker.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

#include "books/ledger_test_support.h"
#include "books/windows/cash_bank_window.h"
#include "books/windows/ledger_grid.h"
#include "books/windows/ledger_print.h"
#include "books/windows/ledger_window.h"
#include "books/windows/window_openers.h"
#include "closing/month_close.h"
#include "platform/db/sql_error_box.h"
#include "platform/grid/grid_view.h"
#include "platform/text/names.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/date_box.h"
#include "shell/windows/window_openers.h"
#include "support/text_fit.h"

namespace {

using books::明细账窗口;
using bookstest::date;
using platform::ui::Script;

const QStringList kTemplates{"三栏账页.grd", "多栏账页.grd", "日记账页.grd", "数量账页.grd", "收发存月报表.grd"};

class LedgerWindowTest : public bookstest::LedgerBooks {
protected:
    void SetUp() override {
        LedgerBooks::SetUp();
        for (const QString& t : kTemplates)
            ASSERT_TRUE(QFile::copy(testsupport::source_dir() + "Kvdata/report/" + t,
                                    run_dir_.path() + "Kvdata/report/" + t));
        g_user_role = 1;
        g_amount_decimals = 2;
        g_company_name = "测试公司";
        g_start_year_first_day = date("2015-1-1");
    }
    // Cash with a voucher line in January and February and the January totals.
    void cash_books() {
        open_books(1, 2, january_openings());
        put("2015-1-10", 2, "购办公用品", "库存现金", 0, 1000);
        put_totals("库存现金", 1, 0, 1000, 0, 1000);
        put("2015-2-3", 5, "提现", "库存现金", 300, 0);
    }
    static QStringList grid_rows(const platform::grid::DataSource& ds, int first = 5) {
        QStringList out;
        for (int r = first; r <= ds.row_count(); ++r) {
            QStringList cells;
            for (int c = 1; c <= ds.column_count(); ++c) cells << ds.text(r, c);
            while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
            out << cells.join('|');
        }
        return out;
    }
    Script ui;
};

TEST_F(LedgerWindowTest, EachModeHasItsCaptionAndTemplate) {
    open_books(1, 4);
    struct Case {
        const char* mode;
        const char* caption;
        const char* template_file;
        int columns;
    } cases[] = {
        {"总账", "总账窗口", "三栏账页.grd", 9},
        {"日记账", "日记账窗口      双击明细栏打开对应的记账凭证", "日记账页.grd", 10},
        {"收发存", "收发存窗口      可以选择一个存货明细科目，也可选择一级科目，比如：库存商品", "收发存月报表.grd", 11},
        {"", "窗口      双击明细栏打开对应的记账凭证", "三栏账页.grd", 9},
        {"其他", "其他窗口      双击明细栏打开对应的记账凭证", "三栏账页.grd", 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        g_ledger_mode = QString::fromUtf8(k.mode);
        {
            明细账窗口 w;
            EXPECT_EQ(w.objectName(), "明细账窗口");
            EXPECT_EQ(w.windowTitle(), QString::fromUtf8(k.caption));
            EXPECT_EQ(g_ledger_template, QString::fromUtf8(k.template_file));
            EXPECT_EQ(w.账页数据源.column_count(), k.columns);
            EXPECT_EQ(w.账页数据源.row_count(), 4);
            EXPECT_FALSE(w.按钮1->isEnabled());
            EXPECT_FALSE(w.按钮2->isEnabled());
            EXPECT_EQ(w.收发存隐藏无发生额栏选择框->isHidden(), QString::fromUtf8(k.mode) != "收发存");
            if (QString::fromUtf8(k.mode) == "收发存") {
                EXPECT_EQ(w.起始日期框->date(), QDate(2015, 3, 1));
                EXPECT_EQ(w.截至日期框->date(), QDate(2015, 3, 31));
            } else {
                EXPECT_EQ(w.起始日期框->date(), QDate(2015, 1, 1));
                EXPECT_EQ(w.截至日期框->date(), QDate(2015, 4, 30));
            }
        }
        EXPECT_EQ(g_ledger_mode, "");
    }
    EXPECT_TRUE(ui.boxes().empty());
}

// Every text of the strip whole in the program's fonts, in each mode: the
// width boxes in the blanks of their sentences, nothing past the strip's
// right edge.
TEST_F(LedgerWindowTest, TextsAreWhole) {
    open_books(1, 4);
    for (const char* mode : {"总账", "日记账", "收发存", ""}) {
        SCOPED_TRACE(mode);
        g_ledger_mode = QString::fromUtf8(mode);
        明细账窗口 w;
        w.show();
        EXPECT_TRUE(testsupport::texts_whole(w));
    }
}

TEST_F(LedgerWindowTest, GoodsReportInJanuaryLoadsNothing) {
    open_books(1, 1);
    g_ledger_mode = "收发存";
    g_ledger_template.clear();
    明细账窗口 w;
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "要查询上月存货收发存情况，请到上年度帐套中查询12月份！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
    EXPECT_EQ(w.账页数据源.row_count(), 0);
    EXPECT_EQ(g_ledger_template, "");
    EXPECT_EQ(w.起始日期框->date(), QDate(2015, 1, 1));
    EXPECT_EQ(w.截至日期框->date(), QDate(2015, 1, 31));
}

TEST_F(LedgerWindowTest, ListsTheDetailLedgerIntoTheGrid) {
    cash_books();
    明细账窗口 w;
    w.选择科目编辑框->setText("库存现金");
    w.起始日期框->setDate(QDate(2015, 2, 1));
    w.截至日期框->setDate(QDate(2015, 2, 28));
    w.ledger_query_clicked();
    EXPECT_EQ(w.windowTitle(), "三栏账窗口                 双击明细栏打开对应的记账凭证");
    EXPECT_EQ(w.objectName(), "明细账窗口");
    const auto& ds = w.账页数据源;
    EXPECT_EQ(ds.text(1, 1), "库存现金明细分类账");
    EXPECT_EQ(ds.text(2, 6), "月份:2015.2-2015.2");
    EXPECT_EQ(ds.text(3, 1), "2015 年");
    EXPECT_EQ(grid_rows(ds), (QStringList{"2|1|||期初余额|||借|1,000.00", "2|3|记|5|提现|300.00||借|1,300.00",
                                          "核算单位：测试公司|||||[Varnel软件]"}));
    const int footer = ds.row_count();
    EXPECT_EQ(ds.merge_at(footer, 1), (platform::grid::Block{footer, 1, 1, 5}));
    EXPECT_EQ(ds.merge_at(footer, 6), (platform::grid::Block{footer, 6, 1, 4}));
    EXPECT_EQ(ds.format(footer, 6).text_colour, 6316128);
    EXPECT_EQ(g_ledger_print_font, (QStringList{"小五", "31.5"}));
    EXPECT_EQ(ds.format(5, 5).text_colour, w.totals_colour());
    EXPECT_EQ(ds.format(6, 5).alignment, platform::grid::alignment::kMiddleLeft);
    EXPECT_EQ(ds.format(6, 9).font_size, 31);
    EXPECT_EQ(ds.row_height(6), 50);
    EXPECT_NEAR(g_ledger_balance, 1300, 1e-9);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(LedgerWindowTest, QueryRefusals) {
    open_books(1, 4);
    for (int i = 1; i <= 26; ++i)
        add_account(QString::number(2202000 + i), QStringLiteral("应付账款\\供应商%1").arg(i), "应付账款", 1);
    明细账窗口 w;
    // No account: the message, then the account picker.
    w.ledger_query_clicked();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请先选择会计科目！");
    EXPECT_EQ(ui.dialogs(), QStringList{"会计科目窗口"});
    // Dates: the start year must be the period's, the end year not before it.
    w.选择科目编辑框->setText("应付账款");
    w.起始日期框->setDate(QDate(2014, 12, 1));
    w.ledger_query_clicked();
    w.起始日期框->setDate(QDate(2015, 1, 1));
    w.截至日期框->setDate(QDate(2014, 3, 1));
    w.ledger_query_clicked();
    w.截至日期框->setDate(QDate(2015, 3, 31));
    w.ledger_query_clicked();
    ASSERT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(ui.boxes()[1].text, "只能查本会计年度数据！");
    EXPECT_EQ(ui.boxes()[2].text, "日期范围错误！");
    EXPECT_EQ(ui.boxes()[3].text, books::kTooManySubAccounts);
    EXPECT_EQ(g_last_message, books::kTooManySubAccounts);
    EXPECT_EQ(w.windowTitle(), "多栏账窗口                 双击明细栏打开对应的记账凭证");
    // A typed account with a control character: the names check's message,
    // and no statement.
    platform::db::clear_sql_error_text();
    w.选择科目编辑框->setText(QStringLiteral("应付账款") + QChar(0) + QStringLiteral("x"));
    w.ledger_query_clicked();
    ASSERT_EQ(ui.boxes().size(), 5u);
    EXPECT_EQ(ui.boxes()[4].text, platform::text::kControlCharactersRefusal);
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty()) << platform::db::last_sql_error_text().toStdString();
}

// The date boxes take a date typed whole: that date, or a refusal in a box
// and the date kept, never another date. Tab leaves the box for the next
// control (the end date); after a refusal the focus stays for a new try.
TEST_F(LedgerWindowTest, TypedDatesGiveTheTypedDateOrAVisibleRefusal) {
    open_books(1, 4);
    明细账窗口 w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QDate kept(2015, 1, 1);
    const struct {
        const char* typed;
        QDate date;  // null: refused
    } cases[] = {
        {"2026-12-01", QDate(2026, 12, 1)},
        {"2026/12/1", QDate(2026, 12, 1)},
        {"20261201", QDate(2026, 12, 1)},
        {"2026.3.5", QDate(2026, 3, 5)},
        {"2026年3月5日", QDate(2026, 3, 5)},
        {"2026035", QDate(2026, 3, 5)},  // no other month and day in "035"
        {"2026", QDate(2026, 1, 1)},     // typed over the year alone
        {"2026121", {}},                 // 12月1日 or 1月21日
        {"2026111", {}},                 // 11月1日 or 1月11日
        {"2026-2-30", {}},
        {"20261301", {}},
        {"26/12/1", {}},                 // no century
        {"2026/12", {}},
        {"12", {}},                      // not a year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = ui.boxes().size();
        w.起始日期框->setDate(kept);
        w.起始日期框->setFocus(Qt::TabFocusReason);
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            if (ch.unicode() < 128) {
                QTest::keyClick(w.起始日期框, char(ch.unicode()));
            } else {  // what an input method sends
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w.起始日期框, &press);
            }
        }
        QTest::keyClick(w.起始日期框, Qt::Key_Tab);
        if (c.date.isValid()) {
            EXPECT_EQ(w.起始日期框->date(), c.date);
            EXPECT_EQ(w.起始日期框->text(), c.date.toString("yyyy年M月d日"));
            EXPECT_EQ(ui.boxes().size(), boxes);
            EXPECT_EQ(QApplication::focusWidget(), w.截至日期框);
        } else {
            EXPECT_EQ(w.起始日期框->date(), kept);
            EXPECT_EQ(w.起始日期框->text(), "2015年1月1日");
            ASSERT_EQ(ui.boxes().size(), boxes + 1);
            EXPECT_EQ(ui.boxes().back().text, shell::DateBox::refusal(QString::fromUtf8(c.typed)));
            EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::information);
            EXPECT_EQ(QApplication::focusWidget(), w.起始日期框);
        }
    }
    // Enter ends the typing in place; a refusal keeps the key from the window.
    w.截至日期框->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.截至日期框, "2015331");
    EXPECT_EQ(w.截至日期框->date(), QDate(2015, 3, 31));
    QTest::keyClick(w.截至日期框, Qt::Key_Return);
    EXPECT_EQ(w.截至日期框->text(), "2015年3月31日");
    const size_t boxes = ui.boxes().size();
    QTest::keyClicks(w.截至日期框, "2015-4-31");
    QTest::keyClick(w.截至日期框, Qt::Key_Return);
    EXPECT_EQ(w.截至日期框->date(), QDate(2015, 3, 31));
    EXPECT_EQ(ui.boxes().size(), boxes + 1);
}

TEST_F(LedgerWindowTest, DrillDownFromTheTrialBalance) {
    cash_books();
    g_trial_balance_mode = 1;
    g_drilldown_account = "库存现金";
    for (const char* book : {"明细账", "总账"}) {
        SCOPED_TRACE(book);
        g_drilldown_book = book;
        明细账窗口 w;
        EXPECT_EQ(w.选择科目编辑框->text(), "库存现金");
        EXPECT_EQ(g_ledger_mode, book);
        if (QString::fromUtf8(book) == "明细账") {
            EXPECT_EQ(w.windowTitle(), "三栏账窗口                 双击明细栏打开对应的记账凭证");
            EXPECT_EQ(w.账页数据源.text(1, 1), "库存现金明细分类账");
            EXPECT_EQ(w.账页数据源.text(5, 5), "年初余额");
        } else {
            EXPECT_EQ(w.windowTitle(), "库存现金");
            EXPECT_EQ(w.账页数据源.text(1, 1), "库存现金总分类账");
        }
    }
}

// 总账库 holds top-level accounts only. The general ledger of a sub-account
// (the trial balance's drill to a parent, or the general-ledger mode with a
// sub-account) sums the marker rows of the accounts under it as the closing
// sums a top-level account's: with one branch under 应收账款, the branch's
// page shows the rows the closing wrote for 应收账款.
TEST_F(LedgerWindowTest, GeneralLedgerOfASubAccountSumsItsBranch) {
    open_books(1, 3);
    add_account("112201", "应收账款\\华东区", "应收账款", 2);
    add_account("11220101", "应收账款\\华东区\\甲公司", "应收账款\\华东区", 3);
    add_account("11220102", "应收账款\\华东区\\乙公司", "应收账款\\华东区", 3);
    const QString jia = "应收账款\\华东区\\甲公司", yi = "应收账款\\华东区\\乙公司";
    put("2015-1-1", 9999, "年初余额", jia, 800, 0);
    put("2015-1-1", 9999, "年初余额", yi, 0, 50);
    put("2015-1-8", 1, "销售", jia, 1000, 0);
    put("2015-1-20", 2, "收款", yi, 0, 300);
    put_totals(jia, 1, 1000, 0, 1000, 0);
    put_totals(yi, 1, 0, 300, 0, 300);
    put("2015-2-5", 4, "收款", jia, 0, 400.25);
    put_totals(jia, 2, 0, 400.25, 1000, 400.25);
    put_totals(yi, 2, 0, 0, 0, 300);
    ASSERT_TRUE(closing::rebuild_general_ledger(c_, 2015, 2));
    const auto page_of = [&](const QString& account, bool drilled) {
        g_ledger_mode = "总账";
        g_trial_balance_mode = drilled ? 1 : 0;
        g_drilldown_account = account;
        g_drilldown_book = "总账";
        明细账窗口 w;
        if (!drilled) {
            w.选择科目编辑框->setText(account);
            w.ledger_query_clicked();
        }
        EXPECT_EQ(w.账页数据源.text(1, 1), account + "总分类账");
        return grid_rows(w.账页数据源);
    };
    const QStringList top = page_of("应收账款", true);
    // The opening, two months of totals and the footer.
    ASSERT_EQ(top.size(), 6) << top.join('\n').toStdString();
    EXPECT_EQ(top[0], "1|1|||年初余额|||借|750.00");
    EXPECT_EQ(top[3], "2|28|||本月合计|0.00|400.25|借|1,049.75");
    for (bool drilled : {true, false}) {
        SCOPED_TRACE(drilled ? "drilled from the trial balance" : "the general-ledger mode");
        EXPECT_EQ(page_of("应收账款\\华东区", drilled), top);
    }
    // A leaf's general ledger is its own marker rows.
    const QStringList leaf = page_of(yi, false);
    ASSERT_GE(leaf.size(), 2);
    EXPECT_EQ(leaf[0], "1|1|||年初余额|||贷|50.00");
}

TEST_F(LedgerWindowTest, DoublePressOpensTheVoucher) {
    cash_books();
    int opened = 0;
    shell::set_window_opener("凭证窗口", [&](QWidget*) { ++opened; });
    明细账窗口 w;
    w.选择科目编辑框->setText("库存现金");
    w.ledger_query_clicked();
    // Row 6 is the voucher line of 10 January, row 7 the month total.
    ASSERT_EQ(w.账页数据源.text(6, 4), "2");
    g_open_voucher_request = 0;
    g_voucher_new_entry_mode = 1;
    g_voucher_window_hidden = 1;
    w.grid_pressed(6);
    w.clock_tick();
    w.grid_pressed(6);
    EXPECT_EQ(opened, 0);  // a tick fell between the presses
    w.grid_pressed(7);
    EXPECT_EQ(opened, 0);  // a total row
    w.grid_pressed(3);
    EXPECT_EQ(opened, 0);  // a heading row
    EXPECT_EQ(g_open_voucher_request, 0);
    w.grid_pressed(6);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_open_voucher_request, 1);
    EXPECT_EQ(g_open_voucher_date, date("2015-1-10"));
    EXPECT_EQ(g_open_voucher_number, "2");
    EXPECT_EQ(g_open_voucher_page, 1);
    EXPECT_EQ(g_voucher_new_entry_mode, 0);
    EXPECT_EQ(g_voucher_window_hidden, 0);
    EXPECT_EQ(g_ledger_click_armed, 0);
    // The general ledger opens nothing.
    g_ledger_mode = "总账";
    w.grid_pressed(6);
    w.grid_pressed(6);
    EXPECT_EQ(opened, 1);
}

// The journal of the menu is modal. A voucher opened from it is the
// journal's own window and asked for modal, so it comes up over the journal
// and takes the input (a window of the main window would sit behind the
// modal journal, blocked); from a journal that is not modal the voucher is
// the main window's, as from every other book.
TEST_F(LedgerWindowTest, VoucherFromAModalJournalIsTheJournalsOwn) {
    cash_books();
    QWidget main;
    QWidget* owner = nullptr;
    shell::Modality asked = shell::Modality::as_designed;
    shell::set_window_opener("凭证窗口", [&](QWidget* o) {
        owner = o;
        asked = shell::requested_modality();
    });
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        g_ledger_mode = "日记账";
        明细账窗口 w(&main);
        if (modal) w.setWindowModality(Qt::ApplicationModal);
        w.show();
        w.选择科目编辑框->setText("库存现金");
        w.ledger_query_clicked();
        ASSERT_EQ(w.账页数据源.text(6, 4), "2");
        owner = nullptr;
        w.grid_pressed(6);
        w.grid_pressed(6);
        EXPECT_EQ(owner, modal ? static_cast<QWidget*>(&w) : &main);
        EXPECT_EQ(asked, modal ? shell::Modality::modal : shell::Modality::modeless);
    }
}

TEST_F(LedgerWindowTest, SiblingNavigationStopsAtBothEnds) {
    open_books(1, 2);
    add_account("100201", "银行存款\\工商银行", "银行存款", 1);
    add_account("100202", "银行存款\\建设银行", "银行存款", 1);
    add_account("100203", "银行存款\\农业银行", "银行存款", 1);
    g_selected_account_parent = "银行存款";
    明细账窗口 w;
    w.fill_sibling_list();
    ASSERT_EQ(w.兄弟列表框1->count(), 3);
    EXPECT_TRUE(w.按钮1->isEnabled());
    w.选择科目编辑框->setText("银行存款\\农业银行");
    w.next_account();
    EXPECT_EQ(w.选择科目编辑框->text(), "银行存款\\农业银行");
    EXPECT_EQ(w.账页数据源.text(1, 1), "银行存款明细分类账");  // listed again
    EXPECT_EQ(w.账页数据源.text(2, 1), "明细科目：农业银行");
    w.previous_account();
    w.previous_account();
    w.previous_account();
    EXPECT_EQ(w.选择科目编辑框->text(), "银行存款\\工商银行");
    // The list pops up over the account box when it holds two names or more.
    w.mouse_elsewhere();
    EXPECT_TRUE(w.兄弟列表框1->isHidden());
    w.mouse_over_account_box();
    EXPECT_FALSE(w.兄弟列表框1->isHidden());
    // A name not in the list starts from the first row.
    w.兄弟列表框1->clearSelection();
    w.兄弟列表框1->setCurrentRow(-1);
    w.选择科目编辑框->setText("库存现金");
    w.next_account();
    EXPECT_EQ(w.选择科目编辑框->text(), "银行存款\\工商银行");
    // Without siblings the list hides and the buttons go off.
    g_selected_account_parent = "没有下级的科目";
    w.fill_sibling_list();
    EXPECT_TRUE(w.兄弟列表框1->isHidden());
    EXPECT_FALSE(w.按钮2->isEnabled());
}

TEST_F(LedgerWindowTest, SupervisorControlsAndLayoutEditing) {
    open_books(1, 2);
    const QString path = books::book_template_path("三栏账页.grd");
    const auto file = [&] {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray before = file();
    {
        g_user_role = 0;
        明细账窗口 w;
        for (QWidget* c : std::initializer_list<QWidget*>{w.标签1, w.标签2, w.标签3, w.编辑框1, w.组合框1, w.选择框1,
                                                          w.标签5, w.标签6, w.科目宽编辑框, w.金额宽编辑框})
            EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
        // An ordinary user who gets at the check box changes nothing.
        w.选择框1->setChecked(true);
        w.layout_editing_clicked();
        EXPECT_FALSE(w.选择框1->isChecked());
        w.账页数据源.set_column_width(5, 1, 999);
        w.layout_editing_clicked();
        EXPECT_TRUE(ui.boxes().empty());
        EXPECT_EQ(file(), before);
    }
    g_user_role = 1;
    明细账窗口 w;
    for (QWidget* c : std::initializer_list<QWidget*>{w.标签1, w.标签2, w.标签3, w.编辑框1, w.组合框1, w.选择框1})
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    w.选择框1->setChecked(true);
    w.layout_editing_clicked();
    EXPECT_FALSE(w.列出->isEnabled());
    EXPECT_FALSE(w.选择科目编辑框->isEnabled());
    EXPECT_FALSE(w.账页数据源.read_only());
    w.账页数据源.set_column_width(5, 1, 900);
    w.选择框1->setChecked(false);
    w.layout_editing_clicked();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "修改后去掉勾会自动保存。");
    EXPECT_EQ(ui.boxes()[1].text, "保存成功。");
    EXPECT_TRUE(w.列出->isEnabled());
    EXPECT_TRUE(w.账页数据源.read_only());
    platform::grid::DataSource saved;
    ASSERT_TRUE(saved.load_file(path));
    EXPECT_EQ(saved.column_width(5), 900);
    EXPECT_NE(file(), before);
}

// While the layout is edited the grid holds the bare template, which goes
// back to the shared file: no way to a book may fill it, and a template file
// never receives data rows.
TEST_F(LedgerWindowTest, LayoutEditingNeverFillsTheTemplate) {
    open_books(1, 2);
    add_account("100201", "银行存款\\工商银行", "银行存款", 1);
    add_account("100202", "银行存款\\建设银行", "银行存款", 1);
    put("2015-1-10", 2, "存现", "银行存款\\工商银行", 500, 0);
    put("2015-1-12", 3, "付款", "银行存款\\建设银行", 0, 200);
    g_selected_account_parent = "银行存款";
    const QString path = books::book_template_path("三栏账页.grd");
    platform::grid::DataSource original;
    ASSERT_TRUE(original.load_file(path));
    明细账窗口 w;
    w.fill_sibling_list();
    w.选择科目编辑框->setText("银行存款\\工商银行");
    w.ledger_query_clicked();
    ASSERT_GT(w.账页数据源.row_count(), original.row_count());
    w.选择框1->setChecked(true);
    w.layout_editing_clicked();
    ASSERT_EQ(w.账页数据源.row_count(), original.row_count());
    for (QWidget* entry : std::initializer_list<QWidget*>{w.列出, w.选择科目编辑框, w.按钮1, w.按钮2, w.按钮3})
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    const std::vector<std::pair<const char*, std::function<void()>>> entries{
        {"下个科目", [&] { w.next_account(); }},
        {"上个科目", [&] { w.previous_account(); }},
        {"a double click in the sibling list", [&] { w.sibling_double_clicked(1); }},
        {"the query", [&] { w.ledger_query_clicked(); }},
    };
    for (const auto& [name, run] : entries) {
        SCOPED_TRACE(name);
        run();
        EXPECT_EQ(w.账页数据源.row_count(), original.row_count());
        EXPECT_EQ(g_ledger_template, "三栏账页.grd");
        EXPECT_EQ(w.选择科目编辑框->text(), "银行存款\\工商银行");
    }
    w.mouse_over_account_box();
    EXPECT_TRUE(w.兄弟列表框1->isHidden());
    // Rows that got below the headings some other way are not saved.
    w.账页数据源.append_rows(2);
    w.账页数据源.set_text(w.账页数据源.row_count(), 5, "本月合计");
    w.选择框1->setChecked(false);
    w.layout_editing_clicked();
    platform::grid::DataSource saved;
    ASSERT_TRUE(saved.load_file(path));
    EXPECT_EQ(saved.row_count(), original.row_count());
    for (QWidget* entry : std::initializer_list<QWidget*>{w.列出, w.选择科目编辑框, w.按钮1, w.按钮2, w.按钮3})
        EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
    w.next_account();
    EXPECT_EQ(w.选择科目编辑框->text(), "银行存款\\建设银行");
    EXPECT_GT(w.账页数据源.row_count(), original.row_count());
}

TEST_F(LedgerWindowTest, FreezeTheLeftColumns) {
    cash_books();
    明细账窗口 w;
    w.选择科目编辑框->setText("库存现金");
    w.ledger_query_clicked();
    auto& ds = w.账页数据源;
    w.冻结选择框->setChecked(true);
    w.freeze_clicked();
    EXPECT_EQ(ds.merge_at(1, 1), (platform::grid::Block{1, 1, 1, 5}));
    EXPECT_EQ(ds.heading_columns(), 5);
    EXPECT_EQ(ds.heading_rows(), 4);
    w.冻结选择框->setChecked(false);
    w.freeze_clicked();
    EXPECT_EQ(ds.merge_at(1, 1), (platform::grid::Block{1, 1, 1, 9}));
    EXPECT_EQ(ds.heading_columns(), 0);
    // Every query unticks the box.
    w.冻结选择框->setChecked(true);
    w.freeze_clicked();
    w.ledger_query_clicked();
    EXPECT_FALSE(w.冻结选择框->isChecked());
}

TEST_F(LedgerWindowTest, SettingsAreReadAndWritten) {
    open_books(1, 2);
    shell::write_setting("账页", "打印字体大小", "7");
    shell::write_setting("账页", "表格线颜色", "255");
    明细账窗口 w;
    EXPECT_EQ(w.line_colour(), 255);
    EXPECT_EQ(w.组合框1->currentIndex(), -1);
    EXPECT_EQ(books::print_font_size({}), 31);  // no item: the default size
    w.编辑框1->setText("150");
    EXPECT_EQ(shell::read_setting("账页", "显示缩放比"), "150");
    EXPECT_EQ(w.账页表格->zoom(), 150);
    w.set_totals_colour(0x00FF00);
    EXPECT_EQ(shell::read_setting("账页", "合计累计颜色"), QString::number(0x00FF00));
}

// The summaries of the total and balance rows are drawn in 颜色选择器2's
// colour. Unset, it reads on the white page; a white the user chose stays.
TEST_F(LedgerWindowTest, TotalRowsAreLabelledInAColourThatReads) {
    cash_books();
    const auto luminance = [](platform::grid::Rgb rgb) {
        const QColor c = platform::grid::to_qcolor(rgb);
        const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    for (const QString setting : {QString(), QStringLiteral("16777215")}) {
        SCOPED_TRACE(setting.toStdString());
        if (!setting.isEmpty()) shell::write_setting("账页", "合计累计颜色", setting);
        明细账窗口 w;
        w.选择科目编辑框->setText("库存现金");
        w.ledger_query_clicked();
        int total_row = 0;
        for (int r = 5; r <= w.账页数据源.row_count(); ++r)
            if (w.账页数据源.text(r, 5) == "本月合计") total_row = r;
        ASSERT_GT(total_row, 0);
        const platform::grid::Rgb colour = w.账页数据源.format(total_row, 5).text_colour;
        EXPECT_EQ(colour, w.totals_colour());
        if (setting.isEmpty()) {
            // Contrast against the white page at least that of body text (4.5:1).
            EXPECT_GE(1.05 / (luminance(colour) + 0.05), 4.5) << colour;
            EXPECT_EQ(shell::read_setting("账页", "合计累计颜色"), "");  // nothing written unasked
        } else {
            EXPECT_EQ(colour, 16777215);
        }
    }
}

TEST_F(LedgerWindowTest, CashAndBankPicker) {
    open_books(1, 2);
    add_account("100201", "银行存款\\工商银行", "银行存款", 1);
    g_ledger_mode = "日记账";
    明细账窗口 w;
    // The list takes the focus when the picker shows and Qt then gives it a
    // current row by itself: that is no pick. What the person does is.
    struct Way {
        const char* name;
        std::function<void(QListWidget&)> act;
        QString picked;
    };
    const std::vector<Way> ways{
        {"a click on the second name",
         [](QListWidget& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, l.visualItemRect(l.item(1)).center());
         },
         "银行存款\\工商银行"},
        {"a click on the first name, already current",
         [](QListWidget& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, l.visualItemRect(l.item(0)).center());
         },
         "库存现金"},
        {"a move down with the keys", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_Down); },
         "银行存款\\工商银行"},
        {"Enter on the current name", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_Return); }, "库存现金"},
        {"closed without a pick", [](QListWidget&) {}, ""},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ui.dialog([&](QDialog& d) {
            auto* list = d.findChild<QListWidget*>("收付科目列表框");
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(d.windowTitle(), "现金银行科目");
            QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(list, &focus);
            EXPECT_EQ(list->currentRow(), 0);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(g_picked_account, "");
            way.act(*list);
        });
        w.选择科目编辑框->setText("点击这里选择要查阅的科目");
        w.choose_account();
        EXPECT_EQ(w.选择科目编辑框->text(), way.picked);
        EXPECT_TRUE(w.兄弟列表框1->isHidden());
    }
    EXPECT_EQ(ui.dialogs().size(), ways.size());
}

// The account pickers opened from a ledger wait for the user under the
// normal pointer, not under the wait cursor of their opening.
TEST_F(LedgerWindowTest, AccountPickersWaitUnderTheNormalPointer) {
    open_books(1, 2);
    for (const char* mode : {"日记账", "明细账"}) {
        SCOPED_TRACE(mode);
        g_ledger_mode = mode;
        明细账窗口 w;
        bool waiting = true;
        ui.dialog([&](QDialog&) { waiting = QApplication::overrideCursor() != nullptr; });
        w.choose_account();
        EXPECT_FALSE(waiting);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(ui.dialogs().size(), 2u);
}

// Opened by name: modal when the command asks for it (the journal from the
// menu), else a window of its own that goes when closed.
TEST_F(LedgerWindowTest, OpenedByName) {
    open_books(1, 2);
    books::install_window_openers();
    g_ledger_mode = "日记账";
    EXPECT_TRUE(shell::open_window("明细账窗口", nullptr, shell::Modality::modal));
    EXPECT_EQ(ui.dialogs(), QStringList{"明细账窗口"});
    EXPECT_EQ(g_ledger_mode, "");
    g_ledger_mode = "总账";
    EXPECT_TRUE(shell::open_window("明细账窗口", nullptr, shell::Modality::modeless));
    QPointer<QWidget> w;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "明细账窗口" && t->isVisible()) w = t;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "总账窗口");
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(g_ledger_mode, "");
}

// The print settings of the ledger pages as the grid's page setup.
TEST_F(LedgerWindowTest, PageSetupFromTheLedgerPrintSettings) {
    platform::grid::PageSetup s = books::ledger_page_setup();
    EXPECT_EQ(s.paper, 0);
    EXPECT_EQ(s.orientation, 0);
    EXPECT_EQ(s.margin_left, 0);  // a missing margin is 0
    EXPECT_EQ(s.scale, 0);  // printed at 100 %
    for (auto [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"纸张", "2: #A4纸: (210x297毫米)"}, {"方向", "#横向"}, {"左边距", "12.5"}, {"上边距", "10"},
             {"右边距", "8"}, {"下边距", "15"}, {"打印缩放比", "90"}})
        shell::write_setting("账页", key, value);
    s = books::ledger_page_setup();
    EXPECT_EQ(s.paper, 2);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.margin_left, 125);
    EXPECT_EQ(s.margin_top, 100);
    EXPECT_EQ(s.margin_right, 80);
    EXPECT_EQ(s.margin_bottom, 150);
    EXPECT_EQ(s.scale, 90);
}

}  // namespace
