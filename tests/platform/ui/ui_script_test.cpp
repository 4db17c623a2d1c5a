/*
 * Tests the message, input and dialog helpers while a Script is alive, which records each call and
 * answers from its queues instead of showing anything. Boxes draw on one answer queue, while text,
 * file, folder, colour, font and number requests each have their own, and a call that finds its
 * queue empty is counted as unscripted. Boxes take their default answer, and other requests come
 * back cancelled. Programs, documents, pauses and end requests are only recorded. Modal windows go
 * to a queued handler. A Script made inside another's lifetime takes over until it ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>

#include "platform/ui/script.h"

using namespace platform::ui;

TEST(UiScript, ConventionHelpersShowTheProgramsBoxes) {
    Script ui;
    // One queue for every box, in order.
    for (Answer a : {Answer::ok, Answer::ok, Answer::yes, Answer::no, Answer::cancel, Answer::ok}) ui.answer(a);
    // The six answers are used in order: inform and show_plain take ok, the two questions take yes
    // (true) and no (false), the confirmation takes cancel (false), and the error box takes the
    // last ok.
    inform(nullptr, "a");
    show_plain(nullptr, "b");
    EXPECT_TRUE(ask_yes_no(nullptr, "c"));
    EXPECT_FALSE(ask_yes_no(nullptr, "d"));
    EXPECT_FALSE(confirm_ok_cancel(nullptr, "真的要删除吗？"));
    show_error(nullptr, "无法连接数据库", "提示信息");

    struct Expected { const char* text; const char* caption; Icon icon; Buttons buttons; Answer dflt; };
    const Expected expected[] = {
        {"a", "信息", Icon::information, Buttons::ok, Answer::ok},
        {"b", "信息：", Icon::none, Buttons::ok, Answer::ok},
        {"c", "询问", Icon::question, Buttons::yes_no, Answer::no},
        {"d", "询问", Icon::question, Buttons::yes_no, Answer::no},
        {"真的要删除吗？", "确认", Icon::question, Buttons::ok_cancel, Answer::ok},
        {"无法连接数据库", "提示信息", Icon::error, Buttons::ok, Answer::ok},
    };
    // Each helper fixes its own caption, icon, buttons and default, as the table shows; show_error
    // takes the caption it is given.
    ASSERT_EQ(ui.boxes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ShownBox& b = ui.boxes()[i];
        EXPECT_EQ(b.text, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(b.caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(b.icon, expected[i].icon) << i;
        EXPECT_EQ(b.buttons, expected[i].buttons) << i;
        EXPECT_EQ(b.default_answer, expected[i].dflt) << i;
    }
    // Every queued answer was used, one per box.
    EXPECT_FALSE(ui.answers_left());
}

TEST(UiScript, UnexpectedBoxTakesItsDefaultAndIsMarked) {
    Script ui;
    // With no answer queued, the question takes its default, no, so it returns false.
    EXPECT_FALSE(ask_yes_no(nullptr, "是否真的要进行撤销本月记账操作？"));
    // A default that is not one of the buttons falls back to the first button.
    EXPECT_EQ(message_box(nullptr, {.text = "x", .buttons = Buttons::retry_cancel, .default_answer = Answer::yes}),
              Answer::retry);
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_FALSE(ui.boxes()[0].scripted);
    EXPECT_EQ(ui.boxes()[0].answer, Answer::no);
    // Both boxes were unscripted.
    EXPECT_EQ(ui.unscripted(), 2);
}

TEST(UiScript, DialogsTakeTheirOwnQueuesAndCancelWhenEmpty) {
    Script ui;
    // The setters chain, and each fills its own queue; no font is queued.
    ui.input("新摘要").file_name("/tmp/a.zip").folder("/tmp/backup").colour(QColor(1, 2, 3)).number(42);
    EXPECT_EQ(input_text(nullptr, "输入新摘要...", "摘要"), "新摘要");
    // The text queue held one answer, so this second request is cancelled.
    EXPECT_EQ(input_text(nullptr, "输入新摘要...", "摘要", "old"), "") << "cancel gives the empty text";
    EXPECT_EQ(open_file_name(nullptr, "恢复", "/tmp", "ZIP (*.zip)"), "/tmp/a.zip");
    // No name is left for this request, so it is cancelled and gives the empty path.
    EXPECT_EQ(save_file_name(nullptr, "保存", "/tmp", "*.xlsx"), "");
    EXPECT_EQ(choose_folder(nullptr, "备份到", "/home"), "/tmp/backup");
    EXPECT_EQ(choose_colour(nullptr, Qt::white), QColor(1, 2, 3));
    EXPECT_FALSE(choose_colour(nullptr, Qt::white).has_value());
    EXPECT_FALSE(choose_font(nullptr, QFont()).has_value());
    EXPECT_EQ(input_number(nullptr, "行高", "表格", 5), 42);

    // Nine requests in all: two texts, open, save, folder, two colours, font and number.
    ASSERT_EQ(ui.asked().size(), 9u);
    const Asked& second = ui.asked()[1];
    EXPECT_EQ(second.kind, Asked::Kind::text);
    EXPECT_EQ(second.prompt, "输入新摘要...");
    EXPECT_EQ(second.initial, "old");
    EXPECT_FALSE(second.scripted);
    // For a file request, the filter is recorded as the prompt and the start folder as the initial
    // value.
    EXPECT_EQ(ui.asked()[2].prompt, "ZIP (*.zip)");
    EXPECT_EQ(ui.asked()[2].initial, "/tmp");
    // The four unscripted requests are the second text, the save, the second colour and the font.
    EXPECT_EQ(ui.unscripted(), 4);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST(UiScript, ProgramsEndRequestsAndPausesAreOnlyRecorded) {
    Script ui;
    QElapsedTimer clock;
    clock.start();
    // Nothing is started or opened, and both calls report success.
    EXPECT_TRUE(start_program("/run/Kvdata/sys/tolvane"));
    EXPECT_TRUE(open_document(QUrl("https://example.com/")));
    pause_ms(60000);
    sleep_ms(3000);
    end_program();
    end_program(3);
    // Under a second in all shows that neither pause really waited.
    EXPECT_LT(clock.elapsed(), 1000);

    ASSERT_EQ(ui.programs().size(), 1u);
    EXPECT_EQ(ui.programs()[0].program, "/run/Kvdata/sys/tolvane");
    EXPECT_EQ(ui.documents(), std::vector<QUrl>{QUrl("https://example.com/")});
    ASSERT_EQ(ui.pauses().size(), 2u);
    EXPECT_EQ(ui.pauses()[0].ms, 60000);
    EXPECT_TRUE(ui.pauses()[0].processes_events);
    EXPECT_FALSE(ui.pauses()[1].processes_events);
    // end_program() with no argument is recorded as 0.
    EXPECT_EQ(ui.end_requests(), (std::vector<int>{0, 3}));

    // After this, starting programs and opening documents report failure.
    ui.fail_external_programs();
    EXPECT_FALSE(start_program("calc"));
    EXPECT_FALSE(open_document(QUrl::fromLocalFile("/tmp/help.htm")));
}

TEST(UiScript, ModalWindowsRunThroughTheHandler) {
    Script ui;
    QDialog window;
    window.setObjectName("关于");
    auto* close = new QPushButton("关 闭", &window);
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);

    bool was_visible = false;
    ui.dialog([&](QDialog& d) {
        was_visible = d.isVisible();
        d.findChild<QPushButton*>()->click();
    });
    // The handler sees the window already shown, then clicks its only button, which accepts it.
    EXPECT_EQ(exec_dialog(window), QDialog::Accepted);
    EXPECT_TRUE(was_visible);

    // Without a handler the window is shown, closed again and counted.
    EXPECT_EQ(exec_dialog(window), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    // Windows are recorded by object name, once per exec_dialog call.
    EXPECT_EQ(ui.dialogs(), QStringList({"关于", "关于"}));
    // Only the second call, which had no handler, is unscripted.
    EXPECT_EQ(ui.unscripted(), 1);
}

// A window opened by work that shows the wait cursor waits for the person
// under the normal pointer; the wait cursors come back, in order, after it.
TEST(UiScript, ModalWindowsShowTheNormalPointerWhileTheyWait) {
    Script ui;
    // This starts as a shape other than nullopt, so nullopt afterwards proves the handler ran and
    // saw no override cursor.
    std::optional<Qt::CursorShape> during = Qt::BusyCursor;
    ui.dialog([&](QDialog&) {
        const QCursor* c = QApplication::overrideCursor();
        during = c ? std::optional(c->shape()) : std::nullopt;
    });
    {
        WaitCursor work;
        QApplication::setOverrideCursor(Qt::CrossCursor);
        QDialog window;
        // Both the wait cursor and the cross cursor are lifted while the handler runs. Afterwards
        // they are pushed back in their old order, cross on top, and unwinding the cross and then
        // the WaitCursor leaves no override.
        exec_dialog(window);
        EXPECT_EQ(during, std::nullopt);
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(UiScript, InnerScriptHandsBackToTheOuterOne) {
    Script outer;
    {
        Script inner;
        inform(nullptr, "inner");
        // While inner lives, it takes the box, and outer sees none.
        EXPECT_EQ(inner.boxes().size(), 1u);
    }
    inform(nullptr, "outer");
    ASSERT_EQ(outer.boxes().size(), 1u);
    EXPECT_EQ(outer.boxes()[0].text, "outer");
}
