// The aging window headless over a chain of year folders: its tabs and
// lists, analysing and recolouring, the side from the picked account, the
// statement tab, vouchers asked for from their own year, the export.
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "../aging_books.h"
#include "books/windows/aging_window.h"
#include "books/windows/window_openers.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/dates.h"
#include "platform/text/names.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"
#include "support/text_fit.h"

namespace {

using namespace agingbooks;
using books::账龄分析窗口;

// The caption is both the window title and the object name that open() looks for among the
// top-level widgets.
const QString kCaption = QStringLiteral("说明：为简化核算，发生日为凭证日期");
const QString kFirst = QStringLiteral("应收账款\\甲公司");   // GBK sorts 甲 before 乙
const QString kSecond = QStringLiteral("应收账款\\乙公司");

// Collects every column's text of one top-level row, so a row compares as a single list.
QStringList row_texts(QTreeWidget* list, int row) {
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c) texts << list->topLevelItem(row)->text(c);
    return texts;
}
QStringList titles(QTreeWidget* list) {
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c) texts << list->headerItem()->text(c);
    return texts;
}
bool coloured(QTreeWidget* list, int row) {
    // The row colours the list-view helper keeps on column 0.
    return list->topLevelItem(row)->data(0, Qt::UserRole + 1001).isValid();
}

class AgingWindowTest : public AgingBooks {
protected:
    void SetUp() override {
        // The last date is the day the day counts run to: 2015-3-1 to 2015-6-30 is 121 days, and
        // 2014-6-1 is 394 days.
        make_chain(2014, 2015, "2015-06-30");
        ASSERT_TRUE(shell::connect_current_connection());
        add_account(kFirst, "借");
        add_account(kSecond, "借");
        add_account(QStringLiteral("应付账款\\丙公司"), "贷");
        // 甲公司 opens 2014 at 1,000, sells 500 and receives 300, which leaves 1,200, the amount
        // posted as its 2015 opening. 乙公司 has only the 499.99 sale of March 2015.
        post(2014, "2014-01-01", 0, "年初余额", kFirst, 1000, 0);
        post(2014, "2014-06-01", 3, "赊销", kFirst, 500, 0);
        post(2014, "2014-07-01", 4, "收款", kFirst, 0, 300);
        post(2015, "2015-01-01", 0, "年初余额", kFirst, 1200, 0);
        post(2015, "2015-03-01", 7, "赊销", kSecond, 499.99, 0);
        // The account picker opener only hands picked_ back through g_picked_account, so a test
        // chooses the picked account by setting picked_.
        shell::set_window_opener("会计科目窗口", [this](QWidget*) { g_picked_account = picked_; });
        // Each voucher request is recorded as one '|'-joined line: date, number, request,
        // other-year flag, new-entry mode and hidden flag.
        shell::set_window_opener("凭证窗口", [this](QWidget*) {
            requests_ << QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(platform::text::ole_to_iso(g_open_voucher_date), g_open_voucher_number)
                             .arg(g_open_voucher_request)
                             .arg(g_open_voucher_other_year)
                             .arg(g_voucher_new_entry_mode)
                             .arg(g_voucher_window_hidden);
        });
    }
    void TearDown() override {
        // w is null once the window has deleted itself, and deleting null does nothing.
        delete w.data();
        shell::current_connection().close();
        AgingBooks::TearDown();
    }
    void open() {
        books::install_window_openers();
        ASSERT_TRUE(shell::open_window(kCaption, nullptr, shell::Modality::modeless));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == kCaption) w = static_cast<账龄分析窗口*>(top);
        ASSERT_TRUE(w);
    }
    // The analysis runs inside the click, so the lists can be checked as soon as analyse returns.
    void analyse(const QString& account) {
        w->编辑框1->setText(account);
        w->按钮1->click();
    }

    QPointer<账龄分析窗口> w;
    QString picked_;
    QStringList requests_;
};

