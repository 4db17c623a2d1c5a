// 凭证窗口 through its controls: opening modes, pages, saving, new, next and
// previous voucher, the day dialog and the timers.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QStyle>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <sqlite3.h>

#include "../voucher_fixture.h"
#include "platform/ui/script.h"
#include "support/hover_help_check.h"
#include "shell/windows/date_box.h"
#include "shell/account_sets.h"
#include "shell/carried_forward.h"
#include "shell/settings.h"
#include "shell/flow_buttons.h"
#include "shell/windows/main_window.h"
#include "shell/windows/params_window.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/voucher_day_dialog.h"
#include "vouchers/windows/voucher_window.h"
#include "vouchers/windows/window_openers.h"
#include "support/planted_triggers.h"

using namespace vouchers;
using testsupport::StoredLine;

namespace {

OleDate day(int y, int m, int d) {
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

class VoucherWindowTest : public testsupport::VoucherBooksTest {
protected:
    void TearDown() override {
        if (w) delete w.data();
    }
    凭证窗口& open() {
        w = new 凭证窗口(nullptr);
        return *w;
    }
    凭证窗口& open_audit() {
        g_voucher_new_entry_mode = 0;
        g_voucher_unaudited_only = 1;
        return open();
    }
    凭证窗口& open_request(OleDate date, const QString& number) {
        g_voucher_new_entry_mode = 0;
        g_open_voucher_request = 1;
        g_open_voucher_date = date;
        g_open_voucher_number = number;
        return open();
    }
    // The enabled buttons among the window's command buttons.
    QStringList enabled() const {
        QStringList out;
        for (const char* name : {"新建凭证", "添加页", "翻到上张", "翻到下张", "上一页", "下一页", "按钮1", "按钮3",
                                 "删除页按钮", "保存", "删除凭证", "打印预览", "打印当前", "审核或撤销", "审撤全部"})
            if (w->findChild<QPushButton*>(name)->isEnabled()) out << name;
        return out;
    }
    QString page_label() const { return w->标签4->text() + "/" + w->标签6->text(); }
    // The day dialog answered with `day` and 确定 (or 取消).
    void answer_day(const QString& text, bool ok = true) {
        ui.dialog([text, ok](QDialog& d) {
            QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), text);
            d.findChild<QPushButton*>(ok ? "确定" : "取消")->click();
        });
    }
    void type_line(int n, const QString& account, const QString& debit, const QString& credit) {
        w->摘要[n - 1]->setText("摘要");
        w->科目[n - 1]->setText(account);
        w->借方金额[n - 1]->setText(debit);
        w->贷方金额[n - 1]->setText(credit);
    }

    platform::ui::Script ui;
    QPointer<凭证窗口> w;
};

}  // namespace

TEST_F(VoucherWindowTest, NewEntryModeShowsNoVoucher) {
    store_voucher("2015-03-02", 1);
    g_voucher_new_entry_mode = 1;
    open();
    EXPECT_EQ(w->objectName(), "凭证窗口");
    EXPECT_EQ(w->windowTitle(), "凭证窗口");
    EXPECT_EQ(w->width(), 710);
    EXPECT_EQ(enabled(), QStringList{"新建凭证"});
    EXPECT_EQ(w->摘要[0]->text(), "");
    EXPECT_TRUE(w->时钟1->isActive());
    EXPECT_EQ(w->时钟1->interval(), 300);
    EXPECT_TRUE(w->时钟2->isActive());
    EXPECT_EQ(w->帮助编辑框->x(), 710);
    EXPECT_EQ(w->单位标签->text(), "单位：测试公司");
    EXPECT_EQ(w->单位标签->whole_text(), "单位：测试公司");
    EXPECT_EQ(w->科目[2]->geometry(), QRect(173, 157, 239, 35));
}

// A company name of the longest length the set windows allow ends before the
// title "记 账 凭 证" on the screen, shortened with "…", whole in its tooltip
// and in what the export writes.
TEST_F(VoucherWindowTest, ALongCompanyNameStopsBeforeTheTitle) {
    g_company_name = QString(shell::kMaxCompanyNameLength, QChar(u'启'));
    g_voucher_new_entry_mode = 1;
    open();
    const QLabel* title = w->findChild<QLabel*>("标签1");
    ASSERT_TRUE(title);
    EXPECT_LE(w->单位标签->geometry().right(), title->geometry().left());
    EXPECT_EQ(w->单位标签->whole_text(), "单位：" + g_company_name);
    EXPECT_TRUE(w->单位标签->text().contains(u'…')) << w->单位标签->text().toStdString();
    EXPECT_LE(w->单位标签->fontMetrics().horizontalAdvance(w->单位标签->text()), w->单位标签->contentsRect().width());
    EXPECT_EQ(w->单位标签->toolTip(), "单位：" + g_company_name);
}

