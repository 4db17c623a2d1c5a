#include "accounts/windows/opening_window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "accounts/windows/opening_entry_dialog.h"
#include "accounts/windows/window_openers.h"
#include "../opening_fixture.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/window_openers.h"
#include "support/hover_help_check.h"
#include "support/refused_writes.h"

#include <optional>

namespace {

using accounts::账务初始化窗口;
using platform::ui::Answer;
using platform::ui::Script;

class OpeningWindow : public openingtest::OpeningSetTest {
protected:
    template <class W = QPushButton>
    static W* control(账务初始化窗口& w, const char* name) {
        return w.findChild<W*>(QString::fromUtf8(name));
    }
    static QTreeWidget* list(账务初始化窗口& w) { return control<QTreeWidget>(w, "超级列表框"); }
    static QString label(账务初始化窗口& w) { return control<QLabel>(w, "是否平标签")->text(); }
    static QTreeWidgetItem* item(账务初始化窗口& w, const char* account) {
        const QList<QTreeWidgetItem*> found = list(w)->findItems(QString::fromUtf8(account), Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString row_text(QTreeWidgetItem* it) {
        QStringList texts;
        for (int c = 1; c < accounts::kOpeningColumnCount; ++c) texts << it->text(c);
        return texts.join(u'|');
    }
    static void click_row(账务初始化窗口& w, const char* account) {
        QTreeWidgetItem* it = item(w, account);
        ASSERT_TRUE(it) << account;
        list(w)->setCurrentItem(it);
        emit list(w)->itemClicked(it, 0);
    }
    // Types the figures into the entry dialog when it opens and confirms:
    // opening balance, its side, debit and credit totals.
    void enter_next(const char* opening, const char* side, const char* debit = "0", const char* credit = "0") {
        ui_.dialog([=](QDialog& d) {
            auto set = [&d](const char* name, const char* text) {
                d.findChild<QLineEdit*>(QString::fromUtf8(name))->setText(QString::fromUtf8(text));
            };
            set("编辑框1", opening);
            set("编辑框2", debit);
            set("编辑框3", credit);
            d.findChild<QWidget*>(QString::fromUtf8(side))->setProperty("checked", true);
            d.findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
        });
    }
    Script ui_;
};

TEST_F(OpeningWindow, EntryStaysLockedUntilTheChartIsConfirmed) {
    g_accounts_confirmed = 0;
    g_set_folder_copy.clear();
    账务初始化窗口 w;
    EXPECT_EQ(g_opening_window_open, 1);
    EXPECT_EQ(g_set_folder_copy, "测试(2015)");
    ASSERT_EQ(list(w)->topLevelItemCount(), 5);
    EXPECT_EQ(row_text(item(w, "短期借款")), "-|-|-|-|-|-|-");
    EXPECT_EQ(label(w), "借贷平");
    EXPECT_FALSE(list(w)->isEnabled());
    EXPECT_FALSE(control(w, "保存修改")->isEnabled());
    EXPECT_FALSE(control(w, "启用套账")->isEnabled());
    EXPECT_TRUE(control(w, "科目设置")->isEnabled());

    g_accounts_confirmed = 1;  // what 确认科目 does before it reloads this window
    w.opening_window_load();
    EXPECT_TRUE(list(w)->isEnabled());
    EXPECT_TRUE(control(w, "保存修改")->isEnabled());
    EXPECT_TRUE(control(w, "启用套账")->isEnabled());
}

TEST_F(OpeningWindow, TheHelpBoxShowsWhileThePointerIsOverHelp) {
    账务初始化窗口 w;
    auto* box = control<QPlainTextEdit>(w, "帮助编辑框");
    testsupport::expect_hover_help(w, control(w, "帮助"), box, list(w), [box] { return box->isVisible(); });
}

TEST_F(OpeningWindow, FiguresGoOnLeafAccountsThroughTheEntryDialog) {
    账务初始化窗口 w;
    click_row(w, "银行存款");
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "本科目无需设置金额，如需请在其下级科目添加！");

    add_account({"2001001", "短期借款\\工行"});  // in the chart, not yet in the list
    click_row(w, "短期借款");
    ASSERT_EQ(ui_.boxes().size(), 2u);
    EXPECT_EQ(ui_.boxes()[1].text, "只有明细科目才可设置金额！");
    EXPECT_TRUE(ui_.dialogs().isEmpty());

    enter_next("100.456", "单选框1", "20");
    click_row(w, "银行存款\\工行");
    EXPECT_EQ(ui_.dialogs(), QStringList{"初始化录入窗口"});
    EXPECT_EQ(row_text(item(w, "银行存款\\工行")), "0|100.46|借|0|20|0|0");
    EXPECT_EQ(label(w), "借贷不平,累计数相差:20年初数相差:100.46");
    EXPECT_FALSE(control(w, "启用套账")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(w, "借方年初合计编辑框")->text(), "100.46");
    EXPECT_EQ(control<QLineEdit>(w, "贷方合计框")->text(), "0");

    enter_next("100.46", "单选框2", "0", "20");
    click_row(w, "银行存款\\建行");
    EXPECT_EQ(label(w), "借贷平");
    EXPECT_TRUE(control(w, "启用套账")->isEnabled());

    control(w, "保存修改")->click();
    EXPECT_EQ(ui_.boxes().back().text, "保存成功!");
    EXPECT_EQ(query("select 科目,年初余额,方向年初 from 账务初始化 order by 科目"),
              (QStringList{"银行存款\\工行|100.46|借", "银行存款\\建行|100.46|贷"}));

    // A loan taken within the year, with nothing but its credit total so
    // far: the figure stays through a save and a new load of the list.
    w.opening_window_load();  // the list takes 短期借款\工行 from the chart
    enter_next("0", "单选框2", "0", "500");
    click_row(w, "短期借款\\工行");
    EXPECT_EQ(row_text(item(w, "短期借款\\工行")), "0|0|平|0|0|0|500");
    control(w, "保存修改")->click();
    w.opening_window_load();
    EXPECT_EQ(row_text(item(w, "短期借款\\工行")), "0|0|平|0|0|0|500");
    EXPECT_EQ(query("select 贷方累计 from 账务初始化 where 科目='短期借款\\工行'"), QStringList{"500"});
}

// Figures of an account that gained sub-accounts in the chart window are
// dropped, and the balance test follows: 启用套账 is never left enabled on
// figures that no longer balance.
TEST_F(OpeningWindow, ChartRoundTripDropsParentFiguresAndTestsAgain) {
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\工行',100,'借')");
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('短期借款',100,'贷')");
    账务初始化窗口 w;
    ASSERT_TRUE(control(w, "启用套账")->isEnabled());
    ui_.dialog([this](QDialog&) { add_account({"1002001001", "银行存款\\工行\\东城"}); });
    control(w, "科目设置")->click();
    EXPECT_EQ(ui_.dialogs(), QStringList{"会计科目窗口"});
    EXPECT_EQ(row_text(item(w, "银行存款\\工行")), "-|-|-|-|-|-|-");
    EXPECT_EQ(label(w), "借贷不平, 年初数相差:-100");
    EXPECT_FALSE(control(w, "启用套账")->isEnabled());
    EXPECT_EQ(query("select 科目 from 账务初始化"), QStringList{"短期借款"});
    EXPECT_TRUE(ui_.boxes().empty());  // both saves are silent
}

// 确认科目 in the chart window reloads this window's list, unlocked.
TEST_F(OpeningWindow, ConfirmingTheChartUnlocksEntry) {
    g_accounts_confirmed = 0;
    账务初始化窗口 w;
    ASSERT_FALSE(list(w)->isEnabled());
    ui_.answer(Answer::yes);
    ui_.dialog([](QDialog& chart) {
        auto* confirm = chart.findChild<QPushButton*>(QStringLiteral("按钮3"));
        ASSERT_TRUE(confirm && confirm->isVisible());
        confirm->click();
    });
    control(w, "科目设置")->click();
    EXPECT_EQ(g_accounts_confirmed, 1);
    EXPECT_EQ(query("select 科目确认 from 基本信息"), QStringList{"1"});
    EXPECT_TRUE(list(w)->isEnabled());
    EXPECT_TRUE(control(w, "保存修改")->isEnabled());
    EXPECT_EQ(g_opening_window_open, 1);
}

TEST_F(OpeningWindow, EnablingEndsWithTheMessageAndTheEndOfTheProgram) {
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\工行',100,'借')");
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\建行',30,'贷')");
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('短期借款',70,'贷')");
    账务初始化窗口 w;
    ASSERT_TRUE(control(w, "启用套账")->isEnabled());

    control(w, "启用套账")->click();  // No: saved, not enabled
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "是否启用当前套账？");
    EXPECT_EQ(ui_.boxes()[0].caption, "询问");
    EXPECT_EQ(query("select 是否启用 from 基本信息"), QStringList{"false"});
    EXPECT_TRUE(ui_.end_requests().empty());

