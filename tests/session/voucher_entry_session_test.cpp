// Vouchers and stock-out notes as a person enters them, under a real X
// server with real input: the day dialogs left by Esc and by the window
// manager's close, a day the month lacks refused in front of them, the
// account picker and a question box left the same
// ways, the voucher window's help box going when the mouse leaves it, a new
// voucher taking typing on its first line, and the voucher and stock-out
// windows staying above the main window.
//
// The books (voucher_entry_books.cpp): February 2015 open, voucher 1 and
// stock-out note 1 both of 2月20日.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "session/session.h"

namespace {

using session::Session;
using session::Window;

const QString kMainTitle = QStringLiteral("Varnel V2015.12.02");

// How a person leaves a modal window without its buttons.
enum class Leave {
    escape,          // the Esc key
    window_manager,  // the title bar's close button; Alt+F4 for a window without a title bar
};

const char* name(Leave how) { return how == Leave::escape ? "Esc" : "the window manager's close"; }

// The books, then the program, then the login as 张会计.
class VoucherEntrySession : public testing::Test {
protected:
    VoucherEntrySession() : s(session::Options{session::Program::quillan, {}, false}) {
        int status = -1;
        // Its messages go to books.log in the output folder.
        goods = s.x_command({"sh", "-c", "exec \"$0\" \"$1\" 2>>\"$2\"",
                             QStringLiteral(VARNEL_SESSION_BUILD_DIR) + "/bin/voucher_entry_books", s.run_dir(),
                             s.output_dir() + "/books.log"},
                            std::chrono::seconds(120), &status)
                    .trimmed();
        if (status != 0 || goods.isEmpty()) s.fail(QStringLiteral("the books were not made (status %1)").arg(status));
        s.start();
        s.step("log in as 张会计");
        Window sets = s.wait_window("选择账套");
        s.click_item(sets, "套账列表框", s.items(sets, "套账列表框").at(0).text);
        s.click(sets, "打开");
        Window login = s.wait_window("登陆");
        s.type_into(login, "密码框", "books");
        s.click(login, "登陆");
        main = s.wait_window(kMainTitle);
        s.expect_front(main);
    }

    // The voucher window in audit mode: voucher 1 of 2月20日 shown.
    Window open_vouchers() {
        s.step("审核凭证 from the menu opens the voucher window on voucher 1");
        s.menu(main, {"作 账", "审核凭证"});
        Window w = s.wait_window("凭证窗口");
        s.expect_front(w);
        s.wait_text(w, "月编号编辑框", "1");
        return w;
    }
    // The stock-out window, from the toolbar.
    Window open_notes() {
        s.step("出库单 in the toolbar opens the stock-out window");
        s.click(main, "出库单");
        Window w = s.wait_window("出库");
        s.expect_front(w);
        return w;
    }
    // A day dialog: it has no caption, so it is known by its name. The
    // person works it by the keyboard here (the box has the focus, its text
    // selected; 确定 is the default button).
    Window wait_day_dialog(const QString& name) {
        Window found;
        s.wait_until(name + " is shown", [&] {
            for (const Window& w : s.windows())
                if (w.name == name && !w.rect.isEmpty()) {
                    found = w;
                    return s.x_command({"xwininfo", "-id", QString::number(w.id)}).contains("IsViewable");
                }
            return false;
        });
        s.expect_front(found);
        return found;
    }
    // Brings a window of the program in front, as a click on its title bar does.
    void front(const Window& w) {
        s.x_command({"xdotool", "windowactivate", "--sync", QString::number(w.id)});
        s.expect_front(w);
    }
    void leave(const Window& w, Leave how, bool title_bar = true) {
        if (how == Leave::escape) s.key("Escape");
        else if (title_bar) s.close_window(w);
        else s.key("alt+F4");
        s.wait_window_gone(w);
    }
    // An earlier dialog leaves the day 9: 新建 in the stock-out window, 9 typed, 确定.
    void leave_nine(const Window& notes) {
        s.step("an earlier day dialog leaves 9");
        front(notes);
        s.click(notes, "新增按钮");
        Window d = wait_day_dialog("出库日期窗口");
        s.type("9");
        s.key("Return");
        s.wait_window_gone(d);
        s.wait_text(notes, "日期编辑框", "2015年2月9日");
    }
    // The day dialog of `w` opened by a click on `control`; it shows `day`.
    Window day_dialog(const Window& w, const QString& control, const QString& name, const QString& day) {
        front(w);
        s.click(w, control);
        Window d = wait_day_dialog(name);
        s.wait_text(d, "日期输入框", day);
        return d;
    }
    QString stored(const QString& sql) { return s.query_value(sql); }
    void wait_focus(const Window& w, const QString& control) {
        s.wait_until(control + " has the focus", [&] { return s.window(w).find(control)->focus; });
    }
    // Types into the focus cell and checks that it landed in `cell`.
    void type_in(const Window& w, const QString& cell, const QString& text) {
        wait_focus(w, cell);
        s.type(text);
        s.wait_text(w, cell, text);
    }