// After the year end December still passes the month test, but the closed
// year takes no voucher: each command that writes refuses before anything
// else, and the books stay as they were.
TEST_F(VoucherWindowTest, ACarriedForwardDecemberTakesNoVoucher) {
    log_in(2015, 12);
    store_voucher("2015-12-31", 1);
    exec("insert into 总账库(凭证日期,摘要,科目) values('2015-12-31','结转下年','库存现金')");
    const QStringList before = stored("*");
    open_audit();
    ASSERT_EQ(w->月编号编辑框->text(), "1");
    type_line(1, "库存现金", "200", "");
    type_line(2, "银行存款", "", "200");
    for (QPushButton* b : {w->保存, w->审核或撤销, w->审撤全部, w->删除凭证, w->删除页按钮, w->添加页, w->新建凭证}) {
        g_last_message.clear();
        emit b->clicked();  // disabled or not, as a command reaches it
        EXPECT_EQ(g_last_message, shell::kYearCarriedForwardMessage) << b->objectName().toStdString();
    }
    emit w->按日期排序本月凭证->clicked();
    EXPECT_EQ(g_last_message, shell::kYearCarriedForwardMessage);
    EXPECT_EQ(ui.dialogs().count("凭证日期窗口"), 0) << "no day for a new voucher";
    EXPECT_TRUE(ui.asked().empty());
    EXPECT_EQ(stored("*"), before);
}

TEST_F(VoucherWindowTest, AuditOpeningsThatFindNothing) {
    struct Case {
        const char* name;
        std::function<void()> books;
    };
    const std::vector<Case> cases = {
        {"empty month", [] {}},
        {"all audited", [this] { store_voucher("2015-03-02", 1, 100, "李四"); }},
        {"another month only", [this] { store_voucher("2015-04-02", 1); }},
    };
    for (const auto& c : cases) {
        exec("delete from 凭证库");
        c.books();
        open_audit();
        // The line buttons and printing are left as they were.
        EXPECT_EQ(enabled(), (QStringList{"新建凭证", "按钮1", "按钮3", "打印预览", "打印当前"})) << c.name;
        EXPECT_EQ(w->科目[0]->text(), "") << c.name;
        delete w.data();
        EXPECT_EQ(g_voucher_unaudited_only, 0) << "destroying the window clears it";
    }
}

TEST_F(VoucherWindowTest, OpensTheMonthsFirstVoucherAtItsFirstPage) {
    store_voucher("2015-03-09", 1);
    store_page("2015-03-02", 5, 1, 1, {{"库存现金", 1500, 0}, {"银行存款", 0, 1500}});
    store_page("2015-03-02", 3, 2, 2, {{"银行存款", 0, 12.5}});
    store_page("2015-03-02", 3, 1, 2, {{"库存现金", 12.5, 0}});
    g_voucher_new_entry_mode = 0;
    open();
    EXPECT_EQ(w->月编号编辑框->text(), "3");
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月2日");
    EXPECT_EQ(page_label(), "1/2");
    EXPECT_EQ(w->借方金额[0]->text(), "12.5");
    EXPECT_EQ(w->贷方金额[0]->text(), "");
    EXPECT_EQ(w->数量[0]->text(), "");
    EXPECT_EQ(w->打印日期编辑框->text(), "");
    EXPECT_EQ(w->借方金额合计编辑框->text(), "");
    EXPECT_FALSE(w->上一页->isEnabled());
    EXPECT_TRUE(w->下一页->isEnabled());
    EXPECT_TRUE(w->删除页按钮->isEnabled());
    EXPECT_EQ(g_voucher_number, 3);
    EXPECT_EQ(g_voucher_date, day(2015, 3, 2));
}

TEST_F(VoucherWindowTest, RequestedVouchers) {
    for (int p = 1; p <= 3; ++p) store_page("2015-03-05", 4, p, 3, {{"库存现金", 10, 0}});
    exec("update 凭证库 set 借方合计=30, 贷方合计=30 where 页号=3");
    store_page("2015-03-06", 5, 1, 1, {{"库存商品", 0, 8}, {"主营业务成本", 8, 0}}, "-", "-", 2);
    exec("update 凭证库 set 摘要1='自动出库凭证:出库单2' where 月编号=5");

    open_request(day(2015, 3, 5), "4");
    EXPECT_EQ(page_label(), "1/3");
    EXPECT_FALSE(w->上一页->isEnabled());
    EXPECT_TRUE(w->下一页->isEnabled());
    EXPECT_EQ(w->借方金额合计编辑框->text(), "");
    EXPECT_EQ(g_open_voucher_request, 0);
    delete w.data();

    open_request(day(2015, 3, 6), "5");
    EXPECT_FALSE(w->保存->isEnabled()) << "a stock-out voucher";
    EXPECT_TRUE(w->删除凭证->isEnabled());
    EXPECT_FALSE(w->删除页按钮->isEnabled()) << "its only page";
    delete w.data();

    for (const char* missing : {"9", "4 or 1=1", ""}) {
        open_request(day(2015, 3, 5), missing);
        EXPECT_EQ(w->科目[0]->text(), "") << missing;
        EXPECT_EQ(g_open_voucher_request, 0);
        EXPECT_FALSE(w->保存->isEnabled());
        delete w.data();
    }
    // The month's vouchers again from the menu.
    open_audit();
    EXPECT_EQ(w->月编号编辑框->text(), "4");
}

