/*
 * Tests the opening-entry dialog 初始化录入窗口 through shared globals. request_row fills the
 * g_opening_entry_* request values, and the dialog reads them when it is built, so request_row has
 * to come before each construction. The tests then type into the dialog's named boxes and radio
 * buttons and press 按钮1 (确定) or 按钮2. request_text reads the globals back to see what the dialog
 * wrote. ui_ records every message box the dialog raises, and the tests count and read those
 * boxes.
 */
#include "accounts/windows/opening_entry_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/ui/script.h"
#include "shell/globals.h"
#include "../opening_fixture.h"
#include "support/hover_help_check.h"

namespace {

using accounts::初始化录入窗口;
using platform::ui::Script;

// Request values of a row 5 / 100 借 with year-to-date figures.
void request_row(const char* direction = "借", int quantity_flag = 1) {
    g_opening_entry_account = QStringLiteral("库存商品\\甲");
    // With a flag of 0 the dialog disables the three quantity boxes 编辑框5, 6 and 7; 1 leaves them
    // enabled.
    g_scratch_quantity_flag = quantity_flag;
    g_opening_entry_opening_quantity = 5;
    g_opening_entry_opening_balance = 100;
    // "借" and "平" open with 单选框1 checked and "贷" with 单选框2; "-" leaves both unchecked.
    g_opening_entry_opening_direction = QString::fromUtf8(direction);
    g_opening_entry_debit_quantity = 1;
    g_opening_entry_debit_total = 20.5;
    g_opening_entry_credit_quantity = 0;
    g_opening_entry_credit_total = 0;
}

class EntryDialog : public ::testing::Test {
protected:
    QLineEdit* box(初始化录入窗口& d, const char* name) { return d.findChild<QLineEdit*>(QString::fromUtf8(name)); }
    QRadioButton* side(初始化录入窗口& d, const char* name) { return d.findChild<QRadioButton*>(QString::fromUtf8(name)); }
    void confirm(初始化录入窗口& d) { d.findChild<QPushButton*>(QStringLiteral("按钮1"))->click(); }
    // The request figures in the order 编辑框5, 1, 6, 2, 7, 3 and the direction.
    static QString request_text() {
        // The default request_row gives "5|100|1|20.5|0|0|借".
        return QStringList{QString::number(g_opening_entry_opening_quantity), QString::number(g_opening_entry_opening_balance),
                           QString::number(g_opening_entry_debit_quantity), QString::number(g_opening_entry_debit_total),
                           QString::number(g_opening_entry_credit_quantity), QString::number(g_opening_entry_credit_total),
                           g_opening_entry_opening_direction}
            .join(u'|');
    }
    // Records boxes across the whole test, so loops compare counts before and after each confirm.
    Script ui_;
};

TEST_F(EntryDialog, OpensWithTheRowsFiguresAndDirection) {
    request_row("平", 0);
    初始化录入窗口 d;
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("标签2"))->text(), "库存商品\\甲");
    EXPECT_EQ(box(d, "编辑框5")->text(), "5");
    EXPECT_EQ(box(d, "编辑框1")->text(), "100");
    EXPECT_EQ(box(d, "编辑框2")->text(), "20.5");
    EXPECT_EQ(box(d, "编辑框3")->text(), "0");
    EXPECT_TRUE(side(d, "单选框1")->isChecked());
    for (const char* quantity : {"编辑框5", "编辑框6", "编辑框7"}) EXPECT_FALSE(box(d, quantity)->isEnabled()) << quantity;
    // Enter walks the boxes, passing over the disabled quantity boxes.
    box(d, "编辑框1")->setFocus();
    // Return and Enter both move focus to the next enabled box, never to a quantity box while the
    // flag is 0.
    QTest::keyClick(box(d, "编辑框1"), Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), box(d, "编辑框2"));
    QTest::keyClick(box(d, "编辑框2"), Qt::Key_Enter);
    EXPECT_EQ(d.focusWidget(), box(d, "编辑框3"));
    QTest::keyClick(box(d, "编辑框3"), Qt::Key_Return);
    EXPECT_EQ(d.focusWidget()->objectName(), "按钮1");
    // Enter on the last box only moves focus to 按钮1; it does not accept the dialog.
    EXPECT_EQ(d.result(), 0);

    request_row("贷");
    初始化录入窗口 credit;
    EXPECT_TRUE(side(credit, "单选框2")->isChecked());
    // The default flag of 1 leaves the quantity boxes editable.
    EXPECT_TRUE(box(credit, "编辑框6")->isEnabled());
}

TEST_F(EntryDialog, TheHelpBoxShowsWhileThePointerIsOverHelp) {
    request_row();
    初始化录入窗口 d;
    auto* box = d.findChild<QPlainTextEdit*>(QStringLiteral("帮助编辑框"));
    testsupport::expect_hover_help(d, d.findChild<QPushButton*>(QStringLiteral("帮助")), box,
                                   d.findChild<QPushButton*>(QStringLiteral("按钮1")), [box] { return box->isVisible(); });
}