    Session s;
    QString goods;  // the inventory account of stock-out note 1
    Window main;
};

// Esc and the window manager's close leave a day dialog as 取消 does, after
// an earlier dialog left another day: the date box of a stored voucher or
// note keeps the day the dialog showed, and that day is stored; a new
// voucher is given up; a new note takes the day shown. (Every closer with
// days left that February does not have: tests/stock_assets/windows/day_dialog_closers_test.cpp.)
TEST_F(VoucherEntrySession, DayDialogsLeftByEscAndTheWindowManager) {
    const Window notes = open_notes();
    for (const Leave how : {Leave::escape, Leave::window_manager}) {
        SCOPED_TRACE(name(how));
        const Window vouchers = open_vouchers();

        leave_nine(notes);
        s.step(QStringLiteral("voucher 1's date box, the dialog left by %1").arg(name(how)));
        leave(day_dialog(vouchers, "日期编辑框", "凭证日期窗口", "20"), how, false);
        s.wait_text(vouchers, "日期编辑框", "2015年2月20日");
        s.click(vouchers, "保存");
        Window info = s.wait_window("信息");
        s.wait_text(info, "透明标签1", "当前凭证保存成功！");
        s.click(info, "确定");
        s.wait_window_gone(info);
        EXPECT_EQ(stored("select 日期 from 凭证库 where 月编号=1"), "2015-02-20");

        leave_nine(notes);
        s.step(QStringLiteral("note 1's date box, the dialog left by %1").arg(name(how)));
        s.click_item(notes, "列表框1", "1");
        s.wait_text(notes, "日期编辑框", "2015年2月20日");
        leave(day_dialog(notes, "日期编辑框", "出库日期窗口", "20"), how, false);
        s.wait_text(notes, "日期编辑框", "2015年2月20日");
        s.click(notes, "保存按钮");
        s.answer_box("确定", "修改出库单成功！");
        EXPECT_EQ(stored("select 日期 from 出库单 where 月编号=1"), "2015-02-20");

        leave_nine(notes);
        s.step(QStringLiteral("a new note, the dialog left by %1").arg(name(how)));
        leave(day_dialog(notes, "新增按钮", "出库日期窗口", "28"), how, false);
        s.wait_text(notes, "日期编辑框", "2015年2月28日");

        leave_nine(notes);
        s.step(QStringLiteral("a new voucher, the dialog left by %1: given up").arg(name(how)));
        leave(day_dialog(vouchers, "新建凭证", "凭证日期窗口", "20"), how, false);
        s.wait_control(vouchers, "新建凭证");
        EXPECT_FALSE(s.window(vouchers).find("保存")->enabled);
        EXPECT_EQ(s.window(vouchers).find("日期编辑框")->text, "2015年2月20日");
        EXPECT_EQ(stored("select count(*) from 凭证库"), "1");

        s.step("the voucher window closes");
        front(vouchers);
        s.click(vouchers, "按钮2");
        s.wait_window_gone(vouchers);
    }
}

// The day dialogs typed by the keyboard: a day the month lacks, or a date of
// another month, is refused in a box in front of the dialog, which stays with
// its day; a day or a whole date of the month is taken by Enter.
TEST_F(VoucherEntrySession, DayDialogsRefuseADayTheMonthLacksInFront) {
    const Window notes = open_notes();
    s.step("新建: 31 typed into February's day, Enter: refused in front");
    s.click(notes, "新增按钮");
    Window d = wait_day_dialog("出库日期窗口");
    s.wait_text(d, "日期输入框", "28");
    s.type("31");
    s.key("Return");
    s.answer_box("确定", QStringLiteral("“31”不是2015年2月中的一天"));
    s.expect_front(d);
    s.wait_text(d, "日期输入框", "28");
    s.step("9 typed, Enter: the note is dated 2月9日");
    s.type("9");
    s.key("Return");
    s.wait_window_gone(d);
    s.wait_text(notes, "日期编辑框", QStringLiteral("2015年2月9日"));
    s.close_window(notes);
    s.wait_window_gone(notes);

    const Window vouchers = open_vouchers();
    s.step("the voucher's day: a date of March refused, a whole date of February taken");
    d = day_dialog(vouchers, "日期编辑框", "凭证日期窗口", "20");
    s.type("2015-3-1");
    s.key("Return");
    s.answer_box("确定", QStringLiteral("“2015-3-1”不是2015年2月中的一天"));
    s.expect_front(d);
    s.wait_text(d, "日期输入框", "20");
    s.type("2015-2-21");
    s.key("Return");
    s.wait_window_gone(d);
    s.wait_text(vouchers, "日期编辑框", QStringLiteral("2015年2月21日"));
}

// A new stock-out note's 摘要 and quantity typed by the keyboard: a click on
// 摘要, typing, Tab to the quantity (past the account the picker fills),
// typing, Tab: each text is in its cell and 附单据 keeps its 0.
TEST_F(VoucherEntrySession, StockOutNoteTypedIntoItsGrid) {
    const Window notes = open_notes();
    s.step("新建, the day dialog's day taken with Enter");
    s.click(notes, "新增按钮");
    const Window d = wait_day_dialog("出库日期窗口");
    s.key("Return");
    s.wait_window_gone(d);
    s.wait_until("a new note is on screen", [&] { return !s.window(notes).find("制单编辑框")->text.isEmpty(); });

    s.step("摘要 clicked, 销售出库 typed, Tab, 60 typed, Tab");
    s.click_cell(notes, "entry_grid_view", 2, 2);
    s.type(QStringLiteral("销售出库"));
    s.key("Tab");
    s.type("60");
    s.key("Tab");
    s.wait_until("摘要 and the quantity hold what was typed", [&] {
        return s.cell(notes, "entry_grid_view", 2, 2).text == QStringLiteral("销售出库") &&
               s.cell(notes, "entry_grid_view", 2, 4).text.startsWith("60");
    });
    EXPECT_EQ(s.window(notes).find("编辑框1")->text, "0");
}

// The account picker and a question box (No the default) left by Esc, by
// the window manager's close button and, for the box, by Enter: nothing
// picked, nothing deleted; in the voucher and the stock-out window.
TEST_F(VoucherEntrySession, PickerAndQuestionBoxLeftWithoutAnAnswer) {
    struct Case {
        QString what;
        std::function<Window()> open;                   // the window, its voucher or note shown
        std::function<void(const Window&)> pick;        // opens the picker of an account cell
        std::function<QString(const Window&)> account;  // that cell's text
        QString account_before;
        QString delete_button, rows;                    // the deletion and what it would delete
    };
    const std::vector<Case> cases = {
        {"the voucher window", [&] { return open_vouchers(); },
         [&](const Window& w) { s.click(w, "科目2编辑框"); },
         [&](const Window& w) { return s.window(w).find("科目2编辑框")->text; }, "其他货币资金", "删除凭证",
         "select count(*) from 凭证库"},
        {"the stock-out window",
         [&] {
             const Window w = open_notes();
             s.click_item(w, "列表框1", "1");
             s.wait_text(w, "日期编辑框", "2015年2月20日");
             return w;
         },
         [&](const Window& w) { s.double_click_cell(w, "entry_grid_view", 2, 5); },
         [&](const Window& w) { return s.cell(w, "entry_grid_view", 2, 5).text; }, "其他业务成本", "删除按钮",
         "select count(*) from 出库单"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const Window w = c.open();
        for (const Leave how : {Leave::escape, Leave::window_manager}) {
            SCOPED_TRACE(name(how));
            s.step(QStringLiteral("%1: the account picker, left by %2").arg(c.what, name(how)));
            front(w);
            c.pick(w);
            Window picker = s.wait_window("会计科目窗口");
            s.expect_front(picker);
            leave(picker, how);
            s.expect_front(w);
            EXPECT_EQ(c.account(w), c.account_before);

            s.step(QStringLiteral("%1: the question of %2, left by %3").arg(c.what, c.delete_button, name(how)));
            s.click(w, c.delete_button);
            Window box = s.wait_modal();
            EXPECT_EQ(box.title, "询问");
            leave(box, how);
            EXPECT_EQ(stored(c.rows), "1");
        }
        s.step(QStringLiteral("%1: the question answered by Enter, No the default").arg(c.what));
        s.click(w, c.delete_button);
        Window box = s.wait_modal();
        s.key("Return");
        s.wait_window_gone(box);
        EXPECT_EQ(stored(c.rows), "1");
        front(w);
        s.click(w, w.title == "凭证窗口" ? "按钮2" : "按钮1");
        s.wait_window_gone(w);
    }
}

// A point of the window that no control covers, away from its edges.
QPoint free_point(const Window& w) {
    for (int y = w.rect.top() + 10; y < w.rect.bottom() - 10; y += 4)
        for (int x = w.rect.left() + 10; x < w.rect.right() - 10; x += 4) {
            const QPoint p(x, y);
            if (std::none_of(w.controls.begin(), w.controls.end(),
                             [&](const session::Control& c) { return c.visible && c.rect.contains(p); }))
                return p;
        }
    return {};
}

// The help box comes over the lines while the mouse is on 帮助 and goes
// when the mouse moves on over the window; the lines are then clickable.
TEST_F(VoucherEntrySession, HelpBoxGoesWhenTheMouseLeaves) {
    const Window vouchers = open_vouchers();
    const auto help_left = [&] { return s.window(vouchers).find("帮助编辑框")->rect.left() - vouchers.rect.left(); };

    s.step("the mouse over 帮助 brings the help over the lines");
    s.move_mouse(s.window(vouchers).find("帮助")->centre());
    s.wait_until("the help box stands over the lines", [&] { return help_left() == 4; });

    s.step("the mouse moves on over the window: the help goes");
    const QPoint away = free_point(s.window(vouchers));
    ASSERT_FALSE(away.isNull());
    s.move_mouse(away + QPoint(0, 2));
    s.move_mouse(away);
    s.wait_until("the help box has gone beyond the right edge", [&] { return help_left() == 710; });

    s.step("a click on line 2's account reaches the line: the picker opens");
    s.click(vouchers, "科目2编辑框");
    Window picker = s.wait_window("会计科目窗口");
    leave(picker, Leave::escape);

    // Straight down from 帮助 the pointer comes onto the box standing over
    // the lines: the box goes there too, and what is typed shows on a line.
    s.step("the mouse over 帮助 again, then straight down onto the lines");
    const session::Control help = *s.window(vouchers).find("帮助");
    s.move_mouse(help.centre());
    s.wait_until("the help box stands over the lines", [&] { return help_left() == 4; });
    const session::Control line = *s.window(vouchers).find("摘要1编辑框");
    for (int y = help.centre().y() + 4; y <= line.centre().y(); y += 6) s.move_mouse({help.centre().x(), y});
    s.move_mouse({help.centre().x(), line.centre().y()});
    s.wait_until("the help box has gone from the lines", [&] { return help_left() == 710; });

    s.step("a click on line 1's summary and typing reach the line");
    s.click(vouchers, "摘要1编辑框");
    s.key("ctrl+a");
    s.type("看得见");
    s.wait_text(vouchers, "摘要1编辑框", "看得见");
}

// After 新建凭证 and the day dialog's 确定 the typing goes to line 1's summary.
TEST_F(VoucherEntrySession, ANewVoucherTakesTypingOnLineOne) {
    const Window vouchers = open_vouchers();
    s.step("新建凭证, the day dialog's 确定 by Enter");
    s.click(vouchers, "新建凭证");
    Window d = wait_day_dialog("凭证日期窗口");
    s.key("Return");
    s.wait_window_gone(d);
    s.expect_front(vouchers);
    s.wait_text(vouchers, "月编号编辑框", "2");

    s.step("typed at once, the text is line 1's summary");
    s.wait_until("line 1's summary has the focus",
                 [&] { return s.window(vouchers).find("摘要1编辑框")->focus; });
    s.type("购买办公用品");
    s.wait_text(vouchers, "摘要1编辑框", "购买办公用品");
}

// Owned windows stay above the main window: a click on the main window
// leaves the voucher window (and the stock-out window) on top, and the next
// click on a control of theirs that lies over the main window reaches it.
TEST_F(VoucherEntrySession, VoucherAndStockOutWindowsStayAboveTheMainWindow) {
    for (const bool voucher_window : {true, false}) {
        const Window w = voucher_window ? open_vouchers() : open_notes();
        s.step(QStringLiteral("a click on the main window beside %1").arg(w.title));
        // A point of the main window's free surface outside the owned window and its frame.
        const Window m = s.window(main);
        const QRect around = s.window(w).rect.adjusted(-10, -40, 10, 10);
        QPoint beside;
        for (int y = m.rect.top() + 30; y < m.rect.bottom() - 30 && beside.isNull(); y += 5)
            for (int x = m.rect.left() + 5; x < m.rect.right() - 5; x += 5) {
                const QPoint p(x, y);
                const bool on_control = std::any_of(m.controls.begin(), m.controls.end(), [&](const session::Control& c) {
                    return c.visible && c.rect.contains(p) && c.cls != "QLabel" && c.cls != "QWidget";
                });
                if (!around.contains(p) && !on_control) {
                    beside = p;
                    break;
                }
            }
        ASSERT_FALSE(beside.isNull());
        s.click_at(beside);
        s.wait_until("the main window is active", [&] { return s.x_active_window() == main.id; });
        const auto stack = s.x_stacking();
        const auto at = [&](quint64 id) { return std::find(stack.begin(), stack.end(), id) - stack.begin(); };
        EXPECT_GT(at(w.id), at(main.id)) << qPrintable(w.title) << " dropped behind the main window";

        s.step(QStringLiteral("the next click on %1 reaches it").arg(w.title));
        if (voucher_window) {
            s.click(w, "新建凭证");
            Window d = wait_day_dialog("凭证日期窗口");
            leave(d, Leave::escape, false);
            s.click(w, "按钮2");
        } else {
            s.click(w, "新增按钮");
            Window d = wait_day_dialog("出库日期窗口");
            leave(d, Leave::escape, false);
            s.click(w, "按钮1");
        }
        s.wait_window_gone(w);
    }
}

// A quantity line entered by the keyboard alone: the account typed into its
// cell, Tab, the amount, Tab; the stock dialog comes up in front with the
// typed amount, takes the quantity by the keyboard, and the quantity is
// stored with the voucher.
TEST_F(VoucherEntrySession, QuantityOfAStockLineEnteredByTheKeyboard) {
    const Window vouchers = open_vouchers();
    s.step("a new voucher of 2月20日");
    s.click(vouchers, "新建凭证");
    const Window day = wait_day_dialog("凭证日期窗口");
    s.key("Return");
    s.wait_window_gone(day);
    s.wait_text(vouchers, "月编号编辑框", "2");

    s.step("summary, Tab, the stock account, Tab, 11000, Tab: the receipt dialog comes up");
    type_in(vouchers, "摘要1编辑框", "进货");
    s.key("Tab");
    type_in(vouchers, "科目1编辑框", goods);
    s.key("Tab");
    type_in(vouchers, "借方金额1编辑框", "11000");
    s.key("Tab");
    const Window receipt = s.wait_front("入库");
    EXPECT_EQ(receipt.find("金额编辑框")->text, "11000");

    s.step("the quantity typed, Enter through the amount to 确定");
    type_in(receipt, "数量编辑框", "40");
    s.key("Return");
    wait_focus(receipt, "金额编辑框");
    s.key("Return");
    wait_focus(receipt, "确定");
    s.key("Return");
    s.wait_window_gone(receipt);
    s.expect_front(vouchers);
    s.wait_until("line 1 shows 40 units",
                 [&] { return s.window(vouchers).find("数量1编辑框")->text == "40"; });

    s.step("the Tab went on to the credit cell; line 2 by the keyboard, then 保存");
    wait_focus(vouchers, "贷方金额1编辑框");
    s.key("Tab");
    type_in(vouchers, "摘要2编辑框", "进货");
    s.key("Tab");
    type_in(vouchers, "科目2编辑框", "库存现金");
    s.key("Tab");
    s.key("Tab");
    type_in(vouchers, "贷方金额2编辑框", "11000");
    s.key("Tab");
    s.click(vouchers, "保存");
    Window info = s.wait_window("信息");
    s.wait_text(info, "透明标签1", "当前凭证保存成功！");
    s.click(info, "确定");
    s.wait_window_gone(info);

    EXPECT_EQ(s.query("select 科目1, cast(借方金额1 as integer), cast(数量1 as integer), 科目2, "
                      "cast(贷方金额2 as integer) from 凭证库 where 月编号=2"),
              (std::vector<QStringList>{{goods, "11000", "40", "库存现金", "11000"}}));
}

}  // namespace
