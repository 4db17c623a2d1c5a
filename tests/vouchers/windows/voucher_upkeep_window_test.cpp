// 凭证窗口's deletion, audit and renumbering through its controls, and the
// main menu's renumbering command.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QDateEdit>
#include <QtTest/QTest>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <optional>

#include "../voucher_fixture.h"
#include "platform/grid/print_capture.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "shell/flow_buttons.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"
#include "support/refused_writes.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/voucher_upkeep.h"
#include "vouchers/windows/voucher_window.h"
#include "vouchers/windows/window_openers.h"

using namespace vouchers;
using platform::ui::Answer;

namespace {

OleDate day(int y, int m, int d) {
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

class VoucherUpkeepWindowTest : public testsupport::VoucherBooksTest {
protected:
    void TearDown() override {
        if (w) delete w.data();
    }
    // A voucher of `pages` pages whose last page carries the totals.
    void voucher(const QString& iso_day, int number, int pages = 1, double debit = 100, double credit = 100,
                 const QString& audit = QStringLiteral("-"), const QString& posted = QStringLiteral("-"), int note = 0) {
        for (int p = 1; p <= pages; ++p)
            store_page(iso_day, number, p, pages, {{QStringLiteral("库存现金"), 1, 0}, {QStringLiteral("银行存款"), 0, 1}},
                       audit, posted, note);
        exec(QStringLiteral("update 凭证库 set 借方合计=?, 贷方合计=? where 日期=? and 月编号=? and 页号=总页号"),
             {debit, credit, iso_day, number});
    }
    凭证窗口& open(int d, int number) {
        g_voucher_new_entry_mode = 0;
        g_open_voucher_request = 1;
        g_open_voucher_date = day(2015, 3, d);
        g_open_voucher_number = QString::number(number);
        w = new 凭证窗口(nullptr);
        return *w;
    }
    QStringList enabled() const {
        QStringList out;
        for (const char* name : {"新建凭证", "添加页", "翻到上张", "翻到下张", "上一页", "下一页", "按钮1", "按钮3",
                                 "删除页按钮", "保存", "删除凭证", "打印预览", "打印当前", "审核或撤销", "审撤全部"})
            if (w->findChild<QPushButton*>(name)->isEnabled()) out << name;
        return out;
    }
    int count(const QString& sql) {
        platform::db::Recordset rs(books);
        int n = -1;
        EXPECT_TRUE(rs.open(sql));
        rs.read_int(rs.field_name(0), n);
        return n;
    }
    QStringList numbers() { return stored(QStringLiteral("月编号,日期")); }
    void close_window() {
        delete w.data();
    }

    platform::ui::Script ui;
    QPointer<凭证窗口> w;
};

}  // namespace

// Number 3 of five deleted: the later numbers close up or stay; the window
// shows voucher 2.
TEST_F(VoucherUpkeepWindowTest, DeletingAVoucher) {
    struct Case {
        int renumbers;
        QStringList after;
    };
    for (const Case& k : {Case{1, {"1|2015-03-01", "2|2015-03-02", "3|2015-03-04", "4|2015-03-05"}},
                          Case{0, {"1|2015-03-01", "2|2015-03-02", "4|2015-03-04", "5|2015-03-05"}}}) {
        exec("delete from 凭证库");
        for (int n = 1; n <= 5; ++n) voucher(QStringLiteral("2015-03-0%1").arg(n), n);
        open(3, 3);
        g_delete_voucher_renumbers = k.renumbers;
        ui.answer(Answer::yes);
        w->删除凭证->click();
        EXPECT_EQ(numbers(), k.after) << k.renumbers;
        ASSERT_GE(ui.boxes().size(), 2u);
        EXPECT_EQ(ui.boxes()[ui.boxes().size() - 2].text, "删除凭证需谨慎，是否要删除当前凭证？");
        EXPECT_EQ(ui.boxes().back().text, "已删除！");
        EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::none);
        EXPECT_EQ(w->月编号编辑框->text(), "2");
        EXPECT_EQ(w->日期编辑框->text(), "2015年3月2日");
        close_window();
    }
}

