// The line cells of 凭证窗口 worked through their controls, with the pickers
// and dialogs scripted: the edit guard, accounts and turnover labels,
// summaries, amounts, quantity lines and their dialogs, the date and
// attachment cells, and inserting and deleting lines.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>

#include "../voucher_fixture.h"
#include "accounts/windows/window_openers.h"
#include "platform/ui/script.h"
#include "shell/settings.h"
#include "vouchers/voucher_lines.h"
#include "vouchers/windows/attachment_dialog.h"
#include "vouchers/windows/moving_average_dialog.h"
#include "vouchers/windows/quantity_price_dialog.h"
#include "vouchers/windows/voucher_line_cells.h"
#include "vouchers/windows/voucher_window.h"

using namespace vouchers;
using testsupport::StoredLine;
using platform::ui::Icon;

namespace {

// Builds an OleDate from a year, month and day through ole_from_ymd; it starts at 0 so the value
// is set before the conversion writes into it.
OleDate day(int y, int m, int d) {
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

// Two leaf accounts with 数量 set to 1, inserted by SetUp under 库存商品 (debit balance) and 主营业务收入
// (credit balance); the tests use them as the quantity-tracked stock and income lines.
const QString kStock = QStringLiteral("库存商品\\甲品");
const QString kIncome = QStringLiteral("主营业务收入\\甲品");

class VoucherLinesWindowTest : public testsupport::VoucherBooksTest {
protected:
    void SetUp() override {
        VoucherBooksTest::SetUp();
        // The accounts openers are installed so that pressing a 科目 cell can open 会计科目窗口, which
        // pick_account then answers through the script.
        accounts::install_window_openers();
        exec("insert into 会计科目(科目名称, 上级科目, 科目分类, 余额方向, 数量) values(?, '库存商品', '资产类', '借', 1)",
             {kStock});
        exec("insert into 会计科目(科目名称, 上级科目, 科目分类, 余额方向, 数量) values(?, '主营业务收入', '损益类', '贷', 1)",
             {kIncome});
        // Moving average is the costing for every test here; the later expectations of 12.5 unit
        // prices and "移动加权平均法" titles rest on it, and MonthEndCostingRefusesAStockIssue sets
        // another method before opening.
        g_costing_method = kMovingAverageMethod;
        g_unit_price_decimals = 2;
    }
    void TearDown() override {
        // w is a QPointer, so it is already null when a test deleted the window itself; deleting
        // only when it is set avoids a second delete.
        if (w) delete w.data();
    }
    // Voucher `number` of March, shown.
    凭证窗口& open_voucher(int number = 1, OleDate date = day(2015, 3, 2)) {
        // These globals are read by the window's constructor, so they must be set before the new:
        // mode 0 with a request of 1 opens the stored voucher at the given date and number.
        g_voucher_new_entry_mode = 0;
        g_open_voucher_request = 1;
        g_open_voucher_date = date;
        g_open_voucher_number = QString::number(number);
        w = new 凭证窗口(nullptr);
        return *w;
    }
    凭证窗口& open_stored(const std::vector<StoredLine>& lines, const QString& audit = "-",
                           const QString& posted = "-") {
        // Stores a one-page voucher numbered 1 on the date open_voucher uses by default; audit and
        // posted default to "-", which EditGuardOnEveryGesture treats as unset.
        store_page("2015-03-02", 1, 1, 1, lines, audit, posted);
        return open_voucher();
    }
    // press sends a left mouse press straight to the cell; leave sends a bare FocusOut event so
    // the cell's leave handling runs without moving focus anywhere.
    static void press(QWidget* cell) { QTest::mousePress(cell, Qt::LeftButton); }
    static void leave(QWidget* cell) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(cell, &out);
    }
    QLabel* label(const char* name) const { return w->findChild<QLabel*>(name); }
    // The account picker answered: `blank` is 插入空白, an empty account no choice.
    void pick_account(const QString& account, bool blank = false) {
        // Script::dialog queues this handler for the next dialog shown. With blank set, or a
        // non-empty account, it sets the picker's globals and accepts; otherwise it rejects
        // without touching them.
        ui.dialog([account, blank](QDialog& d) {
            if (blank || !account.isEmpty()) {
                g_account_picked = 1;
                g_account_pick_blank = blank ? 1 : 0;
                g_picked_account = account;
                d.accept();
            } else {
                d.reject();
            }
        });
    }
    // n is 1-based; the texts come in the order 摘要, 科目, 借方金额, 贷方金额, 数量, which the expectations
    // compare as whole QStringLists.
    QStringList line(int n) const {
        const int i = n - 1;
        return {w->摘要[i]->text(), w->科目[i]->text(), w->借方金额[i]->text(), w->贷方金额[i]->text(),
                w->数量[i]->text()};
    }
    // Counts the message boxes the script has recorded whose text equals `text` exactly.
    int boxes_saying(const QString& text) const {
        int n = 0;
        for (const auto& b : ui.boxes()) n += b.text == text;
        return n;
    }

    // ui scripts the dialogs and records the boxes for the whole test; w follows the window the
    // test opened.
    platform::ui::Script ui;
    QPointer<凭证窗口> w;
};

}  // namespace