TEST_F(EntryDialog, AnEmptyRowAsksForADirectionFirst) {
    request_row("-");
    初始化录入窗口 d;
    EXPECT_FALSE(side(d, "单选框1")->isChecked());
    EXPECT_FALSE(side(d, "单选框2")->isChecked());
    // With no side chosen, 确定 shows the message and keeps the dialog open.
    confirm(d);
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "请选择余额方向 ！");
    EXPECT_EQ(ui_.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, "请选择余额方向 ！");
    EXPECT_NE(d.result(), QDialog::Accepted);

    side(d, "单选框2")->click();
    // Clicking a side records its text in g_opening_entry_direction_clicked.
    EXPECT_EQ(g_opening_entry_direction_clicked, "贷");
    box(d, "编辑框1")->setText("250");
    confirm(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Only an accepted 确定 writes the boxes back: 250 replaces 100, and the chosen 贷 is stored.
    EXPECT_EQ(request_text(), "5|250|1|20.5|0|0|贷");
}

TEST_F(EntryDialog, EmptyBoxesAreFilledWithZeroForTheUserToCheck) {
    request_row();
    初始化录入窗口 d;
    box(d, "编辑框6")->clear();
    box(d, "编辑框3")->clear();
    // The empty boxes are set to "0" in place, the dialog stays open, and the globals keep the
    // request figures.
    confirm(d);
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "请将内容填写完整,软件已帮你将空白栏自动填0 ！请核对正确");
    EXPECT_EQ(box(d, "编辑框6")->text(), "0");
    EXPECT_EQ(box(d, "编辑框3")->text(), "0");
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(request_text(), "5|100|1|20.5|0|0|借");
}

TEST_F(EntryDialog, QuantityAndAmountMustNotHaveOppositeSigns) {
    struct Case {
        const char* quantity_box;
        const char* quantity;
        const char* amount_box;
        const char* amount;
        bool accepted;
    };
    // A zero on either side never conflicts: 0 with -300 and 3 with 0 both pass. Only 3/-300 and
    // -2/40 are refused.
    const Case cases[] = {
        {"编辑框6", "3", "编辑框2", "-300", false}, {"编辑框6", "0", "编辑框2", "-300", true},
        {"编辑框6", "-3", "编辑框2", "-300", true}, {"编辑框7", "-2", "编辑框3", "40", false},
        {"编辑框5", "3", "编辑框1", "0", true},     {"编辑框5", "4", "编辑框1", "1,200", true},
    };
    for (const Case& c : cases) {
        request_row();
        初始化录入窗口 d;
        box(d, c.quantity_box)->setText(c.quantity);
        box(d, c.amount_box)->setText(c.amount);
        // ui_ outlives each iteration, so only the box added by this confirm is checked.
        const size_t shown = ui_.boxes().size();
        confirm(d);
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.quantity << " " << c.amount;
        if (!c.accepted) {
            ASSERT_EQ(ui_.boxes().size(), shown + 1);
            EXPECT_EQ(ui_.boxes().back().text, "数量和金额应同方向（同正或同负）");
        }
    }
    // The last case: a thousands separator ends the number.
    EXPECT_EQ(g_opening_entry_opening_balance, 1);
}

// A refused 确定 followed by 取消 hands back the figures the dialog opened with.
TEST_F(EntryDialog, CancelAfterARefusalKeepsTheRequestFigures) {
    request_row();
    初始化录入窗口 d;
    box(d, "编辑框6")->setText("3");
    box(d, "编辑框2")->setText("-300");
    confirm(d);
    // 按钮2 rejects, and the globals still hold the request figures, not the refused 3 and -300.
    d.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(request_text(), "5|100|1|20.5|0|0|借");
}

TEST_F(EntryDialog, ZeroOpeningIsLevelAndALoneMinusIsErased) {
    request_row("贷");
    初始化录入窗口 d;
    QLineEdit* opening = box(d, "编辑框1");
    opening->clear();
    QTest::keyClicks(opening, "-");
    // The opening boxes erase a lone minus sign, whether it is typed or set.
    EXPECT_EQ(opening->text(), "");
    QTest::keyClicks(opening, "0");
    box(d, "编辑框5")->setText("-");
    EXPECT_EQ(box(d, "编辑框5")->text(), "");
    box(d, "编辑框5")->setText("0");
    box(d, "编辑框2")->clear();
    QTest::keyClicks(box(d, "编辑框2"), "-");
    EXPECT_EQ(box(d, "编辑框2")->text(), "-");  // year-to-date boxes take a sign
    confirm(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Zero quantity and zero balance store the direction 平 even though 贷 was chosen. The "-" left
    // in 编辑框2 is stored as 0.
    EXPECT_EQ(request_text(), "0|0|1|0|0|0|平");

    // A negative opening balance keeps the chosen side.
    request_row();
    初始化录入窗口 negative;
    box(negative, "编辑框5")->setText("0");
    box(negative, "编辑框1")->setText("-80");
    confirm(negative);
    // A negative balance is stored as typed, -80, with the checked side 借 unchanged.
    EXPECT_EQ(request_text(), "0|-80|1|20.5|0|0|借");
}

}  // namespace
