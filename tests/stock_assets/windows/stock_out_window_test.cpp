// The stock-out window 出库 and its day dialog, headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>

#include "platform/grid/entry_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/print_capture.h"
#include "platform/text/numbers.h"
#include "platform/ui/script.h"
#include "shell/windows/date_box.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "stock_assets/windows/stock_out_window.h"
#include "stock_assets/windows/window_openers.h"
#include "../stock_out_fixture.h"
#include "support/planted_triggers.h"
#include "support/refused_writes.h"

#include <optional>

namespace {

using namespace stock_assets;
using platform::ui::Answer;
using platform::ui::Script;

// Builds on the stock-out books fixture and keeps the window under test in w. The helpers drive
// that window, and each test's Script answers its dialogs and records its message boxes.
class StockOutWindowTest : public stocktest::StockOutBooks {
protected:
    void SetUp() override {
        StockOutBooks::SetUp();
        prepare_windows();
    }
    void TearDown() override {
        // w.data() is null once the window is gone (the first test closes it through 按钮1), and
        // deleting null does nothing, so TearDown works whether or not a test already removed the
        // window.
        delete w.data();
        shell::current_connection().close();
    }
    // The new window replaces whatever w pointed to without deleting it, which is why the looping
    // tests delete w.data() before opening again.
    出库& open() {
        w = new 出库();
        w->show();
        return *w;
    }
    // 新建 with the day typed into the day dialog.
    void new_note(Script& ui, const QString& day = "12") {
        // The handler is queued before the click because the day dialog opens inside the click and
        // must find its answer already waiting.
        ui.dialog([day](QDialog& d) {
            QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), day);
            d.findChild<QPushButton*>("确定")->click();
        });
        // This click opens the day dialog, and the handler queued above answers it with the day
        // and 确定.
        w->新增按钮->click();
    }
    void fill_row(int row, const QString& summary, const QString& stock, const QString& quantity,
                  const QString& counter) {
        auto* g = w->高级表格1;
        while (g->row_count() <= row) g->append_row();
        // Column 0 holds the line number. Columns 1 to 4 take the summary, stock account, quantity
        // and counter account.
        g->set_text(row, 0, QString::number(row));
        g->set_text(row, 1, summary);
        g->set_text(row, 2, stock);
        g->set_text(row, 3, quantity);
        g->set_text(row, 4, counter);
    }
    QStringList grid_column(int c) {
        QStringList out;
        for (int r = 1; r < w->高级表格1->row_count(); ++r) out << w->高级表格1->text(r, c);
        return out;
    }
    void choose_note(int number) {
        const auto items = w->列表框1->findItems(QString::number(number), Qt::MatchExactly);
        // An ASSERT in a void helper only returns from the helper, so a missing or doubled number
        // fails the test, but the caller goes on.
        ASSERT_EQ(items.size(), 1);
        w->列表框1->setCurrentItem(items[0]);
        // Calls the selection handler directly to load the chosen note into the grid and header
        // boxes.
        w->stock_out_note_selected();
    }
    QStringList texts(const Script& ui) {
        QStringList out;
        // Texts of every message box the Script recorded, in the order they appeared.
        for (const auto& b : ui.boxes()) out << b.text;
        return out;
    }

    // A QPointer becomes null when the window is destroyed, which lets TearDown and
    // EXPECT_FALSE(w) tell whether the window is still alive.
    QPointer<出库> w;
};

