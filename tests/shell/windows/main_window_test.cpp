/*
 * Drives the main window 主窗口 with a Script that records the message boxes, dialogs, started
 * programs and opened documents the window produces, and checks what the window shows, how it lays
 * out and what it refuses. Most tests build the window after optional log_in calls on the
 * BooksTest fixture, so login state set first already appears in labels and status parts. Role and
 * costing changes made after construction are followed by calls to apply_user_role or
 * follow_costing_method. The free date, clock and period text helpers are checked without a
 * window. The shipped documents are checked in the build's run folder, then copied into the test's
 * run folder for the external-program test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QToolButton>
#include <QToolBar>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/db/sql_error_box.h"
#include "platform/paths.h"
#include "platform/ui/script.h"
#include "shell/settings.h"
#include "shell/windows/small_windows.h"

using namespace shell;
using platform::ui::Script;

namespace {

// Adds a Script member to the books fixture, so each test reads back what its own window raised or
// started.
class MainWindowTest : public testsupport::BooksTest {
protected:
    Script ui;
};

// Gives the six workflow buttons in one fixed order for the login-state and refusal tests; this
// order differs from the row-major list in the layout test, which places 固定资产折旧按钮 second.
QList<QToolButton*> six_buttons(const 主窗口& w) {
    return {w.编制凭证按钮, w.审核凭证按钮, w.凭证登账按钮, w.结转损益按钮, w.期末结账按钮, w.固定资产折旧按钮};
}

// Without log_in the status parts keep only their leading spaces and prefixes, and every workflow
// button stays disabled; constructing the window also makes it 主窗口::instance().
TEST_F(MainWindowTest, WithoutALoginShowsThatNoSetIsOpen) {
    主窗口 w;
    EXPECT_EQ(w.objectName(), "主窗口");
    EXPECT_EQ(w.size(), QSize(886, 697));
    EXPECT_EQ(w.windowTitle(), "Varnel V2015.12.02");
    EXPECT_EQ(w.透明标签6->text(), "〔还未登录账套〕");
    EXPECT_EQ(w.透明标签7->text(), "更新日期：2015.12.02");
    EXPECT_EQ(w.status_part(0), "");  // no support address to name
    EXPECT_EQ(w.status_part(1), "  ");
    EXPECT_EQ(w.status_part(2), "  操作员：");
    EXPECT_EQ(w.status_part(3), "  ");
    for (QToolButton* b : six_buttons(w)) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.sql错误标签->isHidden());
    // Only the range 1 to 6 inclusive is checked for menu_style.
    EXPECT_GE(w.menu_style(), 1);
    EXPECT_LE(w.menu_style(), 6);
    EXPECT_EQ(主窗口::instance(), &w);
    // Construction raises no message box, even though it opens the 选择套账 dialog, as
    // CommandsNeedingALoginRefuseWithoutOne shows.
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(MainWindowTest, WithALoginShowsThePeriod) {
    // log_in runs before the window is built, because the labels and status parts are read right
    // after construction with no refresh call.
    log_in(2015, 3);
    主窗口 w;
    EXPECT_EQ(w.透明标签6->text(), "会计期间〔2015年3月〕");
    EXPECT_EQ(w.status_part(1), "  测试公司");
    EXPECT_EQ(w.status_part(2), "  操作员：张三");
}

// Uses no fixture, since these helpers need no window. 2015-12-02 goes through ole_from_ymd into
// an OleDate; date_labels splits it into year-month, an unpadded day, a weekday and a lunar text.
// clock_text also prints each part unpadded, so 9, 5, 3 gives 9:5:3.
TEST(MainWindowTexts, DatesClockAndPeriod) {
    platform::text::OleDate day = 0;
    platform::text::ole_from_ymd(2015, 12, 2, day);
    const DateLabels l = date_labels(day);
    EXPECT_EQ(l.year_month, "2015年12月");
    EXPECT_EQ(l.day, "2");
    EXPECT_EQ(l.weekday, "星期三");
    EXPECT_EQ(l.lunar, "农历[羊年] 10月21日");
    EXPECT_EQ(clock_text(9, 5, 3), "9:5:3");
    EXPECT_EQ(clock_text(23, 59, 0), "23:59:0");
    EXPECT_EQ(period_label_text(day), "会计期间〔2015年12月〕");
}

// Each case pairs a window width with the expected row and column of every button: at 1100 the six
// fit two rows of three, at 1000 three rows of two.
TEST_F(MainWindowTest, WorkflowButtonsInTwoRowsOfThreeOrThreeRowsOfTwo) {
    // Row and column of 编制凭证, 固定资产折旧, 审核凭证, 凭证登账, 结转损益, 期末结账.
    const struct {
        int width;
        int cell[6][2];
    } cases[] = {
        {1100, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {1000, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
    };
    主窗口 w;
    // Listed in the same order as the rows of cell, so buttons[i] pairs with c.cell[i].
    const QToolButton* buttons[] = {w.编制凭证按钮, w.固定资产折旧按钮, w.审核凭证按钮,
                                    w.凭证登账按钮, w.结转损益按钮,   w.期末结账按钮};
    for (const auto& c : cases) {
        w.resize(c.width, 697);
        // The test calls lay_out after each resize and reads the positions straight away.
        w.lay_out();
        // Only relative order is compared, for every pair: a lower row must mean a smaller y and a
        // lower column a smaller x, so exact pixel positions can move without failing.
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                EXPECT_EQ(c.cell[i][0] < c.cell[j][0], buttons[i]->y() < buttons[j]->y()) << c.width << i << j;
                EXPECT_EQ(c.cell[i][1] < c.cell[j][1], buttons[i]->x() < buttons[j]->x()) << c.width << i << j;
            }
        // g is the distance between the first two buttons of the top row minus 154, and the first
        // button's x must equal g plus 20; for example x0 = 40 and x1 = 214 give g = 20, and 20 +
        // 20 = 40 passes.
        const int g = buttons[1]->x() - buttons[0]->x() - 154;
        EXPECT_EQ(buttons[0]->x(), g + 20) << c.width;
    }
}

// g_user_role, applied by apply_user_role, drives both the sidebar and the menu items: role 1
// shows the ninth sidebar button and the maintenance items, and role 0 disables or hides them
// again.
TEST_F(MainWindowTest, SidebarFollowsTheRole) {
    主窗口 w;
    w.lay_out();
    w.lay_out();  // the date labels settle above the sidebar
    // Height covered by the first count sidebar buttons, from the top of the first to the bottom
    // of the last.
    const auto sidebar_span = [&](int count) {
        return w.图形按钮[count - 1]->y() + w.图形按钮[count - 1]->height() - w.图形按钮[0]->y();
    };
    EXPECT_TRUE(w.图形按钮[8]->isHidden());
    const int top8 = w.图形按钮[0]->y();
    for (int i = 1; i < 8; ++i) EXPECT_EQ(w.图形按钮[i]->y() - w.图形按钮[i - 1]->y(), 45);
    // Eight buttons 45 apart span 7 * 45 = 315 from top to top, and the last adds its height of
    // 46, giving 361.
    EXPECT_EQ(sidebar_span(8), 7 * 45 + 46);
    for (QToolButton* b : w.图形按钮) EXPECT_EQ(b->x(), 0);

    g_user_role = 1;
    w.apply_user_role();
    EXPECT_FALSE(w.图形按钮[8]->isHidden());
    // With nine buttons the block is centred again, so its top moves up.
    EXPECT_LT(w.图形按钮[0]->y(), top8) << "centred for nine";
    EXPECT_TRUE(w.menu_item("重新初始化")->isEnabled());
    EXPECT_TRUE(w.menu_item("财务分析")->isVisible());

    g_user_role = 0;
    w.apply_user_role();
    for (const char* item : {"重新初始化", "清理不用科目,提高运行速度", "数据损坏,恢复前期备份的数据",
                             "反结账(撤销本月总账并将会计期间返回到上月)", "套账参数设置"})
        EXPECT_FALSE(w.menu_item(item)->isEnabled()) << item;
    // For role 0, 反记账 stays enabled while the five items listed above are disabled.
    EXPECT_TRUE(w.menu_item("反记账(撤销本月明细账并删除自动结转损益的凭证)")->isEnabled());
    EXPECT_FALSE(w.menu_item("财务分析")->isVisible());
    // Back to eight buttons, the top returns exactly to the earlier y.
    EXPECT_EQ(w.图形按钮[0]->y(), top8);
}

// Collects every command that needs a login (each sidebar button, each workflow button, five menu
// items and the 出库单 action), then runs them one at a time. Each must add exactly one information
// box with the login prompt.
TEST_F(MainWindowTest, CommandsNeedingALoginRefuseWithoutOne) {
    主窗口 w;
    std::vector<std::function<void()>> commands;
    for (QToolButton* b : w.图形按钮) commands.push_back([b] { b->click(); });
    // Workflow buttons start disabled without a login, so each is enabled first so that its click
    // reaches the handler's own login check.
    for (QToolButton* b : six_buttons(w)) commands.push_back([b] { b->setEnabled(true); b->click(); });
    for (const char* item : {"查阅凭证", "科目管理", "编辑报表", "压缩套账缩小存储", "套账参数设置"})
        commands.push_back([&w, item] { w.menu_item(item)->trigger(); });
    // The month-end method is applied first so the 出库单 action is shown, as
    // StockOutButtonFollowsTheCostingMethod checks.
    g_costing_method = "月末一次加权";
    w.follow_costing_method();
    commands.push_back([&w] { w.toolbar_button("出库单")->trigger(); });
    for (size_t i = 0; i < commands.size(); ++i) {
        commands[i]();
        // ASSERT stops at the first command that raised no box or several, since every later index
        // would then be off.
        ASSERT_EQ(ui.boxes().size(), i + 1) << i;
        EXPECT_EQ(ui.boxes().back().text, "请先选择套账并登陆！") << i;
        EXPECT_EQ(ui.boxes().back().icon, platform::ui::Icon::information);
    }
    // No command may start an external program.
    EXPECT_TRUE(ui.programs().empty());
    EXPECT_EQ(ui.dialogs(), QStringList{"选择套账"}) << "only the selection at creation";
}

// Menu titles are compared with their padding spaces exactly as shown.
TEST_F(MainWindowTest, EveryMenuHasItsItems) {
    主窗口 w;
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({" 套 账 ", " 作 账 ", " 查 帐 ", " 报 表 ", " 其 它 ", " 维护", " 帮 助 "}));
    EXPECT_FALSE(w.menu_item("辅助核算")->isVisible());
    EXPECT_FALSE(w.menu_item("老板看账")->isVisible());
    ASSERT_NE(w.top_menu(" 帮 助 "), nullptr);
    EXPECT_TRUE(w.top_menu(" 帮 助 ")->actions().contains(w.menu_item("关于本软件")));
    QStringList tools, captions;
    // Separators are skipped, so only real actions are compared by object name and caption.
    for (QAction* a : w.工具条1->actions())
        if (!a->isSeparator()) {
            tools << a->objectName();
            captions << a->text();
        }
    EXPECT_EQ(tools, QStringList({"关于", "计算器", "打开套账", "关闭套账", "操作流程", "刷新按钮", "退出", "出库单"}));
    // Each button reads as the command it runs; 刷新按钮 is the refresh button.
    EXPECT_EQ(captions, QStringList({"关于", "计算器", "打开套账", "关闭套账", "操作流程", "刷新", "退出", "出库单"}));
    EXPECT_EQ(w.toolbar_button("刷新按钮")->toolTip(), "主按钮刷新");
}

// With 移动加权 the 出库单 action stays hidden; once 月末一次加权 is applied through follow_costing_method, it
// shows.
TEST_F(MainWindowTest, StockOutButtonFollowsTheCostingMethod) {
    主窗口 w;
    g_costing_method = "移动加权";
    w.lay_out();
    EXPECT_FALSE(w.toolbar_button("出库单")->isVisible());
    g_costing_method = "月末一次加权";
    w.follow_costing_method();
    EXPECT_TRUE(w.toolbar_button("出库单")->isVisible());
}

// A failing statement on books fills the window's sql错误标签 with the statement text. A second
// failure replaces that text instead of adding to it, as the missing 无此列 shows.
TEST_F(MainWindowTest, SqlFailuresShowInTheErrorBox) {
    make_year_folder();
    主窗口 w;
    books.execute("select 无此列 from 会计科目");
    EXPECT_FALSE(w.sql错误标签->isHidden());
    EXPECT_TRUE(w.sql错误标签->toPlainText().contains("select 无此列 from 会计科目"));
    books.execute("update 无此表 set a=1");
    EXPECT_FALSE(w.sql错误标签->toPlainText().contains("无此列"));
    EXPECT_TRUE(w.sql错误标签->toPlainText().contains("无此表"));
}

// Each trigger opens its own modal dialog. ui.dialogs() lists them in order after the 选择套账 one
// from construction, so the two 关于 entries show that the menu item and the toolbar action both
// open it.
TEST_F(MainWindowTest, AboutAndFlowIntroductionOpenModally) {
    主窗口 w;
    w.menu_item("关于本软件")->trigger();
    w.toolbar_button("关于")->trigger();
    w.toolbar_button("操作流程")->trigger();
    EXPECT_EQ(ui.dialogs(), QStringList({"选择套账", "关于", "关于", "流程介绍"}));
}

// The documents the build ships into the run folder, opened by the help menu
// and the help buttons.
const QStringList kShippedDocuments = {"help/help.htm", "Kvdata/help/图解财务操作说明.htm",
                                       "Kvdata/sys/升级日志.txt"};

// Uses no fixture and reads straight from the build's run folder. Each document must decode as
// UTF-8 without error, and each .htm file must also declare utf-8 in a meta tag and mention 编制凭证.
TEST(ShippedDocuments, AreInTheBuildsRunFolderAsUtf8) {
    for (const QString& relative : kShippedDocuments) {
        QFile f(testsupport::build_run_dir() + relative);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        EXPECT_FALSE(utf8.hasError()) << relative.toStdString();
        // None names a placeholder address (there is no support address).
        EXPECT_FALSE(text.contains("example.com")) << relative.toStdString();
        if (relative.endsWith(".htm")) {
            EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\">")) << relative.toStdString();
            EXPECT_TRUE(text.contains("编制凭证")) << relative.toStdString();
        }
    }
    QFile log(testsupport::build_run_dir() + "Kvdata/sys/升级日志.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The version is matched with a newline on each side, so it must stand on a line of its own.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("\nV2015.12.02\n"));  // the version the windows show
}

// Copies the documents from the build folder into platform::run_dir(), where the window looks for
// them, so deleting one later tests the missing case without touching the build.
TEST_F(MainWindowTest, ExternalProgramsStartOrSayWhatFailed) {
    for (const QString& relative : kShippedDocuments) {
        QDir().mkpath(QFileInfo(platform::run_dir() + relative).path());
        ASSERT_TRUE(QFile::copy(testsupport::build_run_dir() + relative, platform::run_dir() + relative));
    }
    // The calculator program comes from the 其他/计算器 setting, written before the window is built.
    write_setting("其他", "计算器", "my-calc");
    主窗口 w;
    w.toolbar_button("计算器")->trigger();
    ASSERT_EQ(ui.programs().size(), 1u);
    EXPECT_EQ(ui.programs()[0].program, "my-calc");
    w.menu_item("升级日志")->trigger();
    w.menu_item("软件教程")->trigger();
    ASSERT_EQ(ui.documents().size(), 2u);
    EXPECT_EQ(ui.documents()[0].toLocalFile(), platform::run_dir() + "Kvdata/sys/升级日志.txt");
    EXPECT_EQ(ui.documents()[1].toLocalFile(), platform::run_dir() + "Kvdata/help/图解财务操作说明.htm");
    // 编辑报表 needs a login, so log_in comes first; it then starts tolvane from Kvdata/sys with no
    // arguments.
    log_in(2015, 3);
    w.menu_item("编辑报表")->trigger();
    ASSERT_EQ(ui.programs().size(), 2u);
    EXPECT_EQ(ui.programs()[1].program, platform::run_dir() + "Kvdata/sys/tolvane");
    EXPECT_TRUE(ui.programs()[1].arguments.isEmpty());
    EXPECT_TRUE(ui.boxes().empty());

    // A document missing from the run folder is said, and nothing is started.
    ASSERT_TRUE(QFile::remove(platform::run_dir() + "Kvdata/sys/升级日志.txt"));
    // With the file gone, no document is added (the count stays 2), and one error box names the
    // relative path.
    w.menu_item("升级日志")->trigger();
    EXPECT_EQ(ui.documents().size(), 2u);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "无法打开升级日志 Kvdata/sys/升级日志.txt。");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::error);

    // From here on Script makes program and document starts fail, so each trigger adds an error
    // box naming its program or relative path.
    ui.fail_external_programs();
    w.toolbar_button("计算器")->trigger();
    w.menu_item("软件教程")->trigger();
    ASSERT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[1].text, "无法启动计算器 my-calc。");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::error);
    EXPECT_EQ(ui.boxes()[2].text, "无法打开软件教程 Kvdata/help/图解财务操作说明.htm。");
}

}  // namespace