TEST_F(AgingWindowTest, TabsListsAndRestoredSettings) {
    ASSERT_TRUE(shell::write_setting("账龄分析科目", "科目", "应付账款"));
    open();
    EXPECT_EQ(w->windowTitle(), kCaption);
    EXPECT_EQ(w->编辑框1->text(), "应付账款");
    EXPECT_EQ(g_aging_account, "应付账款");
    // The restored setting decides the side: 应付账款 checks the credit button, and the default
    // threshold text is 10.
    EXPECT_TRUE(w->单选框2->isChecked()) << "the restored account's side";
    EXPECT_FALSE(w->单选框1->isVisibleTo(w));
    EXPECT_EQ(w->编辑框2->text(), "10");
    EXPECT_EQ(g_list_text_colour, 8388608);
    EXPECT_EQ(g_list_row_colour, 16777215);
    QStringList tabs;
    for (int i = 0; i < w->选择夹1->count(); ++i) tabs << w->选择夹1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"   分析一   ", "   分析二   ", "   对账单   "}));
    EXPECT_EQ(titles(w->账龄分析列表框一),
              (QStringList{"凭证日期", "凭证编号", "摘     要", "客        户", "距今日天数", "钱    数"}));
    EXPECT_EQ(titles(w->账龄分析列表框二),
              (QStringList{"客  户  名  称", "总钱数", "1月内", "2-3月", "4-6月", "7-9月", "10-12月", "一年以上"}));
    EXPECT_EQ(titles(w->对账单列表框),
              (QStringList{"凭证日期", "凭证号", "摘     要", "客        户", "借方", "贷方", "方向", "余额"}));
    EXPECT_EQ(w->账龄分析列表框一->columnWidth(3), 350);
    EXPECT_EQ(w->账龄分析列表框二->columnWidth(0), 260);
    EXPECT_EQ(w->对账单列表框->columnWidth(6), 40);
}