TEST_F(StockOutWindowTest, OpensByNameAndStartsWithNoNote) {
    note_row(3, 5, 1, "a", "库存商品", "主营业务成本", 1);
    note_row(1, 6, 1, "b", "库存商品", "主营业务成本", 1);
    shell::write_setting("凭证", "删除出库单后自动删除对应凭证", "假");
    install_window_openers();
    ASSERT_TRUE(shell::open_window("出库", nullptr));
    // open_window only reports success, so the test finds the window among the top-level widgets
    // by its object name.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "出库") w = static_cast<出库*>(top);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "出库");
    EXPECT_EQ(g_stockout_delete_voucher_with_note, 0);
    EXPECT_EQ(g_stockout_renumber_after_generate, 1);
    EXPECT_EQ(w->列表框1->count(), 2);
    // Notes 3 and 1 were stored in that order, yet the list begins with 1.
    EXPECT_EQ(w->列表框1->item(0)->text(), "1");
    // Two rows: row 0 and one empty line.
    EXPECT_EQ(w->高级表格1->row_count(), 2);
    EXPECT_EQ(w->高级表格1->heading(2), "          存货科目名称（贷方）");
    EXPECT_TRUE(w->标签2->text().startsWith("1、月末生成出库凭证需要在当前月全部入库凭证都录入结束后进行。"));
    EXPECT_FALSE(w->保存按钮->isEnabled());
    EXPECT_FALSE(w->删除按钮->isEnabled());
    EXPECT_TRUE(w->新增按钮->isEnabled());
    EXPECT_TRUE(w->生成凭证按钮->isEnabled());
    w->按钮1->click();
    // The window is removed through a deferred delete, so the posted DeferredDelete events are
    // delivered before the QPointer is checked for null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

// The window left open across the year end: the closed December takes no
// note, no change of one and no voucher.
TEST_F(StockOutWindowTest, AfterTheYearEndNotesAndTheirVouchersAreRefused) {
    set_period(12);
    open();
    Script ui;
    new_note(ui, "31");
    fill_row(1, "销售出库", "库存商品", "5", "主营业务成本");
    // This row of 总账库 marks the year carried forward after the note was begun. Each of the three
    // clicks then meets it, giving three identical messages.
    exec("insert into 总账库(凭证日期,摘要,科目) values('2015-12-31','结转下年','库存商品')");
    const int dialogs = ui.dialogs().size();
    w->保存按钮->click();
    w->生成凭证按钮->click();
    w->新增按钮->click();
    EXPECT_EQ(texts(ui), QStringList(3, shell::kYearCarriedForwardMessage));
    EXPECT_EQ(ui.dialogs().size(), dialogs) << "no day dialog for a new note";
    EXPECT_TRUE(note_rows().isEmpty());
    EXPECT_TRUE(generated_pages().isEmpty());
}

TEST_F(StockOutWindowTest, NewNoteTakesTheNextNumberThePreparerAndTheDay) {
    // An existing note numbered 4 makes the new note take 5.
    note_row(4, 5, 1, "a", "库存商品", "主营业务成本", 1);
    open();
    Script ui;
    QString shown_day;
    ui.dialog([&](QDialog& d) {
        shown_day = d.findChild<QDateEdit*>("日期输入框")->text();
        d.findChild<QPushButton*>("确定")->click();
    });
    w->新增按钮->click();
    // With no note on screen, the dialog offers the last day of the open March, and 确定 keeps it as
    // the note's date.
    EXPECT_EQ(shown_day, "31");
    EXPECT_EQ(w->月编号编辑框->text(), "5");
    EXPECT_EQ(w->制单编辑框->text(), fixturebooks::kOperator);
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月31日");
    EXPECT_EQ(w->编辑框1->text(), "0");
    EXPECT_EQ(g_stockout_new_note, 1);
    EXPECT_TRUE(w->保存按钮->isEnabled());
    EXPECT_FALSE(w->删除按钮->isEnabled());

    // Pressing the date box changes only the day.
    ui.dialog([&](QDialog& d) {
        shown_day = d.findChild<QDateEdit*>("日期输入框")->text();
        QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), "7");
        // Even 取消 leaves the typed 7 in the note's date, because the dialog hands back the day it
        // shows, as the end of the dialog test also checks.
        d.findChild<QPushButton*>("取消")->click();
    });
    QTest::mouseClick(w->日期编辑框, Qt::LeftButton);
    // The dialog opens on the day already in the date box, not on the month's last day.
    EXPECT_EQ(shown_day, "31");
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月7日");
}

