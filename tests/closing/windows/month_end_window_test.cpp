// The posting window's carry-forward and closing buttons headless: the
// profit-and-loss list, the pictures after each operation, the messages, the
// progress and phase texts, the period label, and what a refused or failed
// closing leaves.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <sqlite3.h>

#include "closing/posting.h"
#include "closing/windows/logged_in_main_window.h"
#include "closing/windows/posting_window.h"
#include "closing/windows/window_openers.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "support/fixture_books.h"
#include "support/ledger_invariants.h"
#include "support/planted_triggers.h"

namespace {

using closing::凭证记账窗口;
using platform::ui::Script;

// Fixture for the posting window run headless: tests read the message boxes, pauses and dialogs
// that the window raises from the Script member ui, and check the books through the fixture's own
// connection.
class MonthEndWindow : public fixturebooks::FixtureBooks {
protected:
    // Collects the object names of the five status pictures that are not hidden, in this fixed
    // order, so a test can compare what is shown as one list; the list is empty when every picture
    // is hidden.
    static QStringList shown_pictures(const 凭证记账窗口& w) {
        QStringList out;
        for (QPushButton* p : {w.图片框dzwc, w.图片框jzsy, w.图片框sftlxpz, w.图片框jzwc, w.图片框jewcxynd})
            if (!p->isHidden()) out << p->objectName();
        return out;
    }
    // A failed assertion here returns only from this helper, but it still marks the test failed;
    // the carry-forward and closing tests rely on January being posted.
    void january_posted() {
        open_books(1, 1, january_openings());
        add_january_vouchers();
        ASSERT_EQ(closing::post_audited_vouchers(c_, closing::posting_run_of_login()).outcome,
                  closing::PostingOutcome::Posted);
    }
    // The main window, with the set open and the login done.
    std::unique_ptr<shell::主窗口> main_window() {
        // show_period fills the main window's period label 透明标签6, which the closing tests read
        // back to see whether the period moved.
        auto main = closingtest::logged_in_main_window(ui);
        main->show_period(g_current_period);
        return main;
    }
    Script ui;
};

TEST_F(MonthEndWindow, CarryForwardGeneratesAuditsAndPosts) {
    january_posted();
    g_posting_window_mode = "结转损益";
    {
        凭证记账窗口 w;
        QTreeWidget* list = w.结转损益超级列表框;
        EXPECT_EQ(list->headerItem()->text(0), "    结账前将要自动结转的科目");
        EXPECT_EQ(list->headerItem()->text(1), "对应科目");
        EXPECT_EQ(list->headerItem()->text(2), "结转科目方向");
        ASSERT_GT(list->topLevelItemCount(), 0);
        const QTreeWidgetItem* first = list->topLevelItem(0);
        EXPECT_EQ((QStringList{first->text(0), first->text(1), first->text(2)}),
                  (QStringList{"主营业务收入", "本年利润", "贷"}));
        EXPECT_TRUE(shown_pictures(w).isEmpty());
        ASSERT_TRUE(w.结转损益->isEnabled());

        // One click makes the profit-and-loss vouchers and also audits and posts them: both rows
        // carry the operator as auditor and poster, and the single recorded pause is the
        // posting's.
        w.结转损益->click();
        EXPECT_EQ(query("select 月编号,审核,登账 from 凭证库 where 摘要1='自动结转凭证' order by 月编号"),
                  (QStringList{"5|王记账|王记账", "6|王记账|王记账"}));
        EXPECT_EQ(shown_pictures(w), QStringList{"图片框jzsy"});
        EXPECT_FALSE(w.结转损益->isEnabled());
        EXPECT_TRUE(w.按钮1->isEnabled());
        ASSERT_EQ(ui.pauses().size(), 1u);  // the posting's
        EXPECT_TRUE(ui.boxes().empty());
    }
    // Opened again: the carry-forward is already posted.
    凭证记账窗口 again;
    // A new window reads the books afresh and shows the already-posted picture, not the
    // carry-forward one, so reopening does not offer the step again.
    EXPECT_EQ(shown_pictures(again), QStringList{"图片框sftlxpz"});
    EXPECT_EQ(testsupport::ledger_invariant_violations(c_), QStringList{});
}

TEST_F(MonthEndWindow, DecemberRemindsOfTheYearEndVouchers) {
    open_books(12, 12, january_openings());
    g_posting_window_mode = "结转损益";
    凭证记账窗口 w;
    // In December the carry-forward click raises one information box with the year-end reminder,
    // and g_last_message holds its text; with no voucher in the month nothing is generated, so no
    // picture shows.
    w.结转损益->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_TRUE(ui.boxes()[0].text.startsWith("友情提示：当前会计期间是年末"));
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
    EXPECT_FALSE(w.结转损益->isEnabled());
    EXPECT_TRUE(shown_pictures(w).isEmpty());  // no voucher in the month: nothing generated

    // Closing December shows the year picture and keeps the period.
    g_posting_window_mode = "期末结账";
    凭证记账窗口 close;
    // Closing December shows the year picture but leaves the period at 2015-12-01, and
    // g_last_message still equals the reminder's text.
    close.期末结账->click();
    EXPECT_EQ(shown_pictures(close), QStringList{"图片框jewcxynd"});
    EXPECT_EQ(platform::text::ole_to_iso(g_current_period), "2015-12-01");
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
    EXPECT_FALSE(close.期末结账->isEnabled());
    // Opened again, the closed year keeps 期末结账 disabled.
    凭证记账窗口 again;
    EXPECT_FALSE(again.期末结账->isEnabled());
}

TEST_F(MonthEndWindow, ClosingMovesThePeriodOn) {
    january_posted();
    auto main = main_window();
    g_posting_window_mode = "结转损益";
    {
        // The carry-forward window lives in its own scope, so it is destroyed before the closing
        // window is built.
        凭证记账窗口 w;
        w.结转损益->click();
    }
    g_posting_window_mode = "期末结账";
    凭证记账窗口 w;
    ASSERT_TRUE(w.期末结账->isEnabled());
    // After closing, the period moves to February, the main window's label follows, the progress
    // bar reads 100, the phase label is reset to one space and the button keeps its caption; the
    // last pause is 1500 ms.
    w.期末结账->click();
    EXPECT_EQ(platform::text::ole_to_iso(g_current_period), "2015-02-01");
    EXPECT_EQ(g_last_message, "会计期间进入：2015年2月!");
    EXPECT_EQ(main->透明标签6->text(), "会计期间〔2015年2月〕");
    EXPECT_EQ(shown_pictures(w), QStringList{"图片框jzwc"});
    EXPECT_EQ(w.进度条1->value(), 100);
    EXPECT_EQ(w.透明标签2->text(), " ");
    EXPECT_EQ(w.期末结账->text(), "期末结账");
    EXPECT_FALSE(w.期末结账->isEnabled());
    EXPECT_TRUE(w.按钮1->isEnabled());
    EXPECT_EQ(ui.pauses().back().ms, 1500);
    EXPECT_EQ(query("select count(*) from 总账库"), QStringList{"30"});
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(MonthEndWindow, RefusedAndFailedClosingsLeaveThePeriod) {
    january_posted();
    auto main = main_window();
    g_posting_window_mode = "期末结账";
    凭证记账窗口 w;
    {
        SCOPED_TRACE("not carried forward");
        // The button is forced on so the click reaches the handler's own check, which refuses with
        // an information box and pauses nothing.
        w.期末结账->setEnabled(true);
        w.期末结账->click();
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].text, "结转损益还没有做,不能结账!");
        EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
        EXPECT_EQ(g_last_message, "结转损益还没有做,不能结账!");
        EXPECT_TRUE(ui.pauses().empty());
    }
    {
        SCOPED_TRACE("a failing statement");
        g_posting_window_mode = "结转损益";
        {
            凭证记账窗口 carry;
            carry.结转损益->click();
        }
        const size_t pauses = ui.pauses().size();
        // A temp trigger on the window's own connection aborts every insert into 总账库, so the
        // closing fails part way; the books, the period, the label and the pictures must stay as
        // before, the button must stay usable, and no pause may be added.
        testsupport::allow_triggers(w.数据库连接1.handle());
        ASSERT_EQ(sqlite3_exec(w.数据库连接1.handle(),
                               "CREATE TEMP TRIGGER fail_general BEFORE INSERT ON 总账库 "
                               "BEGIN SELECT RAISE(ABORT,'injected'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const QStringList before = dump();
        w.期末结账->click();
        ASSERT_EQ(ui.boxes().size(), 2u);
        EXPECT_EQ(ui.boxes()[1].text, "结账失败，账簿和会计期间都没有改变。");
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(platform::text::ole_to_iso(g_current_period), "2015-01-01");
        EXPECT_EQ(main->透明标签6->text(), "会计期间〔2015年1月〕");
        EXPECT_TRUE(shown_pictures(w).isEmpty());
        EXPECT_TRUE(w.期末结账->isEnabled());
        EXPECT_EQ(w.期末结账->text(), "期末结账");
        EXPECT_TRUE(w.按钮1->isEnabled());
        EXPECT_EQ(ui.pauses().size(), pauses);
    }
}

// The workflow buttons do their step under the wait cursor, but the window
// they open waits for the user under the normal pointer, before and after
// the posting; the pointer is normal again once the window is gone.
TEST_F(MonthEndWindow, TheWindowWaitsUnderTheNormalPointer) {
    open_books(1, 1, january_openings());
    add_january_vouchers();
    auto main = main_window();
    closing::install_window_openers();
    // Returns the shape of the application's override cursor, or -1 when none is set, that is, the
    // normal pointer.
    auto pointer = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    QList<int> seen;
    bool posted = false;
    // Runs when the window opened by the main window's posting button is shown; it records the
    // pointer before and after posting inside that window, and whether the posted picture
    // appeared.
    ui.dialog([&](QDialog& d) {
        auto& w = dynamic_cast<凭证记账窗口&>(d);
        seen << pointer();
        w.将已审核凭证按编号登账->click();
        posted = !w.图片框dzwc->isHidden();
        seen << pointer();
    });
    main->凭证登账按钮->setEnabled(true);
    main->凭证登账按钮->click();
    EXPECT_TRUE(posted);
    // Both -1: the window waited under the normal pointer before and after posting.
    EXPECT_EQ(seen, (QList<int>{-1, -1}));
    EXPECT_EQ(pointer(), -1);
}

}  // namespace