TEST_F(VoucherLinesWindowTest, EditGuardOnEveryGesture) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const QString& verdict;
    };
    // Each case opens a window in a different state; only the posted but unaudited voucher is
    // editable, so posting alone does not block editing.
    const std::vector<Case> cases = {
        {"no voucher", [this] { g_voucher_new_entry_mode = 1; w = new 凭证窗口(nullptr); }, kNoVoucherText},
        {"audited", [this] { open_stored({{"库存现金", 5, 0}, {"银行存款", 0, 5}}, "李四"); }, kAuditedText},
        {"posted but not audited", [this] { open_stored({{"库存现金", 5, 0}, {"银行存款", 0, 5}}, "-", "王五"); },
         kEditable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty 凭证库, which the "no voucher" case relies on.
        exec("delete from 凭证库");
        c.open();
        EXPECT_EQ(w->line_cells->check_voucher_editable(), c.verdict);
        // The guard returns its verdict and also leaves it in g_last_message.
        EXPECT_EQ(g_last_message, c.verdict);
        const auto before = line(1);
        // The 信息 dialogs are counted first, so only this case's refusals are measured.
        const int shown_before = ui.dialogs().count("信息");
        const QList<QWidget*> gated = {w->摘要[0], w->科目[0], w->借方金额[0], w->贷方金额[1], w->日期编辑框, w->附件数编辑框};
        if (c.verdict != kEditable) {
            for (QWidget* cell : gated) press(cell);
            w->line_cells->summary_double_clicked(1);
            w->line_cells->quantity_pressed(1, false);
            // Each of the six refused presses, the double click and the quantity press raises one
            // 信息 dialog: 6 + 2 = 8 more.
            EXPECT_EQ(ui.dialogs().count("信息") - shown_before, gated.size() + 2);
            w->line_cells->quantity_pressed(7, true);
            EXPECT_EQ(boxes_saying(c.verdict), 1) << "line 7's quantity double click: a plain box";
            EXPECT_EQ(line(1), before);
            EXPECT_TRUE(w->贷方金额[1]->geometry().contains(w->数量[1]->geometry())) << "the quantity cell still moves to the side pressed";
            // No refused gesture opens the account picker.
            EXPECT_EQ(ui.dialogs().filter("会计科目窗口").size(), 0);
        } else {
            // When the voucher is editable, the same line-7 double click raises no 信息 dialog.
            w->line_cells->quantity_pressed(7, true);
            EXPECT_EQ(ui.dialogs().count("信息"), shown_before);
        }
        delete w.data();
    }
}

TEST_F(VoucherLinesWindowTest, AccountChoice) {
    // A second March voucher stored before the shown one, with 500 on 库存现金; the turnover labels
    // sum the stored vouchers of the month.
    store_page("2015-03-01", 2, 1, 1, {{"库存现金", 500, 0}, {"银行存款", 0, 500}});
    open_stored({{"库存现金", 100, 0}, {"银行存款", 0, 100}});
    // The four labels are shown first so the test can see which ones an account choice hides.
    for (const char* l : {"标签9", "标签10", "标签2", "标签8"}) label(l)->show();
    // Leaf: written, amounts kept, labels by its movement (both vouchers of March count).
    pick_account(kIncome);
    press(w->科目[0]);
    EXPECT_EQ(line(1), (QStringList{"摘要", kIncome, "100", "", ""}));
    EXPECT_TRUE(label("标签9")->isHidden()) << "no movement: all four hidden";
    pick_account("库存现金");
    press(w->科目[1]);
    EXPECT_EQ(label("标签9")->text(), "科目:库存现金");
    EXPECT_EQ(label("标签10")->text(), "数量:0");
    EXPECT_EQ(label("标签2")->text(), "本期借方发生:600.00");
    EXPECT_EQ(label("标签8")->text(), "本期贷方发生:0.00");
    EXPECT_FALSE(label("标签10")->isHidden());
    // With no credit movement 标签8 is hidden while the quantity label stays shown.
    EXPECT_TRUE(label("标签8")->isHidden());
    // Not a leaf: refused, the cell keeps its account.
    pick_account("应交税费");
    press(w->科目[1]);
    EXPECT_EQ(g_last_message, kLeafOnlyMessage);
    EXPECT_EQ(w->科目[1]->text(), "库存现金");
    // Blank: account and amounts emptied, the labels left.
    pick_account("", true);
    press(w->科目[1]);
    EXPECT_EQ(line(2), (QStringList{"摘要", "", "", "", ""}));
    EXPECT_EQ(label("标签9")->text(), "科目:库存现金");
    // No choice after that blank: the picker cleared both flags, nothing changes.
    w->科目[1]->setText("银行存款");
    w->贷方金额[1]->setText("100");
    pick_account("");
    press(w->科目[1]);
    EXPECT_EQ(line(2), (QStringList{"摘要", "银行存款", "", "100", ""}));
    // Five presses of a 科目 cell, five pickers, the refused and the cancelled ones included.
    EXPECT_EQ(ui.dialogs().count("会计科目窗口"), 5);
}