// The day box takes a day of the open month, or a whole date in it; a day
// the month lacks is refused in front and the dialog waits for another (31
// used to become 28 or 29, 0 and -3 became 1).
TEST_F(StockOutWindowTest, DayDialogTakesADayOfTheOpenMonthOrRefusesIt) {
    struct Case {
        int year;
        QString typed;
        int day;  // 0: refused
    };
    // February 2015 has 28 days and February 2016 has 29. So 31 is refused in both years, 29 is
    // taken in 2016, and a whole date is taken only if it falls in the open month ("2016/2/3"
    // gives 3, "2016-3-3" is refused).
    for (const Case& c : std::vector<Case>{{2015, "31", 0},
                                           {2016, "31", 0},
                                           {2016, "29", 29},
                                           {2015, "0", 0},
                                           {2015, "-3", 0},
                                           {2016, "15", 15},
                                           {2016, "2016/2/3", 3},
                                           {2016, "2016-3-3", 0}}) {
        SCOPED_TRACE((c.typed + "/" + QString::number(c.year)).toStdString());
        Script ui;
        // Sets the open period to 1 February of the case's year, written into g_current_period.
        platform::text::ole_from_ymd(c.year, 2, 1, g_current_period);
        // -1 marks the global as untouched, so a refusal can be seen leaving it alone.
        g_picked_day = -1;
        出库日期窗口 d(nullptr, {});
        EXPECT_EQ(d.日期输入框->text(), c.year == 2016 ? "29" : "28");
        QTest::keyClicks(d.日期输入框, c.typed);
        d.确定->click();
        if (c.day) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(g_picked_day, c.day);
            EXPECT_TRUE(ui.boxes().empty());
        } else {
            // A refused day neither accepts nor closes the dialog, so result() still holds the
            // Rejected default while the dialog waits.
            EXPECT_EQ(d.result(), QDialog::Rejected) << "still open";
            EXPECT_EQ(g_picked_day, -1);
            ASSERT_EQ(ui.boxes().size(), 1u);
            EXPECT_EQ(ui.boxes()[0].text, shell::DateBox::refusal(c.typed, QDate(c.year, 2, 1)));
            // After the refusal the box shows the month's last day again, ready for another try.
            EXPECT_EQ(d.日期输入框->text(), c.year == 2016 ? "29" : "28");
        }
    }
    // 取消 hands back the day shown.
    出库日期窗口 d(nullptr, "2016年2月10日");
    EXPECT_EQ(d.日期输入框->text(), "10");
    d.取消->click();
    EXPECT_EQ(g_picked_day, 10);
}

TEST_F(StockOutWindowTest, PickersFillTheCellsOfLeafAccountsOnly) {
    open();
    Script ui;
    new_note(ui);
    // Replaces the summary picker's opener with one that sets the pick globals as if 领用材料 had been
    // chosen, so no summary dialog appears.
    shell::set_window_opener("摘要窗口", [](QWidget*) {
        g_summary_picked = 1;
        g_picked_summary = "领用材料";
    });
    // Puts the cursor on the column, queues an answer for the account dialog that sets the pick
    // globals, then double-clicks. blank stands for picking nothing.
    auto pick = [&](int column, const QString& account, bool blank = false) {
        w->高级表格1->set_cursor(1, column);
        ui.dialog([=](QDialog& d) {
            EXPECT_EQ(d.objectName(), "会计科目窗口");
            g_account_picked = 1;
            g_account_pick_blank = blank ? 1 : 0;
            g_picked_account = account;
        });
        w->stock_out_grid_double_clicked();
    };
    w->高级表格1->set_cursor(1, 1);
    w->stock_out_grid_double_clicked();
    EXPECT_EQ(w->高级表格1->text(1, 1), "领用材料");

    pick(2, "库存商品");
    EXPECT_EQ(w->高级表格1->text(1, 2), "库存商品");
    // A parent account is refused with a message, and the cell stays empty.
    pick(4, "应交税费");  // a parent account
    EXPECT_EQ(g_last_message, "只能选择末级科目！");
    // mid(1) skips new_note's day dialog. The replaced summary opener added no dialog, so only the
    // account pickers and the refusal's 信息 remain.
    EXPECT_EQ(ui.dialogs().mid(1), QStringList({"会计科目窗口", "会计科目窗口", "信息"}));
    EXPECT_EQ(w->高级表格1->text(1, 4), "");
    pick(4, "主营业务成本");
    EXPECT_EQ(w->高级表格1->text(1, 4), "主营业务成本");
    // A blank pick clears the cell that already held 库存商品.
    pick(2, "", true);
    EXPECT_EQ(w->高级表格1->text(1, 2), "");

    // Column 3 is typed in.
    w->高级表格1->set_cursor(1, 3);
    // The quantity column has no picker, so a double click starts editing instead.
    w->stock_out_grid_double_clicked();
    EXPECT_TRUE(w->高级表格1->editing());
}

