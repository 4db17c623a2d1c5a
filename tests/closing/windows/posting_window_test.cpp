// The posting window headless: its modes, counts and operation buttons,
// posting through it, the close sequence and the parameters button.
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <sqlite3.h>

#include "support/fixture_books.h"
#include "closing/windows/logged_in_main_window.h"
#include "closing/windows/posting_window.h"
#include "closing/windows/window_openers.h"
#include "platform/db/failure_words.h"
#include "platform/ui/script.h"
#include "shell/carried_forward.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"
#include "support/planted_triggers.h"
#include "support/refused_writes.h"

namespace {

using closing::凭证记账窗口;
using platform::ui::Script;

class PostingWindow : public fixturebooks::FixtureBooks {
protected:
    void SetUp() override {
        FixtureBooks::SetUp();
        // Every test starts as role 1. ParametersAreForTheSupervisor depends on role 1 being the
        // one let into the parameters dialog.
        g_user_role = 1;
    }
    // Returns the three count labels' texts in this order: total, posted, unaudited. The
    // expectations depend on it: one unaudited voucher reads "1","0","1", and four posted read
    // "4","4","0".
    static QStringList counts(const 凭证记账窗口& w) {
        return {w.本月凭证总张数标签->text(), w.已被登账数标签->text(), w.未审核标签->text()};
    }
    // Collects the object names of the five picture buttons that are not hidden, in the listed
    // order. It uses isHidden rather than isVisible, so it also works on a window that was never
    // shown.
    static QStringList shown_pictures(const 凭证记账窗口& w) {
        QStringList out;
        for (QPushButton* p : {w.图片框dzwc, w.图片框jzsy, w.图片框sftlxpz, w.图片框jzwc, w.图片框jewcxynd})
            if (!p->isHidden()) out << p->objectName();
        return out;
    }
    // A fresh Script comes with each test's fixture. Its boxes(), dialogs() and pauses() are
    // therefore read back by absolute index, starting from 0.
    Script ui;
};

TEST_F(PostingWindow, EachModeShowsItsOneOperation) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    struct Case {
        const char* mode;
        const char* visible;
    };
    // The mode "凭证登帐" maps to the button 将已审核凭证按编号登账. The other two modes map to the buttons that
    // bear the mode's own name.
    for (const Case k : {Case{"凭证登帐", "将已审核凭证按编号登账"}, Case{"结转损益", "结转损益"}, Case{"期末结账", "期末结账"}}) {
        SCOPED_TRACE(k.mode);
        // The mode global is set before each window is built; the window title and the visible
        // button follow it.
        g_posting_window_mode = QString::fromUtf8(k.mode);
        凭证记账窗口 w;
        EXPECT_EQ(w.objectName(), "凭证记账、结转损益、月末结账窗口");
        EXPECT_EQ(w.windowTitle(), k.mode);
        QStringList visible;
        for (QPushButton* b : {w.将已审核凭证按编号登账, w.结转损益, w.期末结账})
            if (!b->isHidden()) visible << b->objectName();
        EXPECT_EQ(visible, QStringList{k.visible});
        EXPECT_EQ(w.将已审核凭证按编号登账->text(), "凭证记账");
        EXPECT_EQ(w.按钮1->text(), "关闭");
        EXPECT_EQ(w.按钮2->text(), "参数设置");
        // The four January vouchers from add_january_vouchers are all audited and none posted, so
        // the counts read "4","0","0". Only posting is enabled; carry-forward and closing stay off
        // until everything is posted.
        EXPECT_EQ(counts(w), (QStringList{"4", "0", "0"}));
        EXPECT_TRUE(w.将已审核凭证按编号登账->isEnabled());
        EXPECT_FALSE(w.结转损益->isEnabled());
        EXPECT_FALSE(w.期末结账->isEnabled());
        EXPECT_TRUE(shown_pictures(w).isEmpty());
    }
    // These are checked after all three windows are built, so no mode may leave either
    // carry-forward setting at anything other than 1.
    EXPECT_EQ(g_carry_forward_auto_post, 1);
    EXPECT_EQ(g_carry_forward_two_vouchers, 1);
}