TEST_F(VoucherLinesWindowTest, SummariesCarriedDownAndPicked) {
    open_stored({{"库存现金", 100, 0, "收货款"}, {"银行存款", 0, 100, "存现"}});
    press(w->摘要[0]);
    // Pressing a filled 摘要 only selects its line, numbered from 1.
    EXPECT_EQ(g_voucher_selected_line, 1);
    press(w->摘要[2]);
    EXPECT_EQ(w->摘要[2]->text(), "存现");
    EXPECT_EQ(g_voucher_selected_line, 3);
    press(w->摘要[1]);
    EXPECT_EQ(w->摘要[1]->text(), "存现") << "a filled line keeps its own";
    press(w->摘要[4]);
    EXPECT_EQ(w->摘要[4]->text(), "") << "the line above is blank";
    // The picker: a choice is written, none leaves the cell.
    ui.dialog([](QDialog& d) {
        g_summary_picked = 1;
        g_picked_summary = "付房租";
        d.accept();
    });
    QTest::mouseDClick(w->摘要[3], Qt::LeftButton);
    EXPECT_EQ(w->摘要[3]->text(), "付房租");
    ui.dialog([](QDialog& d) { d.reject(); });
    w->line_cells->summary_double_clicked(4);
    EXPECT_EQ(w->摘要[3]->text(), "付房租");
    EXPECT_EQ(ui.dialogs().count("摘要窗口"), 2);
}

TEST_F(VoucherLinesWindowTest, AmountsLeavingTypingAndPressing) {
    open_stored({{"库存现金", 100, 0}, {"银行存款", 0, 100}});
    // Each pair is the typed text and the text after leaving: rounded at the half up to two
    // decimals ("1.005" gives "1.01"), a non-number read as 0, a numeric prefix kept ("12a" gives
    // "12.00").
    const char* leaving[][2] = {{"12", "12.00"}, {"12.5", "12.50"}, {"12.345", "12.35"}, {"1.005", "1.01"},
                                {"-3", "-3.00"}, {"abc", "0.00"},   {"12a", "12.00"}};
    for (const auto& c : leaving) {
        w->贷方金额[2]->setText("7");
        w->借方金额[2]->setText(c[0]);
        leave(w->借方金额[2]);
        EXPECT_EQ(w->借方金额[2]->text(), c[1]) << c[0];
        // Leaving a filled debit also empties the credit cell of the same line.
        EXPECT_EQ(w->贷方金额[2]->text(), "") << c[0];
    }
    w->借方金额[2]->clear();
    w->贷方金额[2]->setText("7");
    leave(w->借方金额[2]);
    EXPECT_EQ(line(3), (QStringList{"", "", "", "7", ""})) << "an empty cell leaves the other side";
    // The credit cell is padded on its own leave: "7" becomes "7.00".
    leave(w->贷方金额[2]);
    EXPECT_EQ(w->贷方金额[2]->text(), "7.00");

    // Typed characters: one box for "12a" and for "1a2", none for emptying.
    const std::pair<const char*, int> typing[] = {{"12a", 1}, {"1a2", 1}, {"12", 0}};
    // Each round starts from an emptied cell and counts only the new boxes; the typed text is
    // never corrected.
    for (const auto& [keys, count] : typing) {
        const size_t before = ui.boxes().size();
        w->借方金额[3]->clear();
        QTest::keyClicks(w->借方金额[3], keys);
        EXPECT_EQ(ui.boxes().size() - before, size_t(count)) << keys;
        EXPECT_EQ(w->借方金额[3]->text(), keys) << "left as typed";
    }
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, kAmountTypingMessage);
    EXPECT_EQ(ui.boxes().back().icon, Icon::none);
    const size_t before = ui.boxes().size();
    // Emptying the cell after the typing raises no box.
    w->借方金额[3]->clear();
    EXPECT_EQ(ui.boxes().size(), before);

    // A press moves the amount across and selects the line.
    press(w->借方金额[1]);
    EXPECT_EQ(line(2), (QStringList{"摘要", "银行存款", "100", "", "0"}));
    EXPECT_TRUE(w->数量[1]->isHidden());
    EXPECT_EQ(g_voucher_selected_line, 2);
    EXPECT_EQ(g_stock_line_direction, "非数量核算科目");
    // Refusals without account or summary leave the selection.
    w->摘要[3]->setText("摘要");
    press(w->借方金额[3]);
    EXPECT_EQ(g_last_message, kAccountFirstMessage);
    w->摘要[3]->clear();
    w->科目[3]->setText("库存现金");
    press(w->借方金额[3]);
    EXPECT_EQ(g_last_message, kSummaryFirstMessage);
    EXPECT_EQ(g_voucher_selected_line, 2);
}