// 摘要 and the quantity take typing on the note on screen, and Tab goes from
// one to the other and on to the next line's, never out to 附单据; without a
// note typing only tells, as a double click does.
TEST_F(StockOutWindowTest, TypingAndTabFillTheSummaryAndTheQuantity) {
    open();
    w->activateWindow();
    // Waits for the window to become active so that focus and key events reach the grid as they do
    // in use.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    Script ui;
    platform::grid::GridView* view = w->高级表格1->view();
    // Keys go to the open cell editor if there is one, otherwise to the grid view that opens it.
    auto target = [&]() -> QWidget* { return view->editor() ? view->editor() : view; };
    auto type = [&](const QString& text) {
        for (const QChar ch : text) {
            // Key events carry only the text with key code 0, as typed characters do, and
            // sendEvent delivers each one at once.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target(), &press);
        }
    };
    view->setFocus();
    w->高级表格1->set_cursor(1, 1);
    type("销");
    // With no note on screen, typing opens no editor and only shows kNoNoteMessage in an 信息
    // dialog.
    EXPECT_FALSE(w->高级表格1->editing());
    EXPECT_EQ(g_last_message, kNoNoteMessage);
    EXPECT_EQ(ui.dialogs(), QStringList({"信息"}));

    new_note(ui);
    // With the cursor on row 0 (no line), 按钮3 appends the new line at the end.
    w->高级表格1->set_cursor(0, 1);
    w->按钮3->click();  // a second line
    ASSERT_EQ(w->高级表格1->row_count(), 3);
    view->setFocus();
    w->高级表格1->set_cursor(1, 1);
    type("销售出库");
    QTest::keyClick(target(), Qt::Key_Tab);
    type("60");
    QTest::keyClick(target(), Qt::Key_Tab);
    type("领用");
    QTest::keyClick(target(), Qt::Key_Tab);
    EXPECT_EQ(grid_column(1), QStringList({"销售出库", "领用"}));
    // The typed 60 is stored formatted to g_quantity_decimals places.
    EXPECT_EQ(grid_column(3), QStringList({platform::text::format_number(60, g_quantity_decimals, false), ""}));
    EXPECT_EQ(std::pair(w->高级表格1->cursor_row(), w->高级表格1->cursor_column()), std::pair(2, 3));
    // 编辑框1 stays "0", so no Tab reached it.
    EXPECT_EQ(w->编辑框1->text(), "0");
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(StockOutWindowTest, WithoutANoteTheGridAndTheDateBoxOnlyTell) {
    open();
    Script ui;
    for (auto act : std::vector<std::function<void()>>{[&] { w->stock_out_grid_double_clicked(); },
                                                       [&] { QTest::mouseClick(w->日期编辑框, Qt::LeftButton); },
                                                       [&] { w->删除按钮->setEnabled(true), w->删除按钮->click(); }}) {
        g_last_message.clear();
        act();
        EXPECT_EQ(g_last_message, kNoNoteMessage);
    }
    // Each refusal shows as an 信息 dialog, never as a message box.
    EXPECT_EQ(ui.dialogs(), QStringList({"信息", "信息", "信息"}));
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(StockOutWindowTest, EnterOnTheCounterAccountAppendsAndCopiesTheRowAbove) {
    open();
    Script ui;
    new_note(ui);
    fill_row(1, "甲", "库存商品", "1.00", "主营业务成本");
    auto enter_at = [&](int row, int column) {
        w->高级表格1->set_cursor(row, column);
        QTest::keyClick(w->高级表格1->view(), Qt::Key_Return);
    };
    // Without the 带出 tick, Enter on the last line's counter account appends an empty line whose
    // stock cell is read-only.
    enter_at(1, 4);  // not ticked: an empty row
    EXPECT_EQ(grid_column(0), QStringList({"1", "2"}));
    EXPECT_EQ(grid_column(1), QStringList({"甲", ""}));
    EXPECT_TRUE(w->高级表格1->is_read_only(2, 2));
    EXPECT_EQ(w->高级表格1->cursor_row(), 2);

    w->带出选择框->setChecked(true);
    w->高级表格1->set_text(2, 4, "管理费用\\办公费");
    enter_at(2, 4);  // ticked: the new row takes summary and accounts
    EXPECT_EQ(grid_column(1), QStringList({"甲", "", ""}));
    EXPECT_EQ(grid_column(4), QStringList({"主营业务成本", "管理费用\\办公费", "管理费用\\办公费"}));
    enter_at(1, 4);  // a middle row overwrites the next row, nothing appended
    EXPECT_EQ(grid_column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(grid_column(2), QStringList({"库存商品", "库存商品", ""}));
    EXPECT_EQ(grid_column(4), QStringList({"主营业务成本", "主营业务成本", "管理费用\\办公费"}));
    EXPECT_EQ(grid_column(3), QStringList({"1.00", "", ""}));
    // Enter on the summary column of the last line appends no line, so row_count stays 4 (row 0
    // and three lines).
    enter_at(3, 1);  // not on the counter account: copies but appends nothing
    EXPECT_EQ(w->高级表格1->row_count(), 4);
}

TEST_F(StockOutWindowTest, InsertAndDeleteRowsRenumberTheLines) {
    open();
    Script ui;
    new_note(ui);
    fill_row(1, "a", "", "", "");
    fill_row(2, "b", "", "", "");
    fill_row(3, "c", "", "", "");
    w->高级表格1->set_cursor(2, 1);
    w->按钮3->click();
    EXPECT_EQ(grid_column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(grid_column(1), QStringList({"a", "", "b", "c"}));
    w->高级表格1->set_cursor(0, 1);  // on no line: at the end
    w->按钮3->click();
    EXPECT_EQ(grid_column(1), QStringList({"a", "", "b", "c", ""}));
    w->高级表格1->set_cursor(1, 1);
    w->按钮2->click();
    EXPECT_EQ(grid_column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(grid_column(1), QStringList({"", "b", "c", ""}));
}

TEST_F(StockOutWindowTest, SavingChecksCompletenessAndStockThenStoresAndReplaces) {
    // A stock quantity of 3.3333333333333335 shows in the refusal as 3.333333333333, with twelve
    // decimals.
    exec("update 科目余额表 set 余额=1000,数量=3.3333333333333335 where 科目='库存商品'");
    open();
    Script ui;
    new_note(ui);
    // Only row 0 is left, so there is no line to save, and the first box says the entry is
    // incomplete.
    w->高级表格1->set_row_count(1);  // all lines deleted
    w->保存按钮->click();
    fill_row(1, "O'Neil", "库存商品", "4", "主营业务成本");
    w->保存按钮->click();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "信息录入不完整");
    EXPECT_EQ(ui.boxes()[0].caption, "友情提示");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::question);
    EXPECT_EQ(ui.boxes()[1].text, short_of_stock_message("3.333333333333"));
    EXPECT_EQ(ui.boxes()[1].text,
              "出库数量大于当前库存数量（3.333333333333），不能保存出库单！如需保存出库单，请先做暂估入库凭证！");
    EXPECT_TRUE(query("select * from 出库单").isEmpty());

    w->高级表格1->set_text(1, 3, "3");
    // A blank 编辑框1 is saved and shown as 0.
    w->编辑框1->setText(" ");
    w->保存按钮->click();
    EXPECT_EQ(ui.boxes().back().text, "保存新建出库单成功！");
    EXPECT_EQ(w->编辑框1->text(), "0");
    EXPECT_EQ(w->列表框1->count(), 1);
    EXPECT_TRUE(w->删除按钮->isEnabled());
    EXPECT_EQ(g_stockout_new_note, 0);

    // Saving the note again replaces it, so one row remains with the quantity 2 and the day 12
    // given by new_note.
    w->高级表格1->set_text(1, 3, "2");
    w->保存按钮->click();
    EXPECT_EQ(ui.boxes().back().text, "修改出库单成功！");
    EXPECT_EQ(query("select 月编号,日期,摘要,数量,编制 from 出库单"),
              QStringList({"1|2015-3-12|O'Neil|2|" + fixturebooks::kOperator}));
}

// A save or a deletion the books refuse for a cause outside the program (the
// year's hold lost to another program while the window is open, a read-only
// folder, a full disk) is told in the window's box with its cause; the SQL
// error box does not ask to send it to support, and the notes stay as they were.
TEST_F(StockOutWindowTest, ARefusedWriteNamesItsCause) {
    using testsupport::RefusedCause;
    // Stock of 10 lets the quantity 2 pass the stock check, so the save actually reaches the
    // refused write.
    exec("update 科目余额表 set 余额=1000,数量=10 where 科目='库存商品'");
    note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1);
    const struct {
        // Member pointers let one loop click either button on each freshly opened window.
        QPushButton* 出库::*button;
        QString message;
    } rows[] = {
        {&出库::保存按钮, QStringLiteral("保存出库单失败，出库单未作改动！")},
        {&出库::删除按钮, QStringLiteral("删除出库单失败，出库单未作改动！")},
    };
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(testsupport::cause_name(cause)) + ", " + row.message.toStdString());
            std::optional<testsupport::RefusedWrites> refused;
            // Every cause except a lost hold is set up before the window opens. A lost hold is
            // planted after the note is chosen, once the window holds the year.
            if (cause != RefusedCause::hold_lost) refused.emplace(cause, g_set_folder);
            open();
            choose_note(1);
            if (cause == RefusedCause::hold_lost) refused.emplace(cause, g_set_folder);
            // Skips when this machine cannot set up the cause.
            if (!refused->ok()) GTEST_SKIP() << refused->problem().toStdString();
            // The raw bytes of the books, compared after the click to show nothing was written.
            const QByteArray before = refused->books();
            // Clears earlier SQL error text, so the error-box check sees only this click's
            // refusal.
            platform::db::clear_sql_error_text();
            w->高级表格1->set_text(1, 3, "2");
            Script ui;
            // Yes answers the question the deletion asks before it writes.
            ui.answer(Answer::yes);  // the deletion's question
            (w->*row.button)->click();
            ASSERT_FALSE(ui.boxes().empty());
            // The window's message carries the failure words of the cause that refused the write.
            EXPECT_EQ(ui.boxes().back().text, platform::db::with_failure_words(row.message, refused->words()));
            EXPECT_TRUE(testsupport::error_box_shows_refusal(refused->words()));
            EXPECT_EQ(refused->books(), before);
            delete w.data();
        }
    }
}