// A request of another year reads that year read-only: changing controls
// disabled, paging within that year, no file written.
TEST_F(VoucherWindowTest, OtherYearIsReadOnly) {
    const QString earlier = QStringLiteral("测试公司(2014)");
    ASSERT_TRUE(run_dir_.make_year_folder(earlier));
    platform::db::Connection old;
    ASSERT_TRUE(shell::connect_data_set(old, earlier));
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(old.execute("insert into 凭证库(月编号,日期,页号,总页号,科目1,借方金额1,审核,登账) values(?,?,1,1,?,5,'-','-')",
                                {n, "2014-06-0" + QString::number(n), QString("旧科目%1").arg(n)}));
    old.close();
    const QString file = shell::year_database_path(earlier);
    const QDateTime modified = QFileInfo(file).lastModified();
    g_set_base_name = "测试公司";
    g_open_voucher_other_year = 1;
    open_request(day(2014, 6, 1), "1");
    EXPECT_EQ(w->科目[0]->text(), "旧科目1");
    EXPECT_EQ(enabled(), (QStringList{"翻到上张", "翻到下张", "打印预览", "打印当前"}));
    w->翻到下张->click();
    EXPECT_EQ(w->科目[0]->text(), "旧科目2");
    EXPECT_FALSE(w->保存->isEnabled());
    EXPECT_FALSE(w->删除凭证->isEnabled());
    w->save_clicked();
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_TRUE(stored().isEmpty()) << "nothing reached this year";
}

TEST_F(VoucherWindowTest, ExportFolderAndOptions) {
    const std::vector<std::pair<QString, QString>> cases = {{"/data/导出", "/data/导出/"}, {"/data/导出/", "/data/导出/"}};
    for (const auto& [setting, folder] : cases) {
        ASSERT_TRUE(shell::write_setting("凭证", "默认导出位置", setting));
        ASSERT_TRUE(shell::write_setting("凭证", "删除一张凭证后自动重新编号", "假"));
        open();
        EXPECT_EQ(g_voucher_export_folder, folder);
        EXPECT_EQ(g_delete_voucher_renumbers, 0);
        EXPECT_EQ(g_delete_voucher_removes_note, 1) << "a missing key counts as 真";
        EXPECT_TRUE(w->数字全选选择框->isChecked());
        delete w.data();
    }
    ASSERT_TRUE(shell::delete_setting("凭证", "默认导出位置"));
    open();
    QString home = shell::default_voucher_export_folder();
    if (!home.endsWith('/')) home += '/';
    EXPECT_EQ(g_voucher_export_folder, home);
}

TEST_F(VoucherWindowTest, StampsAndMarks) {
    store_page("2015-03-02", 1, 1, 1, {{"库存现金", 1, 0}, {"银行存款", 0, 1}}, "李四", "-");
    store_page("2015-03-03", 2, 1, 1, {{"库存现金", 1, 0}, {"银行存款", 0, 1}}, "李四", "王五");
    store_page("2015-03-04", 3, 1, 1, {{"库存现金", 1, 0}, {"银行存款", 0, 1}});
    open_audit();  // none unaudited but 3
    EXPECT_EQ(w->月编号编辑框->text(), "3");
    EXPECT_FALSE(w->图片框sh->isVisibleTo(w));
    EXPECT_FALSE(w->图片框dz->isVisibleTo(w));
    w->voucher_previous_voucher_clicked();
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    EXPECT_FALSE(w->图片框sh->isVisibleTo(w));
    EXPECT_TRUE(w->图片框dz->isVisibleTo(w));
    EXPECT_FALSE(w->保存->isEnabled());
    w->voucher_previous_voucher_clicked();
    EXPECT_TRUE(w->图片框sh->isVisibleTo(w));
    EXPECT_FALSE(w->图片框dz->isVisibleTo(w));
    EXPECT_EQ(enabled(), (QStringList{"新建凭证", "翻到上张", "翻到下张", "打印预览", "打印当前", "审核或撤销", "审撤全部"}));
    w->voucher_previous_voucher_clicked();
    EXPECT_EQ(g_last_message, kNoPreviousMessage);
    EXPECT_EQ(w->月编号编辑框->text(), "1");
    EXPECT_FALSE(w->翻到上张->isEnabled());
    EXPECT_TRUE(w->翻到下张->isEnabled());
    EXPECT_EQ(ui.dialogs().count("信息"), 1);
}