TEST_F(VoucherLinesWindowTest, EqualsTakesTheOppositeTotal) {
    // Voucher 1 stored on two pages: 100 debit on page 1, 60 credit on page 2.
    store_page("2015-03-02", 1, 1, 2, {{"库存现金", 100, 0}});
    store_page("2015-03-02", 1, 2, 2, {{"银行存款", 0, 60}});
    open_voucher();
    EXPECT_TRUE(g_voucher_debit_total_text.isEmpty());
    QTest::keyClicks(w->贷方金额[1], "=");
    EXPECT_EQ(w->贷方金额[1]->text(), "") << "before any computation";
    // Moving to page 2 and ticking 时钟2 computes the totals, debit 100 and credit 60; "=" in a
    // debit cell then takes 60.00 and in a credit cell 100.00.
    w->next_page_clicked();
    w->clock2_tick();
    QTest::keyClicks(w->借方金额[1], "=");
    EXPECT_EQ(w->借方金额[1]->text(), "60.00");
    QTest::keyClicks(w->贷方金额[2], "=");
    EXPECT_EQ(w->贷方金额[2]->text(), "100.00") << "the totals of the last tick";
    // An earlier page: the totals of the last computation on the last page.
    w->previous_page_clicked();
    w->clock2_tick();
    // The leading blank raises the typing box once; the "=" after it still takes the total.
    QTest::keyClicks(w->贷方金额[2], " =");
    EXPECT_EQ(w->贷方金额[2]->text(), "100.00");
    EXPECT_EQ(boxes_saying(kAmountTypingMessage), 1) << "only the blank typed before \"=\"";
}

TEST_F(VoucherLinesWindowTest, FocusStopsTheTimerAndReleaseSelectsAll) {
    open_stored({{"库存现金", 100, 0}, {"银行存款", 0, 100}});
    ASSERT_TRUE(w->时钟1->isActive());
    QFocusEvent in(QEvent::FocusIn);
    // Focus entering any amount cell stops 时钟1.
    QApplication::sendEvent(w->贷方金额[6], &in);
    EXPECT_FALSE(w->时钟1->isActive());
    w->借方金额[6]->setText("123.45");
    w->数字全选选择框->setChecked(true);
    // With 数字全选选择框 checked, a click inside the text selects the whole amount.
    QTest::mouseClick(w->借方金额[6], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->借方金额[6]->selectedText(), "123.45");
    w->数字全选选择框->click();  // off
    EXPECT_EQ(shell::read_setting("凭证", "单击金额全选", ""), "假");
    // The selection is dropped first so that an empty result shows the click itself selected
    // nothing.
    w->借方金额[6]->deselect();
    QTest::mouseClick(w->借方金额[6], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->借方金额[6]->selectedText(), "");
    w->数字全选选择框->click();
    EXPECT_EQ(shell::read_setting("凭证", "单击金额全选", ""), "真");
}