TEST_F(StockOutWindowTest, AGeneratedNoteIsShownWithItsStampAndCannotBeChanged) {
    // The 3 passed for both lines of note 1 reappears in 编辑框1.
    note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1.5, 3);
    note_row(1, 5, 2, "二", "库存商品", "管理费用\\办公费", 2, 3);
    note_row(2, 6, 1, "三", "库存商品", "主营业务成本", 1);
    exec("update 出库单 set 已生成凭证=true where 月编号=1");
    open();
    choose_note(1);
    EXPECT_EQ(grid_column(0), QStringList({"1", "2"}));
    EXPECT_EQ(grid_column(1), QStringList({"一", "二"}));
    EXPECT_EQ(grid_column(3), QStringList({"1.5", "2"}));
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月5日");
    EXPECT_EQ(w->制单编辑框->text(), "赵出库");
    EXPECT_EQ(w->编辑框1->text(), "3");
    EXPECT_FALSE(w->图片框1->isHidden());
    // A note with its voucher takes no save, no line change and no new generation; only deletion
    // stays enabled.
    for (QPushButton* b : {w->保存按钮, w->按钮2, w->按钮3, w->生成凭证按钮}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(w->删除按钮->isEnabled());

    choose_note(2);
    // Note 2 has no voucher, so choosing it hides the stamp and re-enables the buttons.
    EXPECT_TRUE(w->图片框1->isHidden());
    for (QPushButton* b : {w->保存按钮, w->按钮2, w->按钮3, w->生成凭证按钮}) EXPECT_TRUE(b->isEnabled());
}