// The only voucher: afterwards no voucher is shown and nothing can reach
// the stored books but 新建凭证 and 翻到下张.
TEST_F(VoucherUpkeepWindowTest, DeletingTheOnlyVoucherLeavesNoVoucherShown) {
    voucher("2015-03-01", 1);
    open(1, 1);
    ui.answer(Answer::yes);
    w->删除凭证->click();
    EXPECT_EQ(g_last_message, kDeletedMessage);
    EXPECT_EQ(count("select count(*) from 凭证库"), 0);
    EXPECT_EQ(w->日期编辑框->text(), "");
    EXPECT_EQ(w->月编号编辑框->text(), "");
    EXPECT_EQ(w->编制编辑框->text(), "");
    EXPECT_EQ(w->科目[0]->text(), "");
    EXPECT_EQ(enabled(), (QStringList{"新建凭证", "翻到下张"}));
    EXPECT_TRUE(w->按钮2->isEnabled());
    // A voucher stored meanwhile under number 1 is out of reach.
    voucher("2015-03-02", 1);
    w->审核或撤销->click();
    w->audit_one_clicked();
    w->delete_voucher_clicked();
    w->save_clicked();
    EXPECT_EQ(stored("月编号,日期,审核"), QStringList{"1|2015-03-02|-"});
}

// Paging on from "凭证已经删除！" shows the next stored voucher with the
// buttons it has when the window opens on it: printing and audit are back.
TEST_F(VoucherUpkeepWindowTest, PagingOnAfterADeletionRestoresTheButtons) {
    for (int n = 1; n <= 3; ++n) voucher(QStringLiteral("2015-03-0%1").arg(n), n);
    open(2, 2);
    const QStringList opened_on_2 = enabled();
    close_window();
    open(1, 1);
    g_delete_voucher_renumbers = 0;
    ui.answer(Answer::yes);
    w->删除凭证->click();
    ASSERT_EQ(g_last_message, kDeletedMessage);
    w->翻到下张->click();
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    EXPECT_EQ(enabled(), opened_on_2);
    w->审核或撤销->click();
    EXPECT_EQ(stored("月编号,审核"), (QStringList{"2|张三", "3|-"}));
}

// No changes nothing; a later step up from voucher 1 is the plain refusal.
TEST_F(VoucherUpkeepWindowTest, AnsweringNoChangesNothing) {
    voucher("2015-03-01", 1);
    voucher("2015-03-02", 2);
    open(1, 1);
    const QStringList before = numbers();
    ui.answer(Answer::no);
    w->删除凭证->click();
    EXPECT_EQ(numbers(), before);
    w->翻到上张->setEnabled(true);
    w->翻到上张->click();
    EXPECT_EQ(g_last_message, kNoPreviousMessage);
    EXPECT_EQ(w->月编号编辑框->text(), "1");
}

// Refusals: an audited voucher, a closed month.
TEST_F(VoucherUpkeepWindowTest, DeletionRefusals) {
    voucher("2015-03-01", 1);
    open(1, 1);
    w->审核或撤销->click();  // audited in the open window
    ASSERT_EQ(w->审核编辑框->text(), "张三");
    w->delete_voucher_clicked();
    EXPECT_EQ(g_last_message, "当前凭证已被审核无法删除！要删除凭证需先撤销审核");
    w->审核或撤销->click();
    log_in(2015, 4);
    w->删除凭证->click();
    EXPECT_EQ(g_last_message, "当前会计期间[2015年4月],凭证删除只能操作当前会计期间的凭证！");
    EXPECT_EQ(count("select count(*) from 凭证库"), 1);
    EXPECT_TRUE(ui.boxes().empty());
}