TEST_F(AgingWindowTest, AnalysingFillsBothListsAndTheThresholdColours) {
    ASSERT_TRUE(shell::write_setting("账龄分析科目", "彩色金额", "0.05"));  // 500.00
    open();
    platform::ui::Script ui;
    analyse("应收账款");
    EXPECT_EQ(ui.pauses().size(), 1u);
    EXPECT_EQ(g_aging_built, 1);
    auto* debts = w->账龄分析列表框一;
    ASSERT_EQ(debts->topLevelItemCount(), 3);
    // The 300 received is set against the oldest debt, 1,000 − 300 = 700. The opening row has no
    // real date, so its age shows as "> 545 天", the days from 2014-1-1 to 2015-6-30.
    EXPECT_EQ(row_texts(debts, 0), (QStringList{"2014年1月1日", "", "年初余额", "甲公司", "> 545 天", "700.00"}));
    EXPECT_EQ(row_texts(debts, 1), (QStringList{"2014年6月1日", "3", "赊销", "甲公司", "394 天", "500.00"}));
    EXPECT_EQ(row_texts(debts, 2), (QStringList{"2015年3月1日", "7", "赊销", "乙公司", "121 天", "499.99"}));
    EXPECT_EQ((std::vector<bool>{coloured(debts, 0), coloured(debts, 1), coloured(debts, 2)}),
              (std::vector<bool>{true, true, false}))
        << "an amount equal to the threshold is coloured";

    auto* summary = w->账龄分析列表框二;
    ASSERT_EQ(summary->topLevelItemCount(), 2);
    // Both of 甲公司's debts are older than a year (545 and 394 days), so its whole 1,200 falls in
    // the last column. 乙公司's 121 days fall in 4-6月.
    EXPECT_EQ(row_texts(summary, 0),
              (QStringList{"甲公司", "1,200.00", "0.00", "0.00", "0.00", "0.00", "0.00", "1,200.00"}));
    EXPECT_EQ(row_texts(summary, 1), (QStringList{"乙公司", "499.99", "0.00", "0.00", "499.99", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(coloured(summary, 0));
    EXPECT_FALSE(coloured(summary, 1));

    // A threshold that is not a number colours every row, and is stored.
    w->编辑框2->setText("abc");
    EXPECT_TRUE(coloured(debts, 2));
    EXPECT_EQ(shell::read_setting("账龄分析科目", "彩色金额"), "abc");

    // The same account again rebuilds nothing and returns to the first tab.
    post(2015, "2015-04-01", 8, "赊销", kSecond, 10, 0);
    w->选择夹1->setCurrentIndex(1);
    analyse("应收账款 ");
    EXPECT_EQ(w->选择夹1->currentIndex(), 0);
    EXPECT_EQ(debts->topLevelItemCount(), 3);
    EXPECT_EQ(ui.pauses().size(), 1u);
    // A different text rebuilds and picks up the April sale: 乙公司's 499.99 and 10 give two rows,
    // and no message box appears.
    analyse("应收账款\\乙");
    EXPECT_EQ(debts->topLevelItemCount(), 2);
    EXPECT_EQ(ui.boxes().size(), 0u);
}

// Window events run during the pause between the two lists: nothing there
// may start another analysis, change the tab or close the window.
TEST_F(AgingWindowTest, ThePauseHoldsTheWindow) {
    open();
    QList<bool> enabled;
    // The timer fires during the pause inside analyse, records the three enabled states and then
    // asks the window to close.
    QTimer::singleShot(50, w.data(), [&] {
        enabled = {w->按钮1->isEnabled(), w->选择夹1->isEnabled(), w->按钮3->isEnabled()};
        w->close();
    });
    analyse("应收账款");
    EXPECT_EQ(enabled, (QList<bool>{false, false, false}));
    // Flushing deferred deletes after analyse returns shows whether the close during the pause
    // scheduled the window for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w) << "closing waits for the analysis";
    EXPECT_TRUE(w->按钮3->isEnabled());
    EXPECT_EQ(w->账龄分析列表框二->topLevelItemCount(), 2);
}

TEST_F(AgingWindowTest, ThePickedAccountSetsTheSideATypedOneKeepsIt) {
    open();
    EXPECT_TRUE(w->单选框1->isChecked());
    post(2015, "2015-05-01", 9, "进货", "应付账款\\丙公司", 0, 800);
    picked_ = "应付账款";
    // A left press on the account box runs the 会计科目窗口 opener, whose hook returns picked_.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->编辑框1, &press);
    EXPECT_EQ(w->编辑框1->text(), "应付账款");
    EXPECT_EQ(shell::read_setting("账龄分析科目", "科目"), "应付账款");
    EXPECT_TRUE(w->单选框2->isChecked());
    w->按钮1->click();
    // On the credit side only 丙公司's credit of 800 is a debt.
    ASSERT_EQ(w->账龄分析列表框一->topLevelItemCount(), 1);
    EXPECT_EQ(row_texts(w->账龄分析列表框一, 0).last(), "800.00");
    // Typed, not picked: the credit side stays, so the receivable's debts are repayments here.
    analyse("应收账款\\乙公司");
    EXPECT_TRUE(w->单选框2->isChecked());
    EXPECT_EQ(w->账龄分析列表框一->topLevelItemCount(), 0);
}

TEST_F(AgingWindowTest, StatementTabAndVouchersFromTheirOwnYear) {
    open();
    analyse("应收账款");
    auto* debts = w->账龄分析列表框一;
    w->选择夹1->setCurrentIndex(2);
    EXPECT_EQ(w->对账单列表框->topLevelItemCount(), 0) << "no row selected: nothing built";
    w->选择夹1->setCurrentIndex(0);

    debts->setCurrentItem(debts->topLevelItem(1));  // 甲公司's debt of 2014
    w->选择夹1->setCurrentIndex(2);
    EXPECT_EQ(g_statement_account, kFirst);
    ASSERT_EQ(w->对账单列表框->topLevelItemCount(), 3) << "never settled: every row from the first year's opening";
    EXPECT_EQ(row_texts(w->对账单列表框, 0),
              (QStringList{"2014年1月1日", "", "年初余额", "甲公司", "1,000.00", "0.00", "借", "1,000.00"}));
    // The third row's balance is 1,000 + 500 − 300 = 1,200, still on the debit side.
    EXPECT_EQ(row_texts(w->对账单列表框, 2),
              (QStringList{"2014年7月1日", "4", "收款", "甲公司", "0.00", "300.00", "借", "1,200.00"}));

    // A double click on the earlier year's debt asks for it from its own year.
    debts->setCurrentItem(debts->topLevelItem(1));
    w->aging_list_double_clicked();
    // The request carries the 2014 date and number 3; the request field and the other-year flag
    // are both 1.
    EXPECT_EQ(requests_, QStringList{"2014-06-01|3|1|1|0|0"});
    // The opening row opens nothing, but the flag is set.
    g_open_voucher_other_year = 0;
    debts->setCurrentItem(debts->topLevelItem(0));
    w->aging_list_double_clicked();
    EXPECT_EQ(requests_.size(), 1);
    EXPECT_EQ(g_open_voucher_other_year, 1);
    // The statement's rows open the same way.
    w->对账单列表框->setCurrentItem(w->对账单列表框->topLevelItem(2));
    w->statement_list_double_clicked();
    EXPECT_EQ(requests_.last(), "2014-07-01|4|1|1|0|0");

    // Closing the window puts the other-year flag back to 0.
    w->按钮3->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(g_open_voucher_other_year, 0);
}

TEST_F(AgingWindowTest, ExportWritesTheCurrentListWithAmountsAsNumbers) {
    open();
    analyse("应收账款");
    platform::ui::Script ui;
    // Exporting from tab 1 writes the summary list; the file is then unpacked as a zip to read its
    // shared strings and first sheet.
    w->选择夹1->setCurrentIndex(1);
    w->按钮4->click();
    ASSERT_EQ(ui.documents().size(), 1u);
    const QString file = ui.documents()[0].toLocalFile();
    const QString scratch = run_dir_.path() + "xlsx";
    std::string error;
    ASSERT_TRUE(platform::zip::extract_to_folder(file.toStdString(), scratch.toStdString(), &error)) << error;
    QFile strings(scratch + "/xl/sharedStrings.xml");
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(strings.readAll());
    for (const char* text : {"客  户  名  称", "一年以上", "甲公司"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(text))) << text;
    QFile sheet(scratch + "/xl/worksheets/sheet1.xml");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString cells = QString::fromUtf8(sheet.readAll());
    for (const char* amount : {"1200", "499.99"})  // "1,200.00" and "499.99": numbers a sheet adds up
        EXPECT_TRUE(cells.contains(QStringLiteral("<v>%1</v>").arg(amount))) << amount;
    // Amounts are written as numeric cell values, so the formatted text never reaches the string
    // table.
    EXPECT_FALSE(xml.contains(QStringLiteral("1,200.00")));
    EXPECT_FALSE(xml.contains(QStringLiteral("赊销"))) << "only the current tab's list";
    QFile::remove(file);

    // With external programs made to fail, the export reports through a message box instead.
    ui.fail_external_programs();
    w->按钮4->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui.documents().back().toLocalFile())))
        << ui.boxes().back().text.toStdString();
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    QFile::remove(ui.documents().back().toLocalFile());
}