TEST_F(StockOutWindowTest, DeletingANoteByItsStampAndTheOption) {
    struct Case {
        const char* name;
        bool generated;
        int with_voucher;
        QString audit;
        Answer answer;
        QStringList boxes;
        QStringList notes_left;
        QStringList vouchers_left;  // 月编号|出库单号
    };
    const QString asked_with = "该出库单已经生成过凭证【2015年3月第2号】 ！若要删除该出库单将同时删除了记账凭证（可在套帐参数设置"
                               "菜单修改），真的要删除吗？";
    const QString asked_without = "该出库单已经生成过凭证【2015年3月第2号】 ！如果要删除对应的凭证需要你手工去删除（可在套帐参数"
                                  "设置菜单修改），真的要删除该出库单吗？";
    const std::vector<Case> cases = {
        {"open note", false, 1, "-", Answer::yes, {"真的要删除该出库单吗？", "出库单已删除！"}, {"2"}, {"1|0", "2|1"}},
        {"open note, No", false, 1, "-", Answer::no, {"真的要删除该出库单吗？"}, {"1", "2"}, {"1|0", "2|1"}},
        {"with its voucher", true, 1, "-", Answer::yes, {asked_with, "出库单和对应的凭证已删除！"}, {"2"}, {"1|0"}},
        {"voucher kept", true, 0, "-", Answer::yes, {asked_without, "出库单已删除！对应的凭证未删。"}, {"2"},
         {"1|0", "2|0"}},
        {"audited voucher", true, 1, "李审核", Answer::yes, {kRefusedDeleteMessage}, {"1", "2"}, {"1|0", "2|1"}},
        {"audited, voucher kept", true, 0, "李审核", Answer::yes, {kRefusedDeleteMessage}, {"1", "2"},
         {"1|0", "2|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from 出库单");
        exec("delete from 凭证库");
        note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1);
        note_row(2, 6, 1, "二", "库存商品", "主营业务成本", 1);
        receipt(2, 1, "库存商品", 100, 1);
        // Voucher 2 is note 1's generated voucher; the receipt made on the line above is voucher
        // 1.
        add_page(3, 5, 2, {{"自动出库凭证:一", "主营业务成本", 10, 0, 0}, {"自动出库凭证:一", "库存商品", 0, 10, 1}}, 1,
                 1, false);
        // Ties voucher 2 to note 1, so deleting the note can reach it.
        exec("update 凭证库 set 出库单号=1 where 月编号=2");
        // '-' stands in the unaudited cases; a name refuses the deletion whatever the option says.
        exec(QStringLiteral("update 凭证库 set 审核='%1' where 月编号=2").arg(c.audit));
        exec(QStringLiteral("update 出库单 set 已生成凭证=%1 where 月编号=1").arg(c.generated ? "true" : "false"));
        open();
        // Set after open() because opening reads the option from the settings into this global.
        g_stockout_delete_voucher_with_note = c.with_voucher;
        choose_note(1);
        Script ui;
        ui.answer(c.answer);
        w->删除按钮->click();
        EXPECT_EQ(texts(ui), c.boxes);
        EXPECT_EQ(query("select distinct 月编号 from 出库单 order by 月编号"), c.notes_left);
        EXPECT_EQ(query("select 月编号,出库单号 from 凭证库 order by 月编号"), c.vouchers_left);
        // Exactly one note left means note 1 was deleted.
        const bool deleted = c.notes_left.size() == 1;
        EXPECT_EQ(w->列表框1->count(), c.notes_left.size());
        // After a deletion the window clears the preparer box.
        EXPECT_EQ(w->制单编辑框->text().isEmpty(), deleted);
        delete w.data();
    }
}