// A voucher of stock-out note 2 of March, with each option.
TEST_F(VoucherUpkeepWindowTest, DeletingAStockOutVoucher) {
    for (int removes : {1, 0}) {
        exec("delete from 凭证库");
        exec("delete from 出库单");
        voucher("2015-03-01", 1, 1, 100, 100, "-", "-", 2);
        for (const char* d : {"2015-03-01", "2015-03-09", "2015-02-01"})
            exec("insert into 出库单(月编号, 日期, 已生成凭证) values(2, ?, 1)", {QString(d)});
        open(1, 1);
        g_delete_voucher_removes_note = removes;
        ui.answer(Answer::yes);
        w->删除凭证->click();
        const QString question = ui.boxes()[ui.boxes().size() - 2].text;
        EXPECT_TRUE(question.startsWith("该凭证对应出库单编号为【2015年3月第2号】是否要删除当前凭证？")) << removes;
        EXPECT_EQ(question.contains("删除凭证时会自动删除出库单"), removes == 1);
        EXPECT_EQ(count("select count(*) from 出库单 where 日期>='2015-03-01'"), removes ? 0 : 2);
        EXPECT_EQ(count("select count(*) from 出库单 where 已生成凭证<>0"), 1);  // February's
        close_window();
    }
}

// Auditing one voucher: all its pages, stamp shown; twice undoes.
TEST_F(VoucherUpkeepWindowTest, AuditingOneVoucher) {
    voucher("2015-03-01", 1, 2);
    open(1, 1);
    w->下一页->click();
    ASSERT_EQ(w->贷方金额合计编辑框->text(), w->借方金额合计编辑框->text());
    w->审核或撤销->click();
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='张三'"), 2);
    EXPECT_EQ(w->审核编辑框->text(), "张三");
    EXPECT_TRUE(w->图片框sh->isVisibleTo(w));
    EXPECT_FALSE(w->删除凭证->isEnabled());
    EXPECT_FALSE(w->删除页按钮->isEnabled());
    w->审核或撤销->click();
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='-'"), 2);
    EXPECT_EQ(w->审核编辑框->text(), "-");
    EXPECT_FALSE(w->图片框sh->isVisibleTo(w));
    EXPECT_TRUE(w->删除页按钮->isEnabled());  // two pages
    // The save after auditing and undoing is not taken for another writer's.
    w->save_clicked();
    EXPECT_EQ(g_last_message, kSavedMessage);
}

// Refusals of the single audit, nothing marked.
TEST_F(VoucherUpkeepWindowTest, AuditingOneVoucherRefusals) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
    };
    const QString unbalanced = "借、贷方不平！无法通过审核！。";
    const std::vector<Case> cases = {
        {"100/90 shown", [&] { w->借方金额合计编辑框->setText("100.00"); w->贷方金额合计编辑框->setText("90.00"); },
         unbalanced},
        {"credit 0", [&] { w->借方金额合计编辑框->setText("0"); w->贷方金额合计编辑框->setText("0"); }, unbalanced},
        {"posted", [&] { w->登账编辑框->setText("王五"); }, "已被登账，如要撤销审核需先撤销记账！"},
        {"another month", [&] { log_in(2015, 4); },
         "当前会计期间[2015年4月]凭证审核只能操作当前会计期间的凭证！"},
        // page 1 of a voucher whose stored totals differ: the shown boxes are empty
        {"stored totals differ", [&] { exec("update 凭证库 set 贷方合计=90 where 页号=2"); }, unbalanced},
    };
    for (const Case& k : cases) {
        exec("delete from 凭证库");
        voucher("2015-03-01", 1, 2);
        log_in(2015, 3);
        open(1, 1);
        k.arrange();
        g_last_message.clear();
        w->审核或撤销->click();
        EXPECT_EQ(g_last_message, k.message) << k.name;
        EXPECT_EQ(count("select count(*) from 凭证库 where 审核<>'-'"), 0) << k.name;
        EXPECT_EQ(w->审核编辑框->text(), "-") << k.name;
        close_window();
    }
}