TEST_F(VoucherLinesWindowTest, QuantityLinesThroughTheirDialogs) {
    // A balance of 1000 for 80 units gives the moving average 1000 / 80 = 12.5 that the issue
    // dialog offers.
    exec("insert into 科目余额表(科目, 方向, 余额, 数量) values(?, '借', 1000, 80)", {kStock});
    // Three lines with no amounts yet: stock, income, stock, each with its own summary.
    open_stored({{kStock, 0, 0, "发货"}, {kIncome, 0, 0, "销售"}, {kStock, 0, 0, "进货"}});
    // Kind 2: the quantity dialog.
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "数量单价窗口");
        d.findChild<QLineEdit*>("数量编辑框")->setText("3");
        d.findChild<QLineEdit*>("金额编辑框")->setText("100");
        d.findChild<QPushButton*>("确定")->click();
    });
    // A credit press on the income line opens 数量单价窗口; its amount comes back padded and the
    // quantity 3 shows inside the credit cell.
    press(w->贷方金额[1]);
    EXPECT_EQ(line(2), (QStringList{"销售", kIncome, "", "100.00", "3"}));
    EXPECT_FALSE(w->数量[1]->isHidden());
    EXPECT_TRUE(w->贷方金额[1]->geometry().contains(w->数量[1]->geometry()));
    EXPECT_EQ(g_voucher_selected_line, 2);
    // Kind 1 receipt: no price.
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "入库");
        d.findChild<QLineEdit*>("数量编辑框")->setText("10");
        d.findChild<QLineEdit*>("金额编辑框")->setText("120");
        d.findChild<QPushButton*>("确定")->click();
    });
    // A debit press on a stock line is a receipt, titled 入库.
    press(w->借方金额[2]);
    EXPECT_EQ(line(3), (QStringList{"进货", kStock, "120.00", "", "10"}));
    // Kind 1 issue at the moving average of the balance (12.5).
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "出库 - 移动加权平均法");
        EXPECT_EQ(d.findChild<QLineEdit*>("单价编辑框")->text(), "12.5");
        EXPECT_EQ(d.findChild<QLabel*>("库存数量标签")->text(), "80");
        // Typing 4 at 12.5 makes the dialog compute 4 × 12.5 = 50, which the line shows as 50.00.
        QTest::keyClicks(d.findChild<QLineEdit*>("数量编辑框"), "4");
        d.findChild<QPushButton*>("确定")->click();
    });
    press(w->贷方金额[0]);
    EXPECT_EQ(line(1), (QStringList{"发货", kStock, "", "50.00", "4"}));
    // An issue also shows the costing method in 透明标签1.
    EXPECT_EQ(w->透明标签1->text(), "本年度你选用了：移动加权平均法");
    EXPECT_FALSE(w->透明标签1->isHidden());
    // Cancelled: the line rewritten from the numbers it had.
    w->借方金额[2]->setText("120.00");
    ui.dialog([](QDialog& d) { d.findChild<QPushButton*>("清除")->click(); });
    press(w->借方金额[2]);
    EXPECT_EQ(line(3), (QStringList{"进货", kStock, "120.00", "", "10"}));
    // A new line cancelled stays empty with quantity "0".
    w->摘要[3]->setText("新");
    w->科目[3]->setText(kIncome);
    // Closing the dialog on a fresh line hands back zeros: both amounts empty and quantity "0".
    ui.dialog([](QDialog& d) { d.close(); });
    press(w->借方金额[3]);
    EXPECT_EQ(line(4), (QStringList{"新", kIncome, "", "", "0"}));
    // Dialogs by object name in order: one 数量单价窗口, three 移动加权平均法 for the receipt, the issue and
    // the 清除, then one more 数量单价窗口.
    EXPECT_EQ(ui.dialogs(), (QStringList{"数量单价窗口", "移动加权平均法", "移动加权平均法", "移动加权平均法",
                                         "数量单价窗口"}));
}

// On a new voucher (the window's timer, which pads amounts, stands still
// while one is entered) the amount a quantity dialog hands back shows as any
// amount cell shows it once left: rounded to the cent, with two decimals.
TEST_F(VoucherLinesWindowTest, QuantityLineAmountsShowAsEveryAmountCell) {
    // Mode 1 with the 新建凭证 click, its dialog accepted by the script, starts a new voucher with 时钟1
    // stopped, so any padding seen comes from the quantity path itself.
    g_voucher_new_entry_mode = 1;
    w = new 凭证窗口(nullptr);
    ui.dialog([](QDialog& d) { d.findChild<QPushButton*>("确定")->click(); });
    w->新建凭证->click();
    ASSERT_FALSE(w->时钟1->isActive());
    // Each case gives the account, the side pressed, the expected title (empty for 数量单价窗口), the
    // entered quantity and amount, and the shown text, such as 6158.456 shown as 6158.46.
    const struct {
        const QString& account;
        bool debit;
        const char* dialog;  // the dialog's title
        const char *quantity, *amount, *shows;
    } cases[] = {
        {kStock, true, "入库", "10", "4250", "4250.00"},
        {kIncome, false, "", "4", "1200", "1200.00"},
        {kStock, true, "入库", "2", "708.5", "708.50"},
        {kIncome, false, "", "7", "6158.456", "6158.46"},
        {kStock, true, "入库", "1", "0.1", "0.10"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        w->摘要[n]->setText("进出");
        w->科目[n]->setText(c.account);
        ui.dialog([&c](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), c.dialog);
            d.findChild<QLineEdit*>("数量编辑框")->setText(c.quantity);
            d.findChild<QLineEdit*>("金额编辑框")->setText(c.amount);
            d.findChild<QPushButton*>("确定")->click();
        });
        QLineEdit* cell = (c.debit ? w->借方金额 : w->贷方金额)[n];
        press(cell);
        EXPECT_EQ(cell->text(), c.shows);
        EXPECT_EQ(w->数量[n]->text(), c.quantity);
        // The same text as the amount typed into a cell and left.
        EXPECT_EQ(amount_text_on_leaving(c.amount), c.shows);
        ++n;
    }
}