TEST_F(StockOutWindowTest, PrintOpensThePreviewWithTheTitleAndTheLines) {
    note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1.5);
    note_row(1, 5, 2, "二", "库存商品", "管理费用\\办公费", 2);
    open();
    choose_note(1);
    // Captures print jobs instead of sending them to a printer or preview.
    platform::grid::CapturePrinting capture;
    w->打印按钮->click();
    ASSERT_EQ(capture.jobs().size(), 1u);
    const auto& job = capture.jobs()[0];
    EXPECT_EQ(job.target, platform::grid::PrintTarget::preview);
    ASSERT_EQ(job.page_count(), 1);
    const QStringList printed = job.pages[0].texts();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed[0], " 出   库   单 ");
    // Reads the lines from the first line number on, skipping the title and headings.
    EXPECT_EQ(printed.mid(printed.indexOf("1")),
              QStringList({"1", "一", "库存商品", "1.5", "主营业务成本", "2", "二", "库存商品", "2", "管理费用\\办公费"}));
    EXPECT_EQ(job.margins_mm, QMarginsF(3, 8, 8, 5));
    EXPECT_LT(job.scale, 100);  // the five columns fit across the sheet
}

TEST_F(StockOutWindowTest, GenerationReportsRenumbersWhenAskedAndShowsTheStamp) {
    for (const int renumber : {1, 0}) {
        SCOPED_TRACE(renumber);
        exec("delete from 出库单");
        exec("delete from 凭证库");
        // The receipt is dated after the note. Renumbering orders vouchers by date, so the
        // generated voucher becomes 1; without renumbering it stays 2.
        receipt(20, 1, "库存商品", 1000, 5);  // a later date than the note
        note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 2);
        open();
        g_stockout_renumber_after_generate = renumber;
        choose_note(1);
        Script ui;
        w->生成凭证按钮->click();
        EXPECT_FALSE(w->生成凭证按钮->isEnabled());
        EXPECT_FALSE(w->图片框1->isHidden());
        if (renumber == 1) {
            EXPECT_EQ(texts(ui), QStringList({kGeneratedMessage, "重编凭证号完成."}));
            EXPECT_EQ(query("select 月编号,出库单号 from 凭证库 order by 月编号"), QStringList({"1|1", "2|0"}));
        } else {
            EXPECT_EQ(texts(ui), QStringList({kGeneratedMessage + kRenumberHint}));
            EXPECT_EQ(query("select 月编号,出库单号 from 凭证库 order by 月编号"), QStringList({"1|0", "2|1"}));
        }
        // The note's quantity 2 at the unit price 120 gives the amount 240.
        EXPECT_EQ(query("select 单价,金额 from 出库单"), QStringList({"120|240"}));

        // A second run finds only a note that already has its voucher, so it reports nothing new.
        w->生成凭证按钮->setEnabled(true);
        w->生成凭证按钮->click();
        EXPECT_EQ(texts(ui).back(), kNothingNewMessage);
        delete w.data();
    }
}

