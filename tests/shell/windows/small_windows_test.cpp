/*
 * Tests for the shell's small windows and message helpers. Each test drives the code through a
 * Script object, which plays back the dialog handlers and answers it was given and records the
 * boxes, dialogs and documents the code produces. The SmallWindows fixture resets the shared
 * globals before and after each test, because helpers such as store_and_inform and require_login
 * write g_last_message and read g_logged_in. The handlers find controls by object name through
 * label_text and click, so these tests rely on the windows keeping those names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "platform/db/sql_error_box.h"
#include "platform/ui/script.h"
#include "platform/workbook/workbook.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/workbook_export.h"
#include "shell/windows/messages.h"
#include "shell/windows/small_windows.h"
#include "support/test_env.h"

using namespace shell;
using platform::ui::Answer;
using platform::ui::Script;

namespace {
struct SmallWindows : ::testing::Test {
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};

// A missing label gives "<no label>" instead of a crash, so a renamed label shows up as a text
// mismatch in the expectation.
QString label_text(QDialog& d, const char* name) {
    auto* label = d.findChild<QLabel*>(QString::fromUtf8(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

// ASSERT_NE in a void helper returns only from the helper: a missing button is recorded as a
// failure, the click is skipped and the calling handler goes on.
void click(QDialog& d, const char* name) {
    auto* button = d.findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}
}  // namespace

TEST_F(SmallWindows, InfoWindowShowsTheLastMessageAlsoAfterItsOwnBox) {
    Script ui;
    // This information box has no scripted answer, which is why unscripted() counts one below.
    store_and_inform(nullptr, "凭证已经审核，不能修改！");
    QString shown;
    ui.dialog([&](QDialog& d) {
        // The label is read before the click, while the window is still open.
        shown = label_text(d, "透明标签1");
        click(d, "按钮1");
        EXPECT_FALSE(d.isVisible());
    });
    show_info_window(nullptr);
    EXPECT_EQ(shown, "凭证已经审核，不能修改！");
    EXPECT_EQ(ui.dialogs(), QStringList{"信息"});
    EXPECT_EQ(ui.unscripted(), 1) << "only the unanswered information box";

    // The 信息 window built next must show "第二条", so the window takes its label from the message
    // stored here.
    store_and_show_info_window(nullptr, "第二条");
    信息 window;
    EXPECT_EQ(label_text(window, "透明标签1"), "第二条");
    EXPECT_EQ(window.size(), QSize(360, 129));
    EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->text(), "确定");
}

// An export into a folder where a killed export may have left an empty file
// it cannot prove its own: the workbook is written and opened, and the
// message names the file kept.
TEST_F(SmallWindows, AnOpenedExportNamesTheEmptyFileItKept) {
    testsupport::TempRunDir run;
    ASSERT_TRUE(run.ok());
    const QString exports = run.path() + "导出";
    ASSERT_TRUE(QDir().mkpath(exports));
    write_setting("凭证", "默认导出位置", exports);
    const auto make = [&](const QString& name, const QByteArray& bytes) {
        QFile file(exports + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A claim whose note lacks the claim's device and inode.
    make("账页(3).xlsx", "");
    make(".账页(3).xlsx.claim-0123456789ab", "账页(3).xlsx\n.账页.xlsx.part-0123456789ab\n");
    Script ui;
    platform::workbook::Workbook book;
    book.set_text("a1", "账页");
    // The empty 账页(3).xlsx is left alone, so the workbook goes to 账页.xlsx, and exactly one box
    // names the kept file.
    show_workbook_or_tell(nullptr, book, "账页");
    ASSERT_EQ(ui.documents().size(), 1u);
    EXPECT_EQ(ui.documents()[0].toLocalFile(), exports + "/账页.xlsx");
    ASSERT_EQ(ui.boxes().size(), 1u);
    // The message uses native separators, so the expected path is converted the same way before
    // the substring check.
    EXPECT_TRUE(ui.boxes()[0].text.contains(QDir::toNativeSeparators(exports + "/账页(3).xlsx")))
        << ui.boxes()[0].text.toStdString();
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
    EXPECT_TRUE(QFile::exists(exports + "/账页(3).xlsx"));
}

// No home page exists, so 关于 offers no link that would lead nowhere: its
// only button closes it.
TEST_F(SmallWindows, AboutWindowShowsNoLinkAndCloses) {
    Script ui;
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.size(), QSize(340, 399));
        // With no 超级链接框1 and only one button, the window has nothing to press except the button
        // that closes it.
        EXPECT_EQ(d.findChild<QPushButton*>("超级链接框1"), nullptr);
        const auto buttons = d.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->objectName(), "按钮1");
        for (const QLabel* l : d.findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains("主页")) << l->objectName().toStdString();
        EXPECT_TRUE(label_text(d, "透明标签1").startsWith("优盘移动办公，账簿数据随身带\n\n"));
        EXPECT_EQ(label_text(d, "透明标签2"), "欢迎用户根据实际需求提出改进升级意见！");
        EXPECT_EQ(label_text(d, "标签3"), "");
        click(d, "按钮1");
        EXPECT_FALSE(d.isVisible());
    });
    show_about_window(nullptr);
    // No document was opened, so closing the window led nowhere.
    EXPECT_TRUE(ui.documents().empty());
    EXPECT_EQ(ui.unscripted(), 0);
}

// There is no support address: the SQL error box sends the user to the
// supplier of the program and names no address.
TEST(SupportContact, NoAddressIsNamed) {
    const QString prompt = platform::db::sql_error_prompt();
    EXPECT_TRUE(prompt.contains("为您提供本软件的技术支持")) << prompt.toStdString();
    // Any '@' in the prompt would mean an address is named.
    EXPECT_FALSE(prompt.contains(u'@')) << prompt.toStdString();
}

TEST_F(SmallWindows, FlowIntroductionStaysOnTopUntilClosed) {
    Script ui;
    ui.dialog([](QDialog& d) {
        // The stays-on-top flag is tested by bitwise and, because other window flags may be set
        // too.
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d.size(), QSize(590, 335));
        QStringList steps;
        for (const char* name : {"标签1", "标签2", "标签3", "标签4", "标签5"}) steps << label_text(d, name);
        EXPECT_EQ(steps, QStringList({"①编制凭证", "②审核凭证", "③凭证记账", "④结转损益", "⑤期末结账"}));
        click(d, "按钮1");
        EXPECT_FALSE(d.isVisible());
    });
    show_flow_intro_window(nullptr);
    EXPECT_EQ(ui.dialogs(), QStringList{"流程介绍"});
}

TEST_F(SmallWindows, LoginRequiredMessage) {
    Script ui;
    // Globals are reset, so g_logged_in is 0 here and the check fails with one information box.
    EXPECT_FALSE(require_login(nullptr));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请先选择套账并登陆！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
    EXPECT_EQ(g_last_message, "请先选择套账并登陆！");

    g_logged_in = 1;
    g_last_message = "earlier";
    // Once logged in, no box appears and g_last_message keeps "earlier", so the message is written
    // only on refusal.
    EXPECT_TRUE(require_login(nullptr));
    EXPECT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(g_last_message, "earlier");
}

TEST_F(SmallWindows, StoredQuestionIsAskedWithNoAsDefault) {
    Script ui;
    // The single scripted Yes is used by the first question; the second question is unanswered and
    // takes the default, No.
    ui.answer(Answer::yes);
    EXPECT_TRUE(store_and_ask(nullptr, "是否启用当前套账？"));
    EXPECT_FALSE(store_and_ask(nullptr, "是否进行撤销结账操作？")) << "unanswered: No";
    EXPECT_EQ(g_last_message, "是否进行撤销结账操作？");
    // boxes()[1] is the second question, so the caption check covers the unanswered box.
    EXPECT_EQ(ui.boxes()[1].caption, "询问");
}