// The blocks run in order on the same books, and each builds on what the previous one left.
TEST_F(PostingWindow, CountsEnableTheOperations) {
    open_books(1, 1, january_openings());
    g_posting_window_mode = "期末结账";
    {
        SCOPED_TRACE("an empty month can be closed");
        凭证记账窗口 w;
        // With no vouchers, posting has nothing to do and is off, while carry-forward and closing
        // are on.
        EXPECT_EQ(counts(w), (QStringList{"0", "0", "0"}));
        EXPECT_FALSE(w.将已审核凭证按编号登账->isEnabled());
        EXPECT_TRUE(w.结转损益->isEnabled());
        EXPECT_TRUE(w.期末结账->isEnabled());
    }
    {
        SCOPED_TRACE("an unaudited voucher stops everything");
        // The trailing false leaves this voucher unaudited: the counts show 1 total, 0 posted, 1
        // unaudited.
        add_page(1, 3, 1, {{"a", "库存现金", 1, 0, 0}, {"a", "银行存款", 0, 1, 0}}, 1, 1, false);
        凭证记账窗口 w;
        EXPECT_EQ(counts(w), (QStringList{"1", "0", "1"}));
        // A single unaudited voucher turns off all three buttons, posting included.
        for (QPushButton* b : {w.将已审核凭证按编号登账, w.结转损益, w.期末结账}) EXPECT_FALSE(b->isEnabled());
    }
    {
        SCOPED_TRACE("December after the year end");
        exec("delete from 凭证库");
        set_period(12);
        // With the period at December, a 总账库 row dated the last day of the year with summary 结转下年
        // is enough to keep all three buttons off.
        exec("insert into 总账库(凭证日期,摘要,科目,借方,贷方) values(#2015-12-31#,'结转下年','库存现金',2000,0)");
        凭证记账窗口 w;
        for (QPushButton* b : {w.将已审核凭证按编号登账, w.结转损益, w.期末结账}) EXPECT_FALSE(b->isEnabled());
    }
    {
        SCOPED_TRACE("carry-forward already posted");
        g_posting_window_mode = "结转损益";
        // A 明细账 row on 本年利润 with summary 自动结转凭证 makes the 结转损益 window show only the 图片框sftlxpz
        // picture.
        exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2015-12-31#,7,'自动结转凭证','本年利润',5)");
        凭证记账窗口 w;
        EXPECT_EQ(shown_pictures(w), QStringList{"图片框sftlxpz"});
    }
}