// A run whose pricing fails stores nothing and says it failed, also when
// every note already had its voucher.
TEST_F(StockOutWindowTest, AGenerationThatStoresNothingSaysItFailed) {
    for (const bool open_note : {true, false}) {
        SCOPED_TRACE(open_note);
        exec("delete from 出库单");
        note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 2);
        // In the second case every note already had its voucher, so no note is chosen.
        if (!open_note) exec("update 出库单 set 已生成凭证=true");
        const QStringList notes = note_rows();
        open();
        if (open_note) choose_note(1);
        // Plants a failure on updates of 出库单 and lets it fire on the window's own connection, so
        // pricing fails during the run.
        make_fail("update on 出库单", true);
        testsupport::allow_triggers(w->数据库连接1.handle());
        Script ui;
        w->生成凭证按钮->click();
        // Stops the failure before checking, so the checking queries run normally.
        stop_failing();
        ASSERT_FALSE(texts(ui).isEmpty());
        EXPECT_EQ(texts(ui).back(), kGenerationFailedMessage);
        EXPECT_FALSE(texts(ui).contains(kGeneratedMessage));
        EXPECT_FALSE(texts(ui).contains(kNothingNewMessage));
        // The note rows are exactly as they were before the run.
        EXPECT_EQ(note_rows(), notes);
        EXPECT_TRUE(query("select * from 凭证库").isEmpty());
        EXPECT_TRUE(w->图片框1->isHidden());
        delete w.data();
    }
}

TEST_F(StockOutWindowTest, AFailedGenerationNamesTheNotes) {
    note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 2);
    open();
    // Makes inserts into 凭证库 fail, so no voucher can be stored and the message names note 1.
    make_fail("insert on 凭证库", true);
    testsupport::allow_triggers(w->数据库连接1.handle());
    Script ui;
    w->生成凭证按钮->click();
    stop_failing();
    EXPECT_EQ(texts(ui), QStringList({"以下出库单未能生成凭证，出库单与凭证库未作改动：第1号。"}));
    EXPECT_TRUE(query("select * from 凭证库").isEmpty());
}

}  // namespace