TEST_F(AgingWindowTest, AnUnreadableYearIsNamedAndTheListsStay) {
    open();
    analyse("应收账款");
    ASSERT_EQ(w->账龄分析列表框一->topLevelItemCount(), 3);
    const QString broken = shell::year_database_path(QStringLiteral("往来(2014)"));
    QFile f(broken);
    // Overwriting the 2014 year file with text makes that year unreadable for the next analysis,
    // which needs 2014 for 甲公司.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("broken");
    f.close();
    platform::ui::Script ui;
    analyse("应收账款\\甲公司");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.contains(broken));
    // The failed analysis leaves the previous three rows in place, and 图片框3 is not left visible.
    EXPECT_EQ(w->账龄分析列表框一->topLevelItemCount(), 3);
    EXPECT_FALSE(w->图片框3->isVisibleTo(w));
}

// A typed account with a control character is refused with the names
// check's message before any statement; the lists stay.
TEST_F(AgingWindowTest, ATypedAccountWithANulIsRefused) {
    open();
    analyse("应收账款");
    ASSERT_EQ(w->账龄分析列表框一->topLevelItemCount(), 3);
    // The SQL error text is cleared first, so an empty text afterwards shows that no statement
    // ran.
    platform::db::clear_sql_error_text();
    platform::ui::Script ui;
    analyse(QStringLiteral("应收账款") + QChar(0) + QStringLiteral("x"));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, platform::text::kControlCharactersRefusal);
    EXPECT_TRUE(platform::db::last_sql_error_text().isEmpty()) << platform::db::last_sql_error_text().toStdString();
    EXPECT_EQ(w->账龄分析列表框一->topLevelItemCount(), 3);
}

}  // namespace

// Every text whole in the program's fonts: the threshold box in the blanks of
// "大于          万元彩色显示", the double-click hint beside the export
// button, the lists' cells after an analysis, on each tab.
TEST_F(AgingWindowTest, TextsAreWhole) {
    open();
    analyse(QStringLiteral("应收账款"));
    // The loop visits the two analysis tabs, 0 and 1.
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(tab);
        w->选择夹1->setCurrentIndex(tab);
        EXPECT_TRUE(testsupport::texts_whole(*w));
    }
}
