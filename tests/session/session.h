#pragma once
// Sessions: the real program under a real X server, driven by real input.
//
// A Session starts Xvfb (1280x900x24), openbox and `quillan` (or `tolvane`)
// on a fresh run folder with a home of its own, and stops them all when it
// ends. The program runs with VARNEL_SESSION_PROBE set, so it reports its
// windows and controls (platform/ui/session_probe.h); every input goes
// through the X server (XTest, by xdotool). Every step waits for a condition
// with a bound; a failed step throws StepFailed naming the step, after saving
// a PNG of the screen and of each window into output_dir().
//
//   session::Session s;                                    // Xvfb, openbox, quillan
//   s.step("login");                                       // names what follows
//   session::Window w = s.wait_window("登陆");             // title (exact, else contains)
//   s.expect_front(w);                                     // active, on top, takes input
//   w = s.wait_front("凭证窗口");                             // all three checks at once
//   s.click(w, "确定");                                     // objectName, else caption
//   s.type_into(w, "用户名", "张三");                       // click, select all, type
//   s.key("Escape");  s.key("Return");  s.key("ctrl+s");   // xdotool key names
//   s.menu(main, {"系统", "新建帐套"});                      // menu bar, then its menus
//   s.click_cell(w, "网格", 3, 2);  s.double_click_cell(…); // table control, rows/columns from 1
//   s.click_item(w, "列表", "1002 银行存款");                // list, tree or open combo
//   s.scroll_to_item(w, "树", "实收资本");  s.expand_item(…);  // wheel, Right key
//   s.click_item(w, "树", "实收资本", 2);                     // another column of its row
//   s.click_tab(w, "选择夹", "权益类");                        // a tab by its text
//   s.answer_box("是");                                     // the modal box's button
//   s.answer_box("确定", "保存成功");                         // the box saying so, in front
//   s.close_window(w);                                     // the window manager's close button
//   s.wait_until("the total is shown", [&] { return …; }); // any condition
//   s.wait_rows("SELECT … FROM …", 1);                     // the data set, read-only SQLite
//   auto rows = s.query("SELECT …");                       // every row as texts
//   QColor c = s.pixel(w, "标签", QPoint(2, 2));            // a pixel of a window capture
//   QImage i = s.capture(w, "标签");                         // a control's picture
//   s.screenshot("after-posting");                         // PNGs into output_dir()
//
// Controls are found by objectName first, then by caption ("&" and "(&X)"
// removed). Window handles are snapshots: call s.window(w) or wait again to
// see later state.
//
// Watching: with VARNEL_SESSION_DISPLAY=:N set, the session uses that X
// server (a visible one, with a window manager running) instead of starting
// Xvfb and openbox. VARNEL_SESSION_SLOW=<ms> pauses after every input so a
// person can follow. VARNEL_SESSION_TIMEOUT_SCALE multiplies every bound.
// Output: $VARNEL_SESSION_OUTPUT, else <build>/session-output/<suite>.<test>
// (screenshots, program.log, xvfb.log, openbox.log). A failed session keeps
// its run folder and home (<build>/session-runs/run-…) and names it on stderr.
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace session {

using namespace std::chrono_literals;
using Bound = std::chrono::milliseconds;

// The bound of one step (before VARNEL_SESSION_TIMEOUT_SCALE).
inline constexpr Bound kStep = 30s;

class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit StepFailed(const QString& what) : std::runtime_error(what.toStdString()) {}
};

struct Control {
    QString name;   // objectName
    QString cls;    // class name
    QString text;   // caption or content
    QRect rect;     // screen rectangle
    bool enabled = false;
    bool visible = false;
    bool focus = false;
    std::optional<bool> checked;
    QJsonObject raw;  // everything the probe said (rows, columns, count, actions …)
    QPoint centre() const { return rect.center(); }
};

struct Window {
    QString title;
    quint64 id = 0;   // X window id of the client window
    QString cls;
    QString name;     // objectName
    QRect rect;       // client area on the screen
    bool active = false;  // Qt's active window
    bool modal = false;
    std::vector<Control> controls;
    QJsonObject raw;

    // By objectName, else by caption; null when absent.
    const Control* find(const QString& name_or_caption) const;
    const Control* by_name(const QString& name) const;
    const Control* by_caption(const QString& caption) const;
    // Every control of a class (e.g. "QPushButton").
    std::vector<const Control*> of_class(const QString& cls) const;
    // What the window says: every control's text, in order, run together.
    QString texts() const;
};

struct Cell {
    QRect rect;
    QString text;
    bool shown = false;
};

struct Item {
    QString text;
    int row = -1, column = -1;
    QRect rect;
    bool shown = false;
};

enum class Program { quillan, tolvane };

class Session;

struct Options {
    Program program = Program::quillan;
    QStringList arguments;
    bool start_program = true;  // false: call start() after preparing the run folder
    // A second program beside another session's: on its X server, in its run
    // folder (the same books and settings), with a home and probe of its own.
    // That session must outlive this one.
    const Session* beside = nullptr;
};

// A caption without mnemonic marks: "确定(&O)" and "&OK" become "确定" and "OK".
QString plain_caption(QString text);

