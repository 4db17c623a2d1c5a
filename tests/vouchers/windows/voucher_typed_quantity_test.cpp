// Quantity lines of 凭证窗口 entered by the keyboard: an amount typed into
// a quantity account's cell gets its quantity through the line's dialog,
// and the save asks before it stores a quantity line with an amount and
// no units.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

#include "../voucher_fixture.h"
#include "accounts/windows/window_openers.h"
#include "platform/ui/script.h"
#include "vouchers/voucher_lines.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/voucher_line_cells.h"
#include "vouchers/windows/voucher_window.h"

using namespace vouchers;
using platform::ui::Answer;
using testsupport::StoredLine;

namespace {

const QString kStock = QStringLiteral("库存商品\\甲商品");
const QString kIncome = QStringLiteral("主营业务收入\\甲商品");

class VoucherTypedQuantityTest : public testsupport::VoucherBooksTest {
protected:
    void SetUp() override {
        VoucherBooksTest::SetUp();
        accounts::install_window_openers();
        exec("insert into 会计科目(科目名称, 上级科目, 科目分类, 余额方向, 数量) values(?, '库存商品', '资产类', '借', 1)",
             {kStock});
        exec("insert into 会计科目(科目名称, 上级科目, 科目分类, 余额方向, 数量) values(?, '主营业务收入', '损益类', '贷', 1)",
             {kIncome});
        exec("insert into 科目余额表(科目, 方向, 余额, 数量) values(?, '借', 4000, 40)", {kStock});
        g_costing_method = kMovingAverageMethod;
        g_unit_price_decimals = 2;
    }
    void TearDown() override {
        if (w) delete w.data();
    }
    // Voucher 1 of 2015-03-02 shown, after storing `lines` as its page
    // `page` of `page` (none: the voucher as stored).
    凭证窗口& open_voucher(const std::vector<StoredLine>& lines, int page = 1) {
        if (!lines.empty()) store_page("2015-03-02", 1, page, page, lines);
        g_voucher_new_entry_mode = 0;
        g_open_voucher_request = 1;
        platform::text::ole_from_ymd(2015, 3, 2, g_open_voucher_date);
        g_open_voucher_number = QStringLiteral("1");
        w = new 凭证窗口(nullptr);
        return *w;
    }
    QStringList line(int n) const {
        const int i = n - 1;
        return {w->科目[i]->text(), w->借方金额[i]->text(), w->贷方金额[i]->text(), w->数量[i]->text()};
    }
    // The next quantity dialog: checks what it opens with, then the person
    // types the quantity and presses 确定 (an empty quantity: 取消).
    void answer_dialog(const QString& name, const QString& amount, const QString& quantity) {
        ui.dialog([=](QDialog& d) {
            EXPECT_EQ(d.objectName(), name);
            EXPECT_EQ(d.findChild<QLineEdit*>("金额编辑框")->text(), amount);
            EXPECT_EQ(d.findChild<QLineEdit*>("数量编辑框")->text(), "0");
            if (quantity.isEmpty()) {
                d.findChild<QPushButton*>("清除")->click();
                return;
            }
            d.findChild<QLineEdit*>("数量编辑框")->setText(quantity);
            d.findChild<QPushButton*>("确定")->click();
        });
    }
    int boxes_saying(const QString& part) const {
        int n = 0;
        for (const auto& b : ui.boxes()) n += b.text.contains(part);
        return n;
    }

