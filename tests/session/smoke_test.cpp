// The harness itself: the program comes up in front under the window
// manager, a dialog opened by a click takes Chinese text typed on the
// keyboard (also over a selection of the same letter), the pointer moves
// where it is already, Esc closes it, the status bar's text can be seen, a menu opens
// and closes, and the window manager's close button of the main window ends
// the program.
#include <gtest/gtest.h>

#include "session/session.h"

namespace {

TEST(SessionSmoke, FirstWindowDialogTypingEscapeAndClose) {
    session::Session s;
    s.step("the list of sets comes up in front");
    session::Window sets = s.wait_window("选择账套");
    s.expect_front(sets);

    s.step("新建 opens the new set dialog in front");
    s.click(sets, "新建");
    session::Window dialog = s.wait_window("新建套账");
    s.expect_front(dialog);

    s.step("Chinese and Latin text typed into the unit name");
    s.type_into(dialog, "单位名称编辑框", "测试公司 ABC 甲乙丙");
    s.wait_text(dialog, "单位名称编辑框", "测试公司 ABC 甲乙丙");

    s.step("a letter typed over a selection of just that letter");
    // The second click lands where the pointer rests already.
    s.type_into(dialog, "单位名称编辑框", "甲");
    s.wait_text(dialog, "单位名称编辑框", "甲");
    s.type_into(dialog, "单位名称编辑框", "甲乙");
    s.wait_text(dialog, "单位名称编辑框", "甲乙");

    s.step("the pointer sent beyond the screen's corner twice stops at the edge");
    s.move_mouse(QPoint(5000, 5000));
    s.move_mouse(QPoint(5000, 5000));

    s.step("Esc closes the dialog; the main window comes up in front");
    s.key("Escape");
    s.wait_window_gone(dialog);
    session::Window main = s.wait_window("Varnel V2015.12.02");
    s.expect_front(main);

    s.step("the status bar's text is visible");
    {
        // Some pixels of the label differ from its background (its corner).
        // Part 2 reads "操作员：" before a login (part 0 names no support address).
        const QImage label = s.capture(main, QStringLiteral("状态条1_2"));
        int ink = 0;
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x) ink += label.pixel(x, y) != label.pixel(0, 0);
        EXPECT_GT(ink, 20) << "the status bar's text cannot be told from its background";
    }

    s.step("a menu opens by a click and closes by Esc");
    s.menu(main, {"套 账"});
    const auto menu_shown = [&] {
        for (const session::Window& w : s.windows())
            if (w.cls == "QMenu") return true;
        return false;
    };
    s.wait_until("the menu of 套账 is shown", menu_shown);
    s.key("Escape");
    s.wait_until("the menu has closed", [&] { return !menu_shown(); });
    s.expect_front(main);

    s.step("the close button of the title bar ends the program");
    s.close_window(main);
    EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