TEST_F(VoucherLinesWindowTest, MonthEndCostingRefusesAStockIssue) {
    g_costing_method = "月末一次加权";
    open_stored({{kStock, 0, 0, "发货"}, {kStock, 30, 0, "进货"}});
    w->数量[1]->setText("3");
    press(w->贷方金额[1]);
    // The notice leaves the window open.
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes_saying(kMonthEndCostingNotice), 1);
    EXPECT_EQ(ui.boxes().back().icon, Icon::none);
    EXPECT_EQ(line(2), (QStringList{"进货", kStock, "30", "", "3"})) << "the line as it was";
    EXPECT_EQ(w->透明标签1->text(), "本年度你采用了：月末一次加权平均法");
    EXPECT_TRUE(ui.dialogs().filter("移动加权平均法").isEmpty());
    EXPECT_TRUE(w->保存->isEnabled()) << "the voucher stays open for saving";
    // A receipt is not tested for the method.
    ui.dialog([](QDialog& d) { d.findChild<QPushButton*>("清除")->click(); });
    press(w->借方金额[1]);
    EXPECT_EQ(ui.dialogs().filter("移动加权平均法").size(), 1);
}

TEST_F(VoucherLinesWindowTest, MovingAverageDialog) {
    // The globals are read by the dialog's constructor; the out values are preset to -99 so the
    // test can see the constructor set them from the request.
    const auto open = [](const char* direction, double quantity, double amount, double cost = 12.5) {
        g_stock_line_direction = direction;
        g_stock_line_quantity_in = quantity;
        g_stock_line_amount_in = amount;
        g_moving_average_unit_cost = cost;
        g_stock_on_hand = 20;
        g_stock_line_quantity_out = g_stock_line_amount_out = -99;
        return std::make_unique<移动加权平均法>();
    };
    // Receipt.
    auto d = open("借", 0, 0);
    EXPECT_EQ(d->windowTitle(), "入库");
    EXPECT_EQ(d->size(), QSize(236, 227));
    EXPECT_EQ(d->单价编辑框->text(), kNoPriceText);
    // x 300 lies beyond the dialog's 236-pixel width, so the price box is out of view when there
    // is no price.
    EXPECT_EQ(d->单价编辑框->x(), 300);
    EXPECT_EQ(d->数量编辑框->y(), 36);
    EXPECT_TRUE(d->库存数量标签->isHidden());
    EXPECT_TRUE(d->标签4->text().startsWith("  如果你修改了"));
    EXPECT_EQ(g_stock_line_quantity_out, 0) << "the results start as the request";
    QTest::keyClicks(d->数量编辑框, "4");
    // A receipt has no price, so typing a quantity computes no amount.
    EXPECT_EQ(d->金额编辑框->text(), "0");
    // Issue at 12.5: 4 gives 50, 60 gives 4.8.
    d = open("贷", 0, 0);
    EXPECT_EQ(d->单价编辑框->text(), "12.5");
    EXPECT_EQ(d->库存数量标签->text(), "20");
    EXPECT_TRUE(d->标签4->text().startsWith("  出库时要保证库存大于0"));
    QTest::keyClicks(d->数量编辑框, "4");
    // 4 × 12.5 = 50; then an amount of 60 gives 60 / 12.5 = 4.8.
    EXPECT_EQ(d->金额编辑框->text(), "50");
    d->金额编辑框->clear();
    QTest::keyClicks(d->金额编辑框, "60");
    EXPECT_EQ(d->数量编辑框->text(), "4.8");
    // "-" takes the price away, deleting it brings it back.
    d->数量编辑框->clear();
    // A lone "-" takes the price away and moves its box out; backspace brings it back at (54, 36),
    // the row of 数量编辑框.
    QTest::keyClicks(d->数量编辑框, "-");
    EXPECT_EQ(d->单价编辑框->text(), kNoPriceText);
    EXPECT_EQ(d->单价编辑框->x(), 300);
    QTest::keyClick(d->数量编辑框, Qt::Key_Backspace);
    EXPECT_EQ(d->单价编辑框->text(), "12.5");
    EXPECT_EQ(d->单价编辑框->pos(), QPoint(54, 36));
    // The mismatch warning at opening.
    const std::pair<double, bool> mismatch[] = {{50.8, false}, {51.5, true}};
    for (const auto& [amount, warned] : mismatch) {
        d = open("贷", 4, amount);
        EXPECT_EQ(!d->透明标签2->isHidden(), warned) << amount;
        if (warned) {
            EXPECT_EQ(d->透明标签2->text(), "数量×单价≠金额,差额= -1.5");
        }
    }
    // A negative quantity at opening: no price.
    d = open("贷", -2, -25);
    EXPECT_EQ(d->单价编辑框->text(), kNoPriceText);
    // Signs refused; 取消 and the close box hand back the request values.
    for (bool close_box : {false, true}) {
        // Opposite signs are refused with an information box and the dialog is not accepted; 清除 or
        // the close box then hands back the request's 2 and 25.
        d = open("贷", 2, 25);
        d->show();
        d->数量编辑框->setText("-2");
        d->金额编辑框->setText("100");
        d->确定->click();
        EXPECT_EQ(g_last_message, "数量和金额应同方向（同正或同负）");
        EXPECT_EQ(ui.boxes().back().icon, Icon::information);
        EXPECT_EQ(ui.boxes().back().caption, "信息");
        EXPECT_NE(d->result(), QDialog::Accepted);
        if (close_box) d->close();
        else d->清除->click();
        EXPECT_EQ(g_stock_line_quantity_out, 2);
        EXPECT_EQ(g_stock_line_amount_out, 25);
    }
    // Quantity 0 with an amount passes; empty boxes count as 0.
    d = open("借", 0, 0);
    // An empty quantity box becomes "0" on 确定 and the amount 30 passes.
    d->数量编辑框->clear();
    d->金额编辑框->setText("30");
    d->确定->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->数量编辑框->text(), "0");
    EXPECT_EQ(g_stock_line_quantity_out, 0);
    EXPECT_EQ(g_stock_line_amount_out, 30);
    // Unit cost 0: nothing computed.
    d = open("贷", 0, 0, 0);
    EXPECT_EQ(d->单价编辑框->text(), "0");
    // At unit cost 0 typing 5 leaves the amount at "0".
    QTest::keyClicks(d->数量编辑框, "5");
    EXPECT_EQ(d->金额编辑框->text(), "0");
}