    platform::ui::Script ui;
    QPointer<凭证窗口> w;
};

// Typed into the amount cell, then left by the keyboard: the quantity
// dialog of the account's kind opens with the typed amount, and the line
// takes the quantity; an ordinary account, an amount only passed through,
// and an amount of 0 open nothing.
TEST_F(VoucherTypedQuantityTest, AmountTypedIntoAQuantityLineOpensItsDialog) {
    struct Case {
        const char* what;
        QString account;
        bool debit;
        const char* keys;          // typed into the empty cell; null: the stored amount, untouched
        Qt::Key leave;
        QString dialog;            // empty: none
        QString quantity;          // typed in the dialog; empty: 取消
        QStringList after;         // the line
    };
    const std::vector<Case> cases = {
        {"a stock receipt, Tab", kStock, true, "11000", Qt::Key_Tab, "移动加权平均法", "40",
         {kStock, "11000.00", "", "40"}},
        {"a stock issue, Shift+Tab", kStock, false, "1000", Qt::Key_Backtab, "移动加权平均法", "10",
         {kStock, "", "1000.00", "10"}},
        {"a sale, Tab", kIncome, false, "500", Qt::Key_Tab, "数量单价窗口", "5", {kIncome, "", "500.00", "5"}},
        {"the dialog cancelled: the amount alone", kStock, true, "300", Qt::Key_Tab, "移动加权平均法", "",
         {kStock, "300.00", "", "0"}},
        {"an ordinary account", "库存现金", true, "11000", Qt::Key_Tab, "", "", {"库存现金", "11000", "", ""}},
        {"an amount of 0", kStock, true, "0", Qt::Key_Tab, "", "", {kStock, "0", "", ""}},
        {"a stored amount passed through", kStock, true, nullptr, Qt::Key_Tab, "", "", {kStock, "700", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from 凭证库");
        open_voucher({{c.account, c.keys ? 0.0 : 700.0, 0}, {"银行存款", 0, c.keys ? 0.0 : 700.0}});
        QLineEdit* cell = c.debit ? w->借方金额[0] : w->贷方金额[0];
        if (c.keys) QTest::keyClicks(cell, c.keys);
        if (!c.dialog.isEmpty()) answer_dialog(c.dialog, c.keys, c.quantity);
        const int before = ui.dialogs().size();
        QTest::keyClick(cell, c.leave, c.leave == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(ui.dialogs().mid(before), c.dialog.isEmpty() ? QStringList{} : QStringList{c.dialog});
        EXPECT_EQ(line(1), c.after);
        // Settled: leaving again asks nothing.
        QTest::keyClick(cell, Qt::Key_Tab);
        EXPECT_EQ(ui.dialogs().size(), before + (c.dialog.isEmpty() ? 0 : 1));
        delete w.data();
    }
    EXPECT_FALSE(ui.answers_left());
}

// Left by the mouse or by a command instead: the dialog opens before the
// gesture on another cell and before the page is written back; a press on
// the line's other amount cell moves the amount across and opens that
// side's dialog alone; under month-end costing a typed stock issue is
// refused as a pressed one is.
TEST_F(VoucherTypedQuantityTest, TypedAmountSettledBeforeTheNextGesture) {
    open_voucher({{kStock, 0, 0, "进货"}, {"银行存款", 0, 0, "进货"}});
    const auto type_receipt = [this] {
        w->借方金额[0]->clear();
        w->贷方金额[0]->clear();
        w->数量[0]->setText("0");
        QTest::keyClicks(w->借方金额[0], "2400");
    };
    const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
        {"a press on line 2's summary", [this] { QTest::mousePress(w->摘要[1], Qt::LeftButton); }},
        {"上一页, which writes the page back", [this] { w->previous_page_clicked(); }},
    };
    for (const auto& [what, gesture] : gestures) {
        SCOPED_TRACE(what);
        type_receipt();
        answer_dialog("移动加权平均法", "2400", "24");
        const int before = ui.dialogs().size();
        gesture();
        EXPECT_EQ(ui.dialogs().size(), before + 1);
        w->clock1_tick();  // a page shown again gets its decimals from the window's timer
        EXPECT_EQ(line(1), (QStringList{kStock, "2400.00", "", "24"}));
    }

    type_receipt();
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "出库 - 移动加权平均法");
        EXPECT_EQ(d.findChild<QLineEdit*>("金额编辑框")->text(), "2400");
        d.findChild<QPushButton*>("清除")->click();
    });
    const int before = ui.dialogs().size();
    QTest::mousePress(w->贷方金额[0], Qt::LeftButton);
    EXPECT_EQ(ui.dialogs().size(), before + 1) << "one dialog, the pressed side's";
    EXPECT_EQ(line(1), (QStringList{kStock, "", "2400.00", "0"}));

    // Month-end costing: the typed issue goes, with the notice, and no dialog.
    g_costing_method = QStringLiteral("月末一次加权");
    w->贷方金额[0]->clear();
    QTest::keyClicks(w->贷方金额[0], "900");
    QTest::keyClick(w->贷方金额[0], Qt::Key_Tab);
    EXPECT_EQ(ui.dialogs().size(), before + 1);
    EXPECT_EQ(boxes_saying(kMonthEndCostingNotice), 1);
    EXPECT_EQ(w->贷方金额[0]->text(), "");
    EXPECT_EQ(w->透明标签1->text(), "本年度你选用了：月末一次加权平均法");
}

// The save asks about a quantity line with an amount and 0 units on any
// page: No stores nothing, Yes stores it as an adjustment of the amount
// alone. A voucher the save refuses anyway, and a line with its quantity,
// are not asked about.
TEST_F(VoucherTypedQuantityTest, SaveAsksAboutAQuantityLineWithoutUnits) {
    store_page("2015-03-02", 1, 1, 2, {{kStock, 11000, 0, "进货"}, {"银行存款", 0, 11000, "进货"}});
    open_voucher({{"库存现金", 5, 0}, {"银行存款", 0, 5}}, 2);
    w->next_page_clicked();
    ASSERT_EQ(w->标签4->text(), "2");
    const QString columns = QStringLiteral("页号,借方金额1,数量1");
    const QStringList before = stored(columns);
    ASSERT_EQ(before, (QStringList{"1|11000|0", "2|5|0"}));
    const QString question = "第1页第1行的科目“" + kStock + "”按数量核算，有金额而数量为0";
    const auto change_page_2 = [this](const char* debit, const char* credit) {
        w->借方金额[0]->setText(debit);
        w->贷方金额[1]->setText(credit);
    };

    change_page_2("8", "8");
    ui.answer(Answer::no);
    w->保存->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(question)) << ui.boxes()[0].text.toStdString();
    EXPECT_EQ(ui.boxes()[0].caption, "询问");
    EXPECT_EQ(stored(columns), before);
    EXPECT_EQ(ui.dialogs().count("信息"), 0) << "no success reported";

    change_page_2("9", "8");
    w->保存->click();
    EXPECT_EQ(ui.boxes().size(), 1u) << "unbalanced: refused without the question";
    EXPECT_EQ(g_last_message, kIncompleteMessage);

    change_page_2("8", "8");
    ui.answer(Answer::yes);
    w->保存->click();
    EXPECT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_EQ(stored(columns), (QStringList{"1|11000|0", "2|8|0"}));

    exec("update 凭证库 set 数量1=40 where 页号=1");
    delete w.data();
    open_voucher({});
    ASSERT_EQ(w->数量[0]->text(), "40");
    w->保存->click();
    EXPECT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_FALSE(ui.answers_left());
}

}  // namespace