TEST_F(VoucherWindowTest, PagingWritesBackAndDeletingPages) {
    for (int p = 1; p <= 3; ++p) store_page("2015-03-05", 1, p, 3, {{QString("科目%1").arg(p), 0, 0}});
    open_audit();
    EXPECT_EQ(page_label(), "1/3");
    w->摘要[0]->setText("改过的第一页");
    w->下一页->click();
    EXPECT_EQ(page_label(), "2/3");
    EXPECT_TRUE(w->上一页->isEnabled());
    EXPECT_TRUE(w->下一页->isEnabled());
    w->下一页->click();
    EXPECT_EQ(page_label(), "3/3");
    EXPECT_TRUE(w->上一页->isEnabled());
    EXPECT_FALSE(w->下一页->isEnabled());
    w->上一页->click();
    w->上一页->click();
    EXPECT_EQ(w->摘要[0]->text(), "改过的第一页");

    // Deleting page 2 of 3: pages 1 and 2 left, page 1 shown.
    w->下一页->click();
    w->删除页按钮->click();
    EXPECT_EQ(page_label(), "1/2");
    EXPECT_FALSE(w->上一页->isEnabled());
    EXPECT_TRUE(w->下一页->isEnabled());
    w->下一页->click();
    EXPECT_EQ(w->科目[0]->text(), "科目3");
    w->删除页按钮->click();
    w->删除页按钮->click();  // the only page
    EXPECT_EQ(g_last_message, kOnePageMessage);
    EXPECT_EQ(page_label(), "1/1");
    EXPECT_EQ(stored("页号").size(), 3) << "nothing stored before a save";

    // A voucher of a closed month.
    log_in(2015, 4);
    w->删除页按钮->click();
    EXPECT_EQ(g_last_message, "当前会计期间[2015年4月],凭证修改只能操作当前会计期间的凭证！");
}

TEST_F(VoucherWindowTest, NewVoucherNumbersAndSaves) {
    for (int n : {1, 2, 5}) store_voucher("2015-03-02", n);
    g_voucher_new_entry_mode = 1;
    open();
    answer_day("15");
    w->新建凭证->click();
    EXPECT_EQ(w->月编号编辑框->text(), "6");
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月15日");
    EXPECT_EQ(page_label(), "1/1");
    EXPECT_EQ(w->编制编辑框->text(), "张三");
    EXPECT_EQ(w->审核编辑框->text(), "-");
    EXPECT_FALSE(w->时钟1->isActive());
    EXPECT_EQ(enabled(), (QStringList{"添加页", "按钮1", "按钮3", "删除页按钮", "保存"}));
    type_line(1, "库存现金", "100", "");
    type_line(2, "银行存款", "", "100");
    w->保存->click();
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_TRUE(w->时钟1->isActive());
    EXPECT_EQ(stored("月编号,日期,科目1,借方合计"), (QStringList{"1|2015-03-02|库存现金|0", "2|2015-03-02|库存现金|0",
                                                        "5|2015-03-02|库存现金|0", "6|2015-03-15|库存现金|100"}));
    // Saving again replaces it: still one voucher 6.
    w->摘要[0]->setText("再存");
    w->保存->click();
    EXPECT_EQ(stored("月编号,摘要1").last(), "6|再存");
    EXPECT_EQ(stored().size(), 4);
    EXPECT_TRUE(w->翻到上张->isEnabled());
    w->voucher_previous_voucher_clicked();
    EXPECT_EQ(w->月编号编辑框->text(), "5");
}

TEST_F(VoucherWindowTest, NewVoucherInAnEmptyMonthAndCancelled) {
    g_voucher_new_entry_mode = 1;
    open();
    answer_day("3");
    w->新建凭证->click();
    EXPECT_EQ(w->月编号编辑框->text(), "1");
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月3日");

    // Another voucher shown, then a new one cancelled in the day dialog.
    store_voucher("2015-03-04", 1);
    store_voucher("2015-03-05", 2);
    delete w.data();
    open_audit();
    w->翻到下张->click();
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    answer_day("9", false);
    w->新建凭证->click();
    EXPECT_EQ(w->月编号编辑框->text(), "3");
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月5日");
    EXPECT_EQ(w->科目[0]->text(), "");
    EXPECT_FALSE(w->保存->isEnabled());
    EXPECT_TRUE(w->翻到上张->isEnabled());
    EXPECT_TRUE(w->新建凭证->isEnabled());
    EXPECT_EQ(g_day_dialog_cancelled, 1);
    w->翻到上张->click();
    EXPECT_EQ(w->月编号编辑框->text(), "1");
}