TEST_F(VoucherLinesWindowTest, QuantityPriceDialog) {
    const auto open = [](double quantity, double amount) {
        g_stock_line_quantity_in = quantity;
        g_stock_line_amount_in = amount;
        return std::make_unique<数量单价窗口>();
    };
    auto d = open(0, 0);
    EXPECT_EQ(d->size(), QSize(230, 169));
    EXPECT_EQ(d->windowTitle(), "");
    EXPECT_EQ(d->数量编辑框->text(), "0");
    EXPECT_EQ(d->单价编辑框->text(), kNoPriceText);
    d = open(3, 100);
    // 100 / 3 shows with eleven decimals at opening and as 33.33 once the amount is retyped.
    EXPECT_EQ(d->单价编辑框->text(), "33.33333333333");
    d->金额编辑框->clear();
    QTest::keyClicks(d->金额编辑框, "100");
    EXPECT_EQ(d->单价编辑框->text(), "33.33");
    // A quantity that reads as zero never divides.
    d->数量编辑框->clear();
    // "0.0" reads as zero, so the price keeps its last value.
    QTest::keyClicks(d->数量编辑框, "0.0");
    EXPECT_EQ(d->单价编辑框->text(), "33.33");
    // Empty boxes become "0" without a message.
    d->数量编辑框->clear();
    const size_t before = ui.boxes().size();
    d->确定->click();
    EXPECT_EQ(d->数量编辑框->text(), "0");
    EXPECT_EQ(ui.boxes().size(), before);
    // Refusals; 取消 and the close box hand back the request values.
    struct Case {
        const char *quantity, *amount, *message;
    } refusals[] = {{"3", "0", "金额不可为0！"}, {"-2", "100", "数量和金额必须正负数同方向！"}};
    for (const auto& c : refusals)
        for (bool close_box : {false, true}) {
            d = open(3, 100);
            d->show();
            d->数量编辑框->setText(c.quantity);
            d->金额编辑框->setText(c.amount);
            d->确定->click();
            EXPECT_EQ(g_last_message, c.message);
            EXPECT_EQ(ui.boxes().back().icon, Icon::information);
            if (close_box) d->close();
            else d->清除->click();
            EXPECT_EQ(g_stock_line_quantity_out, 3) << c.message;
            EXPECT_EQ(g_stock_line_amount_out, 100) << c.message;
        }
    d = open(3, 100);
    // Quantity 0 with amount 40 is accepted and the amount handed back.
    d->数量编辑框->setText("0");
    d->金额编辑框->setText("40");
    d->确定->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(g_stock_line_amount_out, 40);
}