// The whole month: messages of both actions, posted vouchers untouched.
TEST_F(VoucherUpkeepWindowTest, AuditingTheMonth) {
    voucher("2015-03-01", 1, 2);
    voucher("2015-03-02", 2);
    voucher("2015-03-03", 3, 1, 100, 100, "李四", "王五");
    open(1, 1);
    w->审撤全部->click();
    EXPECT_EQ(g_last_message, "本月记账凭证全部被【审核】全毕！");
    EXPECT_EQ(g_audit_action, "撤销");
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='张三'"), 3);
    EXPECT_TRUE(w->图片框sh->isVisibleTo(w));
    w->审撤全部->click();
    EXPECT_EQ(g_last_message, "本月记账凭证全部被【撤销】审核！");
    EXPECT_EQ(g_audit_action, "审核");
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='-'"), 3);
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='李四'"), 1);
    // Two unbalanced vouchers, after either action.
    voucher("2015-03-04", 4, 1, 100, 90);
    voucher("2015-03-05", 5, 2, 10, 0);
    for (const char* action : {"audit", "undo"}) {
        w->审撤全部->click();
        EXPECT_EQ(g_last_message, "本月有借、贷方不平的凭证【2 】张,将无法通过审核！") << action;
    }
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号 in (4, 5) and 审核<>'-'"), 0);
}

// A shown posted voucher keeps its stamps; then 关闭 leaves only posting to do.
TEST_F(VoucherUpkeepWindowTest, AuditingTheMonthFromAPostedVoucherThenClosing) {
    voucher("2015-03-01", 1, 1, 100, 100, "李四", "王五");
    voucher("2015-03-02", 2);
    vouchers::install_window_openers();
    shell::主窗口 main;
    log_in(2015, 3);
    g_open_voucher_request = 1;
    g_open_voucher_date = day(2015, 3, 1);
    g_open_voucher_number = "1";
    g_voucher_new_entry_mode = 0;
    ASSERT_TRUE(shell::open_window("凭证窗口", &main, shell::Modality::modeless));
    w = main.findChild<凭证窗口*>("凭证窗口");
    ASSERT_TRUE(w);
    w->审撤全部->click();
    EXPECT_EQ(w->审核编辑框->text(), "李四");
    EXPECT_TRUE(w->图片框dz->isVisibleTo(w));
    EXPECT_FALSE(w->图片框sh->isVisibleTo(w));
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号=2 and 审核='张三'"), 1);
    main.set_all_flow_buttons_enabled(false);
    w->按钮2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const shell::FlowButtons b = main.flow_buttons();
    EXPECT_EQ((QList<bool>{b.audit, b.post, b.carry, b.close}), (QList<bool>{false, true, false, false}));
    shell::set_window_opener("凭证窗口", nullptr);
    shell::set_window_opener("本月凭证按日期重新编号", nullptr);
}

// The window's button renumbers and the window follows its voucher; an
// audited voucher refuses with the window's wording.
TEST_F(VoucherUpkeepWindowTest, RenumberingFromTheWindow) {
    voucher("2015-03-05", 1, 2);
    voucher("2015-03-01", 2);
    voucher("2015-03-03", 3);
    open(5, 1);
    w->下一页->click();
    w->按日期排序本月凭证->click();
    EXPECT_EQ(g_last_message, "重编凭证号完成.");
    EXPECT_EQ(numbers(), (QStringList{"1|2015-03-01", "2|2015-03-03", "3|2015-03-05", "3|2015-03-05"}));
    EXPECT_EQ(w->月编号编辑框->text(), "3");
    EXPECT_EQ(w->标签4->text(), "2");
    EXPECT_EQ(g_voucher_number, 3);
    // Its save stores the voucher shown, not over another one.
    w->save_clicked();
    EXPECT_EQ(g_last_message, kSavedMessage);
    EXPECT_EQ(numbers(), (QStringList{"1|2015-03-01", "2|2015-03-03", "3|2015-03-05", "3|2015-03-05"}));
    exec("update 凭证库 set 审核='李四' where 月编号=1");
    w->按日期排序本月凭证->click();
    EXPECT_EQ(g_last_message, "本月已有凭证被审核或登账!无法重新编号!如确需重排号请先撤消审核与记账.");
}