TEST_F(PostingWindow, PostingThroughTheWindow) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    g_posting_window_mode = "凭证登帐";
    凭证记账窗口 w;
    w.将已审核凭证按编号登账->click();
    // Before the click the ledger holds 4 rows, as RefusedAndFailedRunsSay shows on the same
    // setup. Posting the four vouchers adds 14 rows, making 18.
    EXPECT_EQ(ledger().size(), 18);
    // The counts are refreshed in place after the click. Only the posting-done picture is shown.
    EXPECT_EQ(counts(w), (QStringList{"4", "4", "0"}));
    EXPECT_EQ(shown_pictures(w), QStringList{"图片框dzwc"});
    EXPECT_EQ(w.将已审核凭证按编号登账->text(), "凭证记账");
    EXPECT_FALSE(w.将已审核凭证按编号登账->isEnabled());
    // Carry-forward is enabled now that nothing is left unposted, which matches the rules in
    // CountsEnableTheOperations.
    EXPECT_TRUE(w.结转损益->isEnabled());
    EXPECT_FALSE(w.期末结账->isEnabled());  // posting disables it for the window's life
    EXPECT_TRUE(w.按钮1->isEnabled());
    EXPECT_EQ(w.进度条1->value(), w.进度条1->maximum());
    // A successful posting produces exactly one 1500 ms pause that keeps processing events, and no
    // message box. Success shows only through the picture, the counts and the full progress bar.
    ASSERT_EQ(ui.pauses().size(), 1u);
    EXPECT_EQ(ui.pauses()[0].ms, 1500);
    EXPECT_TRUE(ui.pauses()[0].processes_events);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(PostingWindow, RefusedAndFailedRunsSay) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    g_posting_window_mode = "凭证登帐";
    // One window goes through three runs in turn. Each block undoes its change to the books, so
    // the next block starts again from four audited vouchers.
    凭证记账窗口 w;
    {
        SCOPED_TRACE("unaudited");
        // The voucher is added after the window was built, so the counts the window shows still
        // allow posting. The refusal has to come from a check made at click time.
        add_page(1, 25, 5, {{"未审", "库存现金", 5, 0, 0}, {"未审", "银行存款", 0, 5, 0}}, 1, 1, false);
        // QAbstractButton::click does nothing on a disabled button, so each block enables it
        // first.
        w.将已审核凭证按编号登账->setEnabled(true);
        w.将已审核凭证按编号登账->click();
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].text, "本月还有凭证末审核,请全部审核完毕再记账!");
        EXPECT_EQ(ui.boxes()[0].caption, "信息");
        EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
        EXPECT_EQ(g_last_message, "本月还有凭证末审核,请全部审核完毕再记账!");
        EXPECT_EQ(w.将已审核凭证按编号登账->text(), "凭证记账");
        EXPECT_FALSE(w.将已审核凭证按编号登账->isEnabled());
        EXPECT_TRUE(w.按钮1->isEnabled());
        EXPECT_EQ(ledger().size(), 4);
        EXPECT_TRUE(ui.pauses().empty());
        // Removing 月编号 5 takes the unaudited voucher away again.
        exec("delete from 凭证库 where 月编号=5");
    }
    {
        // Another program closed January since the window opened: a refusal
        // in words, not the box of a failed posting.
        SCOPED_TRACE("the month closed meanwhile");
        exec("update 基本信息 set 会计期间=#2015-2-1#");
        w.将已审核凭证按编号登账->setEnabled(true);
        w.将已审核凭证按编号登账->click();
        ASSERT_EQ(ui.boxes().size(), 2u);
        // The expected text is built from g_current_period, which is still January in the process
        // even though the stored period now says February.
        EXPECT_EQ(ui.boxes()[1].text, shell::month_closed_message(g_current_period));
        EXPECT_TRUE(ui.boxes()[1].text.startsWith(QStringLiteral("2015年1月已经结账")));
        EXPECT_EQ(ui.boxes()[1].caption, "信息");
        EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::information);
        EXPECT_EQ(g_last_message, ui.boxes()[1].text);
        EXPECT_EQ(w.将已审核凭证按编号登账->text(), "凭证记账");
        EXPECT_TRUE(w.按钮1->isEnabled());
        EXPECT_EQ(ledger().size(), 4);
        EXPECT_TRUE(ui.pauses().empty());
        // The stored period goes back to January for the next block.
        exec("update 基本信息 set 会计期间=#2015-1-1#");
    }
    {
        SCOPED_TRACE("a failing insert");
        // A TEMP trigger exists only on the connection that creates it. Creating it on the
        // window's own connection means only the window's inserts meet it.
        testsupport::allow_triggers(w.数据库连接1.handle());
        // The trigger aborts the inserts of voucher 3 into 明细账. Because ledger() stays at 4 rows,
        // no part of the run is kept, not even rows inserted before voucher 3.
        ASSERT_EQ(sqlite3_exec(w.数据库连接1.handle(),
                               "CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON 明细账 "
                               "WHEN NEW.凭证编号=3 BEGIN SELECT RAISE(ABORT,'injected'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        w.将已审核凭证按编号登账->setEnabled(true);
        w.将已审核凭证按编号登账->click();
        ASSERT_EQ(ui.boxes().size(), 3u);
        EXPECT_EQ(ui.boxes()[2].text, "记账失败，账簿没有改变。");
        EXPECT_EQ(ledger().size(), 4);
        EXPECT_TRUE(shown_pictures(w).isEmpty());
        EXPECT_EQ(counts(w), (QStringList{"4", "0", "0"}));
        // After a failure the counts, pictures and button return to their state before the click,
        // so posting can be tried again.
        EXPECT_TRUE(w.将已审核凭证按编号登账->isEnabled());
        EXPECT_TRUE(w.按钮1->isEnabled());
    }
}

TEST_F(PostingWindow, ClosingRefreshesTheMainWindowAndGoes) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    // Building the logged-in main window records the "选择套账" dialog first, which is why the dialog
    // list below starts with it.
    const std::unique_ptr<shell::主窗口> main_window = closingtest::logged_in_main_window(ui);
    shell::主窗口& main = *main_window;
    closing::install_window_openers();
    g_posting_window_mode = "凭证登帐";
    QPointer<QDialog> seen;
    int left = 0, width = 0;
    bool close_enabled = true;
    // The callback runs while the modal dialog is open, so everything done to the window happens
    // inside it. The captured values are read after 按钮1 is clicked, before the callback returns.
    ui.dialog([&](QDialog& d) {
        seen = &d;
        auto& w = dynamic_cast<凭证记账窗口&>(d);
        w.将已审核凭证按编号登账->click();
        // Forcing every flow button on before closing means the final flow_buttons() check proves
        // that closing recomputed them.
        main.set_all_flow_buttons_enabled(true);
        w.按钮1->click();
        left = w.x();
        width = w.width();
        close_enabled = w.按钮1->isEnabled();
    });
    ASSERT_TRUE(shell::open_window("凭证记账、结转损益、月末结账窗口", &main, shell::Modality::modal));
    EXPECT_EQ(ui.dialogs(), (QStringList{"选择套账", "凭证记账、结转损益、月末结账窗口"}));
    // Closing moves the window to x = -width, fully off screen to the left, and disables its close
    // button.
    EXPECT_EQ(left, -width);
    EXPECT_FALSE(close_enabled);
    // The QPointer becomes null once the dialog is deleted.
    EXPECT_TRUE(seen.isNull());  // destroyed
    // Posting pause, closing pause.
    ASSERT_EQ(ui.pauses().size(), 2u);
    EXPECT_EQ(ui.pauses()[1].ms, 1500);
    // The workflow moved on: all posted, the month's profit and loss left to carry forward.
    const shell::FlowButtons b = main.flow_buttons();
    EXPECT_FALSE(b.post);
    EXPECT_TRUE(b.carry);
    EXPECT_FALSE(b.close);
}