TEST_F(VoucherLinesWindowTest, DateCell) {
    store_page("2015-05-03", 1, 1, 1, {{"库存现金", 1, 0}, {"银行存款", 0, 1}});
    open_voucher(1, day(2015, 5, 3));
    ASSERT_EQ(w->日期编辑框->text(), "2015年5月3日");
    ui.dialog([](QDialog& d) {
        // Only the day is typed; the voucher's own month and year are kept.
        QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), "20");
        d.findChild<QPushButton*>("确定")->click();
    });
    press(w->日期编辑框);
    EXPECT_EQ(w->日期编辑框->text(), "2015年5月20日") << "the voucher's month, not the period's";
    // 取消 still writes the day it hands back.
    ui.dialog([](QDialog& d) {
        QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), "9");
        d.findChild<QPushButton*>("取消")->click();
    });
    press(w->日期编辑框);
    EXPECT_EQ(w->日期编辑框->text(), "2015年5月9日");
    // A new voucher takes the period's month.
    ui.dialog([](QDialog& d) {
        QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), "4");
        d.findChild<QPushButton*>("确定")->click();
    });
    w->新建凭证->click();
    ui.dialog([](QDialog& d) {
        QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), "25");
        d.findChild<QPushButton*>("确定")->click();
    });
    press(w->日期编辑框);
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月25日");
}

TEST_F(VoucherLinesWindowTest, AttachmentCount) {
    open_stored({{"库存现金", 1, 0}, {"银行存款", 0, 1}});
    struct Case {
        const char* typed;
        const char* button;
        const char* shows;
    } cases[] = {{"3", "确定", "3"},     {"2.9", "确定", "2"}, {"-1", "确定", "-1"},
                 {"", "确定", "0"},      {"1,234", "确定", "1"}, {"8", "清除", "0"}};
    for (const auto& c : cases) {
        w->附件数编辑框->setText("5");
        ui.dialog([c](QDialog& d) {
            EXPECT_EQ(d.findChild<QLineEdit*>("附件输入框")->text(), "5");
            d.findChild<QLineEdit*>("附件输入框")->setText(c.typed);
            d.findChild<QPushButton*>(c.button)->click();
        });
        press(w->附件数编辑框);
        EXPECT_EQ(w->附件数编辑框->text(), c.shows) << c.typed << c.button;
    }
    EXPECT_EQ(ui.dialogs().count("附件数窗口"), 6);
}

TEST_F(VoucherLinesWindowTest, InsertAndDeleteLines) {
    std::vector<StoredLine> five;
    for (int i = 1; i <= 5; ++i) five.push_back({QString("科目%1").arg(i), double(i), 0, QString("摘要%1").arg(i)});
    open_stored(five);
    // Joins all seven 科目 cells, so trailing commas count the empty lines.
    const auto accounts = [this] {
        QStringList out;
        for (auto* c : w->科目) out << c->text();
        return out.join(',');
    };
    // None selected: nothing, no message.
    w->按钮1->click();
    w->按钮3->click();
    EXPECT_EQ(accounts(), "科目1,科目2,科目3,科目4,科目5,,");
    EXPECT_TRUE(ui.boxes().empty());
    press(w->摘要[2]);
    w->按钮1->click();
    EXPECT_EQ(accounts(), "科目1,科目2,,科目3,科目4,科目5,");
    EXPECT_EQ(line(4), (QStringList{"摘要3", "科目3", "3", "", ""}));
    w->按钮3->click();
    EXPECT_EQ(accounts(), "科目1,科目2,科目3,科目4,科目5,,");
    // The first 按钮3 removes the inserted empty line, the second removes 科目3 and pulls the rest up.
    w->按钮3->click();
    EXPECT_EQ(accounts(), "科目1,科目2,科目4,科目5,,,");
    // Line 7 holding only an account refuses the insert.
    w->科目[6]->setText("管理费用");
    w->按钮1->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, kLastLineFullMessage);
    EXPECT_EQ(ui.boxes()[0].icon, Icon::none);
    EXPECT_EQ(w->科目[6]->text(), "管理费用");
    // Outside the period: refused.
    log_in(2015, 4);
    w->按钮3->click();
    EXPECT_EQ(g_last_message, "当前会计期间[2015年4月],凭证修改只能操作当前会计期间的凭证！");
    EXPECT_EQ(accounts(), "科目1,科目2,科目4,科目5,,,管理费用");
}