TEST_F(VoucherWindowTest, SaveRefusals) {
    store_voucher("2015-03-04", 1);
    store_voucher("2015-02-04", 7);
    open_audit();
    // An amount without account on page 1, saved from page 2.
    w->借方金额[2]->setText("10");
    w->科目[6]->setText("管理费用");
    w->借方金额[6]->setText("5");
    w->添加页->click();
    EXPECT_EQ(page_label(), "2/2");
    type_line(1, "银行存款", "", "15");
    const QStringList before = stored();
    w->保存->click();
    EXPECT_EQ(g_last_message, kIncompleteMessage);
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(w->图片框sh->isVisibleTo(w));
    // Mended on page 1: saved.
    w->上一页->click();
    w->科目[2]->setText("应收账款");
    w->下一页->click();
    w->保存->click();
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_EQ(stored("月编号,页号,总页号,借方合计").mid(0, 2), (QStringList{"1|1|2|0", "1|2|2|115"}));

    // Changed by another window meanwhile.
    exec("update 凭证库 set 摘要1='别人改的' where 日期='2015-03-04' and 页号=1");
    w->保存->click();
    EXPECT_EQ(g_last_message, kChangedElsewhereMessage);
    EXPECT_EQ(stored("摘要1").first(), "别人改的");

    // A voucher of another month: the period message.
    delete w.data();
    open_request(day(2015, 2, 4), "7");
    w->保存->click();
    EXPECT_EQ(g_last_message, "当前会计期间[2015年3月],凭证保存只能操作当前会计期间的凭证！");
}

// A typed account the chart does not hold as a leaf stops the save, the
// line and the text named; the picker stays the way to fill the cell.
TEST_F(VoucherWindowTest, SaveRefusesATypedAccountOutsideTheChart) {
    store_voucher("2015-03-04", 1);
    open_audit();
    const QStringList before = stored();
    for (const char* typed : {"无此科目", "应交税费"}) {
        w->科目[1]->setText(QString::fromUtf8(typed));
        w->保存->click();
        EXPECT_EQ(g_last_message, QStringLiteral("第1页第2行的科目“%1”不是会计科目中的末级科目，当前凭证不能被保存！"
                                                 "请单击科目栏选择科目。")
                                      .arg(QString::fromUtf8(typed)));
        EXPECT_EQ(stored(), before);
    }
    w->科目[1]->setText("应收账款");
    w->保存->click();
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_EQ(stored("科目2"), QStringList{"应收账款"});
}