// The menu item: on the main connection, message boxes, "记账" in the
// refusal, the login test; an open window follows.
TEST_F(VoucherUpkeepWindowTest, RenumberingFromTheMenu) {
    voucher("2015-03-05", 1);
    voucher("2015-03-01", 4);
    vouchers::install_window_openers();
    ASSERT_TRUE(shell::connect_current_connection());
    open(5, 1);
    ASSERT_TRUE(shell::open_window("本月凭证按日期重新编号", nullptr, shell::Modality::modal));
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, "重编凭证号完成.");
    EXPECT_EQ(numbers(), (QStringList{"1|2015-03-01", "2|2015-03-05"}));
    EXPECT_EQ(w->月编号编辑框->text(), "2");
    exec("update 凭证库 set 登账='王五' where 月编号=1");
    shell::open_window("本月凭证按日期重新编号", nullptr, shell::Modality::modal);
    EXPECT_EQ(ui.boxes().back().text, "本月已有凭证被审核或记账!无法重新编号!如确需重排号请先撤消审核与记账.");
    exec("update 凭证库 set 登账='-'");
    exec("delete from 凭证库");
    shell::open_window("本月凭证按日期重新编号", nullptr, shell::Modality::modal);
    EXPECT_EQ(ui.boxes().back().text, "重编凭证号完成.");  // an empty month
    g_logged_in = 0;
    shell::open_window("本月凭证按日期重新编号", nullptr, shell::Modality::modal);
    EXPECT_EQ(ui.boxes().back().text, "请先选择套账并登陆！");
    shell::current_connection().close();
    shell::set_window_opener("凭证窗口", nullptr);
    shell::set_window_opener("本月凭证按日期重新编号", nullptr);
}

// A new voucher not yet saved keeps its number through a renumbering.
TEST_F(VoucherUpkeepWindowTest, ANewVoucherKeepsItsNumberThroughARenumbering) {
    voucher("2015-03-05", 1);
    voucher("2015-03-01", 2);
    open(5, 1);
    ui.dialog([](QDialog& d) {
        QTest::keyClicks(d.findChild<QDateEdit*>("日期输入框"), "10");
        d.findChild<QPushButton*>("确定")->click();
    });
    w->新建凭证->click();
    ASSERT_EQ(w->月编号编辑框->text(), "3");
    ASSERT_EQ(renumber_month_vouchers(books, 2015, 3).outcome, RenumberOutcome::done);
    EXPECT_EQ(w->月编号编辑框->text(), "3");
    EXPECT_EQ(w->日期编辑框->text(), "2015年3月10日");
    EXPECT_EQ(numbers(), (QStringList{"1|2015-03-01", "2|2015-03-05"}));
}

// A write the books refuse for a cause outside the program (the year's hold
// lost to another program while the window is open, a read-only folder, a
// full disk) is told in the window's own box with its cause, the SQL error
// box says it without asking to send it to support, and the books stay as
// they were. With the hold lost even the page buffer takes nothing, so a
// save stops at writing the page back.
TEST_F(VoucherUpkeepWindowTest, ARefusedWriteNamesItsCause) {
    using testsupport::RefusedCause;
    struct Row {
        const char* button;
        std::function<QString(RefusedCause)> message;
    };
    const Row rows[] = {
        {"保存", [](RefusedCause c) { return c == RefusedCause::hold_lost ? kWriteBackFailedMessage : kSaveFailedMessage; }},
        {"审核或撤销", [](RefusedCause) { return audit_failed_message(true); }},
        {"审撤全部", [](RefusedCause) { return month_audit_failed_message(true); }},
        {"删除凭证", [](RefusedCause) { return kDeleteFailedMessage; }},
    };
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(testsupport::cause_name(cause)) + ", " + row.button);
            exec("delete from 凭证库");
            voucher("2015-03-01", 1);
            std::optional<testsupport::RefusedWrites> refused;
            // A file system under the folder is there before the window connects.
            if (cause != RefusedCause::hold_lost) refused.emplace(cause, kFolder);
            open(1, 1);
            if (cause == RefusedCause::hold_lost) refused.emplace(cause, kFolder);
            if (!refused->ok()) {
                close_window();
                GTEST_SKIP() << refused->problem().toStdString();
            }
            const QByteArray before = refused->books();
            platform::db::clear_sql_error_text();
            w->摘要[0]->setText("改过的");
            if (QString(row.button) == "删除凭证") ui.answer(Answer::yes);
            w->findChild<QPushButton*>(row.button)->click();
            EXPECT_EQ(g_last_message, platform::db::with_failure_words(row.message(cause), refused->words()));
            EXPECT_TRUE(testsupport::error_box_shows_refusal(refused->words()));
            EXPECT_EQ(refused->books(), before);
            close_window();
        }
    }
}