class Session {
public:
    explicit Session(Options options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ----- folders
    QString run_dir() const;     // the program's run folder (VARNEL_RUN_DIR), with "/"
    QString home() const;        // its HOME
    QString output_dir() const;  // screenshots and the program's output
    QString display() const;     // ":N"

    // ----- the program
    void start();                           // starts the program (again, after it ended)
    bool running() const;
    // Waits for the program to end by itself; its exit status.
    int wait_exit(Bound bound = kStep);
    void stop();                            // ends the program (kill) if it runs
    // Stops the program where it stands (SIGSTOP), or lets it go on
    // (SIGCONT): meanwhile it does nothing, not even its timers.
    void pause_program(bool paused);

    // ----- steps and failures
    void step(const QString& name);         // names the step that follows
    QString current_step() const;
    [[noreturn]] void fail(const QString& what);  // screenshots, then StepFailed
    void screenshot(const QString& label);  // the screen and every window, as PNG

    // ----- what the program shows (probe)
    std::vector<Window> windows();
    std::optional<Window> find_window(const QString& title);  // exact, else contains
    Window window(const Window& w);          // the same window now (fails when gone)
    Window wait_window(const QString& title, Bound bound = kStep);
    // A window that comes up as a person expects it: shown, in front,
    // taking the keyboard and painted (wait_window, expect_front,
    // expect_painted).
    Window wait_front(const QString& title, Bound bound = kStep);
    // The window with this title has gone.
    void wait_window_gone(const QString& title, Bound bound = kStep);
    void wait_window_gone(const Window& w, Bound bound = kStep);
    // A control shown (and enabled, when asked), by objectName or caption.
    Control wait_control(const Window& w, const QString& name, bool enabled = true, Bound bound = kStep);
    // A control's text equals `text` (contains, when `contains`).
    void wait_text(const Window& w, const QString& name, const QString& text, bool contains = false,
                   Bound bound = kStep);
    Cell cell(const Window& w, const QString& grid, int row, int column);
    // With a column: the cell of that column in the row whose item has the text.
    Item item(const Window& w, const QString& view, const QString& text, int column = -1);
    std::vector<Item> items(const Window& w, const QString& view);
    // The active modal window (a box or dialog), waited for.
    Window wait_modal(Bound bound = kStep);
    // Polls `condition` until it holds; fails the step naming `what`.
    void wait_until(const QString& what, const std::function<bool()>& condition, Bound bound = kStep);

    // ----- checks on the X server
    quint64 x_active_window();               // _NET_ACTIVE_WINDOW
    std::vector<quint64> x_stacking();       // _NET_CLIENT_LIST_STACKING, bottom first
    // The window is active for the window manager and for Qt, on top of the
    // others, and takes keyboard input. Waits (bounded) for it to come there.
    void expect_front(const Window& w, Bound bound = kStep);

    // ----- input (through the X server)
    void move_mouse(QPoint screen);
    void click_at(QPoint screen, int button = 1);
    void double_click_at(QPoint screen);
    void click(const Window& w, const QString& control);          // its centre
    void double_click(const Window& w, const QString& control);
    void right_click(const Window& w, const QString& control);
    void click_cell(const Window& w, const QString& grid, int row, int column);
    void double_click_cell(const Window& w, const QString& grid, int row, int column);
    void click_item(const Window& w, const QString& view, const QString& text, int column = -1);
    void double_click_item(const Window& w, const QString& view, const QString& text, int column = -1);
    // Turns the mouse wheel over a table control until the cell is in view.
    void scroll_to_cell(const Window& w, const QString& grid, int row, int column);
    // Turns the mouse wheel over the view until the item is in view.
    void scroll_to_item(const Window& w, const QString& view, const QString& text);
    // Opens a tree's branch: clicks the item and presses the Right key.
    void expand_item(const Window& w, const QString& view, const QString& text);
    // Clicks the tab with this text on a tab bar (or a tab widget's bar).
    void click_tab(const Window& w, const QString& tab_bar, const QString& text);
    // Types text as keystrokes (Chinese too) into the focus widget.
    void type(const QString& text);
    // Clicks a control, selects what it holds and types `text`.
    void type_into(const Window& w, const QString& control, const QString& text);
    // xdotool key names: "Escape", "Return", "Tab", "ctrl+s", "alt+F4".
    void key(const QString& keys);
    // Opens the menu bar's menu `path[0]` and clicks through the rest.
    void menu(const Window& w, const QStringList& path);
    // Clicks the button with this caption on the active modal window.
    void answer_box(const QString& button, Bound bound = kStep);
    // Waits for the modal box whose text contains `message`, checks that it
    // is in front, clicks its button and waits for it to close.
    void answer_box(const QString& button, const QString& message, Bound bound = kStep);
    // Clicks the window manager's close button in the window's title bar.
    void close_window(const Window& w);

    // The window shows a picture, not one flat colour (a window that never
    // painted is black on Xvfb); waits (bounded) for it.
    void expect_painted(const Window& w, Bound bound = 10s);

    // ----- reading back
    // A pixel of a capture of the window, at a point relative to a control
    // (or to the window's client area when `control` is empty).
    QColor pixel(const Window& w, const QString& control, QPoint at);
    // A capture of the window, or of one control of it.
    QImage capture(const Window& w, const QString& control = QString());
    // The data set of a year folder under Kvdata/data (the only one, when
    // empty), read-only.
    QString data_set(const QString& folder = QString()) const;
    std::vector<QStringList> query(const QString& sql, const QString& database = QString()) const;
    QString query_value(const QString& sql, const QString& database = QString()) const;
    // Waits until the query returns at least `rows` rows.
    void wait_rows(const QString& sql, int rows = 1, const QString& database = QString(), Bound bound = kStep);

    // Runs a program with the session's DISPLAY; its standard output.
    QString x_command(const QStringList& argv, Bound bound = 10s, int* status = nullptr);

private:
    void map_letters(const QString& text);
    // Clicks without waiting for the program to read the click (a click on
    // the window manager's frame never reaches it).
    void click_unseen(QPoint screen);
    // Waits until the program has read `count` more presses than `before`.
    void wait_presses(std::optional<qint64> before, int count);
    std::map<quint64, QPoint> x_origins();
    QPoint fresh_shift(quint64 id);
    QImage grab(quint64 id);
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace session