// The shown page cannot be written into the page buffer: each command that
// writes it back first stops with the failure shown, the cells as typed,
// the page and the stored voucher as they were.
TEST_F(VoucherWindowTest, AFailedWriteBackStopsTheCommand) {
    for (const char* button : {"保存", "添加页", "下一页", "上一页"}) {
        SCOPED_TRACE(button);
        exec("delete from 凭证库");
        store_page("2015-03-05", 1, 1, 2, {{"库存现金", 10, 0}});
        store_page("2015-03-05", 1, 2, 2, {{"银行存款", 0, 10}});
        open_audit();
        if (QString(button) == "上一页") w->下一页->click();
        type_line(7, "管理费用", "5", "");  // line 7 complete: a page may be added
        w->摘要[0]->setText("改过的");
        const QString page = page_label();
        const QStringList before = stored("月编号,页号,摘要1,科目7");
        testsupport::allow_triggers(w->pages().handle());
        ASSERT_EQ(sqlite3_exec(w->pages().handle(),
                               "create temp trigger refuse before insert on 凭证临时 "
                               "begin select raise(abort, 'disk I/O error'); end",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        w->findChild<QPushButton*>(button)->click();
        EXPECT_EQ(g_last_message, kWriteBackFailedMessage);
        EXPECT_EQ(w->摘要[0]->text(), "改过的");
        EXPECT_EQ(w->科目[6]->text(), "管理费用");
        EXPECT_EQ(page_label(), page);
        EXPECT_EQ(stored("月编号,页号,摘要1,科目7"), before);
        ASSERT_EQ(sqlite3_exec(w->pages().handle(), "drop trigger refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        delete w.data();
    }
}

// The voucher is stored, but the page buffer cannot be filled again from
// it: the window says so instead of plain success, and holds the voucher as
// stored, so the next save replaces it.
TEST_F(VoucherWindowTest, ASaveWhoseReloadFailsIsToldApart) {
    g_voucher_new_entry_mode = 1;
    open();
    answer_day("15");
    w->新建凭证->click();
    type_line(1, "库存现金", "100", "");
    type_line(2, "银行存款", "", "100");
    // The buffer takes the typed page; once a voucher is stored, no row of it comes in.
    testsupport::allow_triggers(w->pages().handle());
    ASSERT_EQ(sqlite3_exec(w->pages().handle(),
                           "create temp trigger refuse before insert on 凭证临时 when exists(select 1 from 凭证库) "
                           "begin select raise(abort, 'disk I/O error'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    w->保存->click();
    EXPECT_EQ(g_last_message, kNotReloadedMessage);
    EXPECT_EQ(stored("月编号,日期,科目1,借方金额1,科目2,贷方金额2,借方合计"),
              QStringList{"1|2015-03-15|库存现金|100|银行存款|100|100"});
    EXPECT_EQ(w->月编号编辑框->text(), "1");

    ASSERT_EQ(sqlite3_exec(w->pages().handle(), "drop trigger refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    w->摘要[0]->setText("再存");
    w->保存->click();
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_EQ(stored("月编号,摘要1"), QStringList{"1|再存"});
}

// The help box comes over the lines while the mouse is on 帮助 and goes
// beyond the right edge again once the mouse moves over the window's free
// surface.
TEST_F(VoucherWindowTest, HelpBoxShowsOverTheLinesAndGoesAgain) {
    g_voucher_new_entry_mode = 1;
    open();
    testsupport::expect_hover_help(*w, w->帮助, w->帮助编辑框, w->科目[0], [this] { return w->帮助编辑框->x() == 4; });
    testsupport::send_move(w, testsupport::free_point(*w));
    EXPECT_EQ(w->帮助编辑框->x(), 710);
}

TEST_F(VoucherWindowTest, AddPage) {
    for (int p = 1; p <= 3; ++p) store_page("2015-03-05", 1, p, 3, {{QString("科目%1").arg(p), 0, 0}});
    open_audit();
    w->下一页->click();
    w->科目[6]->setText("管理费用");
    w->添加页->click();
    EXPECT_EQ(g_last_message, kLineSevenIncompleteMessage);
    EXPECT_EQ(page_label(), "2/3");
    w->借方金额[6]->setText("7");
    w->添加页->click();
    EXPECT_EQ(page_label(), "3/4");
    EXPECT_EQ(w->科目[6]->text(), "");
    EXPECT_TRUE(w->上一页->isEnabled());
    EXPECT_TRUE(w->下一页->isEnabled());
    w->下一页->click();
    EXPECT_EQ(page_label(), "4/4");
    EXPECT_EQ(w->科目[0]->text(), "科目3");
    w->上一页->click();
    w->上一页->click();
    EXPECT_EQ(w->科目[6]->text(), "管理费用");
}

TEST_F(VoucherWindowTest, NextAndPreviousVoucher) {
    store_voucher("2015-03-02", 1);
    store_page("2015-03-03", 2, 2, 2, {{"银行存款", 0, 5}});
    store_page("2015-03-03", 2, 1, 2, {{"库存现金", 5, 0}});
    store_voucher("2015-03-09", 4);  // 3 is missing
    open_audit();
    w->摘要[0]->setText("没保存的");
    w->翻到下张->click();
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    EXPECT_EQ(page_label(), "1/2");
    EXPECT_FALSE(w->上一页->isEnabled());
    EXPECT_TRUE(w->下一页->isEnabled());
    w->下一页->click();
    w->翻到下张->click();
    EXPECT_EQ(g_last_message, kNoNextMessage);
    EXPECT_FALSE(w->翻到下张->isEnabled());
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    w->翻到上张->click();
    EXPECT_EQ(w->月编号编辑框->text(), "1");
    EXPECT_EQ(w->摘要[0]->text(), "摘要") << "unsaved typing is dropped";
    EXPECT_EQ(page_label(), "1/1");
    EXPECT_EQ(stored("摘要1").first(), "摘要");
}

// The day dialog's box takes a day of the voucher's month (a new voucher's:
// the open month's), or a whole date in it; anything else is refused in a
// box in front, the day kept and the dialog open for another try. It used to
// turn 35 into 30, 0 into 1 and "12.7" into 12.
TEST_F(VoucherWindowTest, DayDialog) {
    struct Case {
        const char* period;  // yyyy-mm
        int new_entry;
        const char* voucher_date;
        const char* opens_with;
        const char* typed;
        int day;  // 0: refused
    };
    const Case cases[] = {
        {"2015-04", 1, "", "30", "15", 15},
        {"2015-04", 1, "", "30", "35", 0},
        {"2015-04", 1, "", "30", "31", 0},
        {"2016-02", 1, "", "29", "0", 0},
        {"2016-02", 1, "", "29", "2016-2-9", 9},
        {"2015-12", 0, "2015年12月5日", "5", "2015-12-24", 24},
        {"2015-12", 0, "2015年12月5日", "5", "20151224", 24},
        {"2015-12", 0, "2015年12月5日", "5", "2015-11-24", 0},
        {"2015-12", 0, "2015年12月5日", "5", "-3", 0},
        {"2015-04", 0, "2015年4月5日", "5", "12.7", 0},
        {"2015-04", 0, "2015年4月5日", "5", "ab", 5},  // letters are no part of a date
        {"2015-03", 0, "2015年2月5日", "5", "30", 0},  // the voucher's month
        {"2015-03", 0, "2015年2月5日", "5", "28", 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList ym = QString(c.period).split('-');
        log_in(ym[0].toInt(), ym[1].toInt());
        g_voucher_new_entry_mode = c.new_entry;
        g_picked_day = -1;
        const size_t boxes = ui.boxes().size();
        凭证日期窗口 d(nullptr, QString::fromUtf8(c.voucher_date));
        EXPECT_EQ(d.日期输入框->text(), c.opens_with);
        QTest::keyClicks(d.日期输入框, c.typed);
        d.确定->click();
        if (c.day) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(g_picked_day, c.day);
            EXPECT_EQ(ui.boxes().size(), boxes);
        } else {
            EXPECT_EQ(d.result(), QDialog::Rejected) << "still open";
            EXPECT_EQ(g_picked_day, -1);
            EXPECT_EQ(d.日期输入框->text(), c.opens_with);
            ASSERT_EQ(ui.boxes().size(), boxes + 1);
            const QDate month = d.日期输入框->minimumDate();
            EXPECT_EQ(ui.boxes().back().text, shell::DateBox::refusal(QString::fromUtf8(c.typed), month));
            EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::information);
            // Another try is taken.
            QTest::keyClicks(d.日期输入框, "1");
            d.确定->click();
            EXPECT_EQ(g_picked_day, 1);
        }
    }
    凭证日期窗口 cancel(nullptr, "2015年4月5日");
    QTest::keyClicks(cancel.日期输入框, "15");
    cancel.取消->click();
    EXPECT_EQ(g_picked_day, 15);
    EXPECT_EQ(g_day_dialog_cancelled, 1);
}

TEST_F(VoucherWindowTest, TimerTicks) {
    store_page("2015-03-02", 1, 1, 2, {{"库存现金", 0, 0}});
    store_page("2015-03-02", 1, 2, 2, {{"库存现金", 1234.5, 0}, {"银行存款", 0, 1234.5}});
    store_page("2015-03-03", 2, 1, 1, {{"库存现金", 1, 0}, {"银行存款", 0, 1}}, "李四", "王五");
    open_audit();
    const std::vector<std::pair<QString, QString>> pads = {
        {"12", "12.00"}, {"12.5", "12.50"}, {"-3", "-3.00"}, {"1,000", "1,000.00"},
        {"12.345", "12.345"}, {"12.", "12."}, {"0.00", "0.00"}, {"", ""}, {"  ", "  "}};
    for (size_t i = 0; i < pads.size(); ++i) {
        QLineEdit* box = i < 7 ? w->借方金额[i] : w->贷方金额[i - 7];
        box->setText(pads[i].first);
    }
    w->clock1_tick();
    for (size_t i = 0; i < pads.size(); ++i) {
        QLineEdit* box = i < 7 ? w->借方金额[i] : w->贷方金额[i - 7];
        EXPECT_EQ(box->text(), pads[i].second) << pads[i].first.toStdString();
    }
    // Totals: page 1 of 2 empty; page 2 both pages.
    delete w.data();
    open_audit();
    w->clock2_tick();
    EXPECT_EQ(w->借方金额合计编辑框->text(), "");
    w->下一页->click();
    w->clock1_tick();
    EXPECT_EQ(w->借方金额[0]->text(), "1234.50");
    w->clock2_tick();
    EXPECT_EQ(w->借方金额合计编辑框->text(), "1234.50");
    w->借方金额[1]->setText("100");
    w->借方金额[2]->setText("50.5");
    w->clock2_tick();
    EXPECT_EQ(w->借方金额合计编辑框->text(), "1385.00");
    EXPECT_EQ(g_voucher_debit_total_text, "1385.00");
    EXPECT_EQ(w->贷方金额合计编辑框->text(), "1234.50");
    g_voucher_filling = 1;
    w->借方金额[1]->clear();
    w->clock2_tick();
    EXPECT_EQ(w->借方金额合计编辑框->text(), "1385.00") << "no total while a page is filled";
    g_voucher_filling = 0;

    // Quantity boxes.
    w->数量[1]->setText("5");
    w->科目[1]->setText("库存商品");
    w->借方金额[1]->clear();
    w->贷方金额[1]->setText("100.00");
    w->clock1_tick();
    EXPECT_TRUE(w->数量[1]->isVisibleTo(w));
    EXPECT_TRUE(w->贷方金额[1]->geometry().contains(w->数量[1]->geometry()));
    w->贷方金额[1]->clear();
    w->clock1_tick();
    EXPECT_TRUE(w->贷方金额[1]->geometry().contains(w->数量[1]->geometry())) << "keeps its last place";
    w->数量[1]->setText("0");
    w->clock1_tick();
    EXPECT_FALSE(w->数量[1]->isVisibleTo(w));

    // A posted voucher: 保存 disabled by the next tick.
    w->翻到下张->click();
    w->保存->setEnabled(true);
    w->clock1_tick();
    EXPECT_FALSE(w->保存->isEnabled());
}

// The main window's commands open the window by name; 关闭 destroys it and
// recomputes the workflow buttons.
TEST_F(VoucherWindowTest, OpenedByNameAndClosed) {
    store_voucher("2015-03-02", 1);
    vouchers::install_window_openers();
    shell::主窗口 main;
    log_in(2015, 3);
    g_voucher_unaudited_only = 1;
    g_voucher_new_entry_mode = 0;
    ASSERT_TRUE(shell::open_window("凭证窗口", &main, shell::Modality::modeless));
    w = main.findChild<凭证窗口*>("凭证窗口");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    bool found = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        found = found || (top->objectName() == "凭证窗口" && shell::kWindowsBlockingClose.contains(top->objectName()));
    EXPECT_TRUE(found);
    main.set_all_flow_buttons_enabled(false);
    w->按钮2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(g_voucher_unaudited_only, 0);
    // One unaudited page: audit enabled by the refresh (编制凭证 is left as it was outside December).
    EXPECT_EQ(main.flow_buttons(), (shell::FlowButtons{false, true, false, false, false}));
    shell::set_window_opener("凭证窗口", nullptr);
}

// A new voucher whose number another writer took while it was typed is
// stored under the next number, shown in 月编号编辑框; the date box changes the
// day of the voucher shown; the hidden opening stands out of sight.
TEST_F(VoucherWindowTest, NumberTakenMeanwhileDateBoxAndHiddenPlacement) {
    g_voucher_new_entry_mode = 1;
    g_voucher_window_hidden = 1;
    open();
    EXPECT_LT(w->x() + w->width(), 0);
    answer_day("10");
    w->新建凭证->click();
    ASSERT_EQ(w->月编号编辑框->text(), "1");
    type_line(1, "库存现金", "20", "");
    type_line(2, "银行存款", "", "20");
    store_voucher("2015-03-01", 1, 55);  // another window's voucher 1
    answer_day("12");
    QTest::mouseClick(w->日期编辑框, Qt::LeftButton);
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月12日");
    w->保存->click();
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    EXPECT_EQ(stored("月编号,日期,借方金额1"), (QStringList{"1|2015-03-01|55", "2|2015-03-12|20"}));
    // Adding a page refused outside the period.
    w->科目[6]->setText("管理费用");
    w->借方金额[6]->setText("1");
    log_in(2015, 4);
    w->添加页->click();
    EXPECT_EQ(g_last_message, "当前会计期间[2015年4月],凭证修改只能操作当前会计期间的凭证！");
    EXPECT_EQ(page_label(), "1/1");
}

namespace {

// WCAG contrast of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The quantity over a line's amount is read off the screen: its digits stand
// whole in the box, in a colour that reads on the box's ground, and the
// amount below stays whole beside it.
TEST_F(VoucherWindowTest, QuantityOverTheAmountReads) {
    store_page("2015-03-02", 1, 1, 1, {{"库存商品", 1234.5, 0}, {"银行存款", 0, 1234.5}});
    exec("update 凭证库 set 数量1=38");
    open_audit();
    w->show();
    w->clock1_tick();
    QLineEdit* q = w->数量[0];
    QLineEdit* amount = w->借方金额[0];
    ASSERT_TRUE(q->isVisible());
    ASSERT_EQ(q->text(), "38");
    const QImage shot = w->grab().toImage();
    if (qEnvironmentVariableIsSet("VARNEL_VOUCHER_SHOT")) shot.save(qEnvironmentVariable("VARNEL_VOUCHER_SHOT"));

    // The box's ground is its most common colour; the ink what stands out most.
    const QRect box = q->geometry();
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
    const QColor ground(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first);
    QColor ink = ground;
    int top = box.bottom() + 1, bottom = box.top() - 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c(shot.pixel(x, y));
            if (contrast(c, ground) > contrast(ink, ground)) ink = c;
            if (contrast(c, ground) > 2) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GE(contrast(ink, ground), 4.5) << "ink " << ink.name().toStdString() << " on " << ground.name().toStdString();
    const int digit_height = q->fontMetrics().tightBoundingRect("38").height();
    EXPECT_GE(bottom - top + 1, digit_height) << "the digits are cut: " << bottom - top + 1 << " of " << digit_height
                                              << " rows inked";
    EXPECT_GT(top, box.top()) << "the digits touch the box's top";
    EXPECT_LT(bottom, box.bottom()) << "the digits touch the box's bottom";
    // Inside the amount's cell, clear of its text.
    EXPECT_TRUE(amount->geometry().contains(box)) << "the box leaves its cell";
    const int amount_width = amount->fontMetrics().horizontalAdvance(amount->text());
    const QRect amount_text = QStyle::alignedRect(Qt::LeftToRight, amount->alignment(),
                                                  QSize(amount_width, amount->fontMetrics().height()),
                                                  amount->geometry().adjusted(4, 1, -4, -1));
    EXPECT_FALSE(box.intersects(amount_text)) << "the box covers the amount";
}