// 审核凭证 and 编制凭证 of the main window with the year's writes refused: a
// window whose page buffer takes nothing (the hold lost to another program)
// does not open, and a box says why; where reading still works (a read-only
// folder, a full disk) the window opens on the month's first unaudited
// voucher, or ready for a new one. A voucher to be printed and closed (the
// voucher browser's run of prints) is a failed print, which ends the run.
TEST_F(VoucherUpkeepWindowTest, TheMainWindowsCommandsOpenNoWindowThatCannotWork) {
    using testsupport::RefusedCause;
    struct Row {
        RefusedCause cause;
        const char* button;  // "": voucher 2 printed and closed
        bool opens;
    };
    const Row rows[] = {
        {RefusedCause::hold_lost, "审核凭证按钮", false}, {RefusedCause::hold_lost, "编制凭证按钮", false},
        {RefusedCause::hold_lost, "", false},
        {RefusedCause::read_only, "审核凭证按钮", true},  {RefusedCause::read_only, "编制凭证按钮", true},
        {RefusedCause::disk_full, "审核凭证按钮", true},  {RefusedCause::disk_full, "编制凭证按钮", true},
    };
    platform::grid::CapturePrinting printed;
    vouchers::install_window_openers();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(testsupport::cause_name(row.cause)) + ", " + row.button);
        exec("delete from 凭证库");
        voucher("2015-03-01", 1, 1, 100, 100, "李四");
        voucher("2015-03-02", 2);
        std::optional<testsupport::RefusedWrites> refused;
        if (row.cause != RefusedCause::hold_lost) refused.emplace(row.cause, kFolder);
        {
            shell::主窗口 main;
            log_in(2015, 3);
            if (row.cause == RefusedCause::hold_lost) refused.emplace(row.cause, kFolder);
            if (!refused->ok()) GTEST_SKIP() << refused->problem().toStdString();
            main.set_all_flow_buttons_enabled(true);
            platform::db::clear_sql_error_text();
            const size_t shown = ui.boxes().size();
            const bool print = QString(row.button).isEmpty();
            if (print) {
                g_open_voucher_date = day(2015, 3, 2);
                g_open_voucher_number = "2";
                g_open_voucher_request = 1;
                g_open_voucher_print_and_close = 1;
                g_voucher_new_entry_mode = 0;
                shell::open_window("凭证窗口", &main, shell::Modality::modeless);
            } else {
                main.findChild<QToolButton*>(row.button)->click();
            }
            w = main.findChild<凭证窗口*>("凭证窗口");
            if (row.opens) {
                ASSERT_TRUE(w);
                EXPECT_TRUE(w->isVisible());
                const bool audit = QString(row.button) == "审核凭证按钮";
                EXPECT_EQ(w->月编号编辑框->text(), audit ? "2" : "");
                EXPECT_EQ(w->新建凭证->isEnabled(), true);
                EXPECT_EQ(w->审核或撤销->isEnabled(), audit);
                EXPECT_EQ(ui.boxes().size(), shown);
                close_window();
            } else {
                EXPECT_FALSE(w);
                ASSERT_EQ(ui.boxes().size(), shown + 1);
                EXPECT_EQ(ui.boxes().back().caption, "信息");
                EXPECT_EQ(ui.boxes().back().text,
                          (print ? kPrintFailedMessage : QString()) +
                              platform::db::with_failure_words(kOpenFailedMessage, refused->words()));
                EXPECT_TRUE(testsupport::error_box_shows_refusal(refused->words()));
                EXPECT_TRUE(printed.jobs().empty());
                EXPECT_EQ(g_open_voucher_request, 0);
                EXPECT_EQ(g_open_voucher_print_and_close, 0);
            }
        }
    }
    shell::set_window_opener("凭证窗口", nullptr);
    shell::set_window_opener("本月凭证按日期重新编号", nullptr);
}