    ui_.answer(Answer::yes);
    control(w, "启用套账")->click();
    EXPECT_EQ(query("select 是否启用 from 基本信息"), QStringList{"true"});
    EXPECT_EQ(query("select 借方,贷方 from 总账库 where 科目='银行存款' and 摘要='年初余额'"), QStringList{"70|0"});
    EXPECT_EQ(g_set_enabled_this_run, 1);
    EXPECT_EQ(g_opening_window_open, 0);
    EXPECT_EQ(g_logged_in, 1);  // the set stays open until the program ends
    EXPECT_EQ(g_backup_window_mode, "备份");
    EXPECT_EQ(ui_.dialogs(), (QStringList{"套账参数设置", "备份/恢复"}));
    EXPECT_EQ(ui_.boxes().back().text, "账套已正式启用,请重新运行程序并登录！");
    EXPECT_EQ(g_last_message, "账套已正式启用,请重新运行程序并登录！");
    EXPECT_EQ(ui_.end_requests().size(), 1u);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(OpeningWindow, ClosingLogsOutAndTheCloseButtonEndsTheProgram) {
    {
        账务初始化窗口 w;
        w.reject();  // the close box
        EXPECT_EQ(g_opening_window_open, 0);
        EXPECT_EQ(g_logged_in, 0);
        EXPECT_TRUE(ui_.end_requests().empty());
    }
    g_logged_in = 1;
    g_set_folder = QStringLiteral("测试(2015)");
    账务初始化窗口 w;
    control(w, "按钮1")->click();
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_EQ(ui_.end_requests().size(), 1u);
}

// A save the books refuse for a cause outside the program (the year's hold
// lost to another program while the window is open, a read-only folder, a
// full disk) is told in the window's box with its cause; the SQL error box
// does not ask to send it to support, and the figures stay as they were.
TEST_F(OpeningWindow, ARefusedSaveNamesItsCause) {
    using testsupport::RefusedCause;
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\工行',100,'借')");
    const QString folder = g_set_folder;
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        SCOPED_TRACE(testsupport::cause_name(cause));
        g_logged_in = 1;  // closing the window before logged out
        g_set_folder = folder;
        std::optional<testsupport::RefusedWrites> refused;
        if (cause != RefusedCause::hold_lost) refused.emplace(cause, folder);
        账务初始化窗口 w;
        if (cause == RefusedCause::hold_lost) refused.emplace(cause, folder);
        if (!refused->ok()) GTEST_SKIP() << refused->problem().toStdString();
        const QByteArray before = refused->books();
        platform::db::clear_sql_error_text();
        enter_next("30", "单选框1");
        click_row(w, "银行存款\\工行");
        control(w, "保存修改")->click();
        ASSERT_FALSE(ui_.boxes().empty());
        EXPECT_EQ(ui_.boxes().back().text,
                  platform::db::with_failure_words("保存失败，初始化数据未作改动！", refused->words()));
        EXPECT_TRUE(testsupport::error_box_shows_refusal(refused->words()));
        EXPECT_EQ(refused->books(), before);
    }
}

TEST_F(OpeningWindow, AFailedConnectionEndsTheProgram) {
    g_set_folder = QStringLiteral("没有(2015)");
    账务初始化窗口 w;
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "csh无法连接数据库，请与系统管理员联系！");
    EXPECT_EQ(ui_.end_requests().size(), 1u);
}

TEST_F(OpeningWindow, ExportWritesTheListAsShown) {
    exec("insert into 账务初始化(科目,年初余额,方向年初) values('短期借款',70,'贷')");
    账务初始化窗口 w;
    control(w, "按钮2")->click();
    ASSERT_EQ(ui_.documents().size(), 1u);
    EXPECT_TRUE(ui_.documents()[0].toLocalFile().endsWith(".xlsx"));
    EXPECT_TRUE(ui_.boxes().empty());

    ui_.fail_external_programs();
    control(w, "按钮2")->click();
    ASSERT_EQ(ui_.boxes().size(), 1u);
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui_.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui_.documents().back().toLocalFile())))
        << ui_.boxes().back().text.toStdString();
}

// Login opens the window by name for a set that is not enabled.
TEST_F(OpeningWindow, OpensByNameThroughTheInstalledOpener) {
    accounts::install_window_openers();
    EXPECT_TRUE(shell::open_window(QStringLiteral("账务初始化窗口"), nullptr));
    EXPECT_EQ(ui_.dialogs(), QStringList{"账务初始化窗口"});
    for (const char* window : {"会计科目窗口", "账务初始化窗口"}) shell::set_window_opener(QString::fromUtf8(window), nullptr);
}

}  // namespace