// The workflow buttons that open the window, with the year's writes refused
// (the hold lost to another program, a read-only folder, a full disk): its
// list of accounts to carry forward cannot be built, so no window opens on
// an empty list with the cause only in the error box behind it; a box in
// front says why, and the books stay as they were.
TEST_F(PostingWindow, WorkflowButtonsOpenNoWindowOnBooksThatTakeNoWrite) {
    using testsupport::RefusedCause;
    open_books(1, 1, january_openings());
    add_january_vouchers();
    closing::install_window_openers();
    {
        // A window built directly on writable books reports no refusal and has a non-empty
        // carry-forward list. This shows the fixture's books can build the list at all.
        g_posting_window_mode = "结转损益";
        凭证记账窗口 w;
        EXPECT_TRUE(w.opening_refusal().isEmpty());
        EXPECT_GT(w.结转损益超级列表框->topLevelItemCount(), 0);
    }
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        SCOPED_TRACE(testsupport::cause_name(cause));
        std::optional<testsupport::RefusedWrites> refused;
        // Every cause except hold_lost is put in place before the main window connects; hold_lost
        // is put in place only after it connects.
        if (cause != RefusedCause::hold_lost) refused.emplace(cause, QStringLiteral("测试(2015)"));
        const std::unique_ptr<shell::主窗口> main_window = closingtest::logged_in_main_window(ui);
        shell::主窗口& main = *main_window;
        if (cause == RefusedCause::hold_lost) refused.emplace(cause, QStringLiteral("测试(2015)"));
        // Where the environment cannot produce a cause, the test is skipped with the reason
        // instead of failing.
        if (!refused->ok()) GTEST_SKIP() << refused->problem().toStdString();
        // The raw books are captured once per cause and compared after all three buttons have been
        // clicked.
        const QByteArray before = refused->books();
        for (QToolButton* button : {main.凭证登账按钮, main.结转损益按钮, main.期末结账按钮}) {
            SCOPED_TRACE(button->objectName().toStdString());
            // Taking the counts before each click means every click must add exactly one box and
            // no dialog.
            const qsizetype dialogs = ui.dialogs().size();
            const size_t boxes = ui.boxes().size();
            // Clearing the SQL error text means the error-box check only sees this click's
            // refusal.
            platform::db::clear_sql_error_text();
            // A disabled QToolButton ignores click(), so the flow buttons are re-enabled before
            // every click.
            main.set_all_flow_buttons_enabled(true);
            button->click();
            EXPECT_EQ(ui.dialogs().size(), dialogs) << "a posting window opened";
            ASSERT_EQ(ui.boxes().size(), boxes + 1);
            EXPECT_EQ(ui.boxes().back().caption, "信息");
            // The box text is kPostingWindowNotOpened with the refusal's own words joined by
            // with_failure_words.
            EXPECT_EQ(ui.boxes().back().text,
                      platform::db::with_failure_words(closing::kPostingWindowNotOpened, refused->words()));
            EXPECT_TRUE(testsupport::error_box_shows_refusal(refused->words()));
        }
        EXPECT_EQ(refused->books(), before);
    }
}

TEST_F(PostingWindow, ParametersAreForTheSupervisor) {
    open_books(1, 1);
    g_posting_window_mode = "凭证登帐";
    凭证记账窗口 w;
    // The role is changed after the window is built, so the supervisor check happens when the
    // button is clicked. Role 0 gets one box and no dialog; role 1 opens the dialog and adds no
    // box.
    g_user_role = 0;
    w.按钮2->click();
    EXPECT_TRUE(ui.dialogs().isEmpty());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "只有会计主管才能设置套账参数！");

    g_user_role = 1;
    w.按钮2->click();
    EXPECT_EQ(ui.dialogs(), QStringList{"套账参数设置"});
    EXPECT_EQ(ui.boxes().size(), 1u);
}

}  // namespace
