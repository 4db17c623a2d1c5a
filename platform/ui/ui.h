#pragma once
// The person at the screen. Everything the program shows or asks outside its
// own windows goes through these functions: message boxes, input boxes, file,
// folder, colour and font dialogs, starting programs and documents, ending
// the program and timed pauses. Our own windows that run modally go through
// exec_dialog. While a platform::ui::Script (script.h) is installed, each call
// is answered and recorded by the script instead, so nothing ever blocks a
// test or takes real time.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QDialog;
class QWidget;

namespace platform::ui {

enum class Icon { none, information, question, warning, error };
enum class Buttons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel, abort_retry_ignore };
enum class Answer { ok, cancel, yes, no, retry, abort, ignore };

// One message box. A default answer that is not one of the buttons falls back
// to the first button.
struct Box {
    QString text;
    QString caption = QStringLiteral("信息：");
    Icon icon = Icon::none;
    Buttons buttons = Buttons::ok;
    Answer default_answer = Answer::ok;
};

// Shows the box modally over owner (the active window when null); the button pressed.
Answer message_box(QWidget* owner, const Box& box);

// The program's conventions:
// information icon, caption "信息".
void inform(QWidget* owner, const QString& text);
// no icon, caption "信息：" (a box that names no caption).
void show_plain(QWidget* owner, const QString& text);
// Yes/No question, question icon, caption "询问", No the default; true on Yes.
bool ask_yes_no(QWidget* owner, const QString& text);
// OK/Cancel, question icon, caption "确认", OK the default; true on OK.
bool confirm_ok_cancel(QWidget* owner, const QString& text);
// error icon (failures to connect, to start a program, to save a template).
void show_error(QWidget* owner, const QString& text, const QString& caption);

// One-line input box; cancelling gives the empty text.
QString input_text(QWidget* owner, const QString& prompt, const QString& caption,
                   const QString& initial = {});
// Whole-number input box; cancelling gives nothing.
std::optional<int> input_number(QWidget* owner, const QString& prompt, const QString& caption,
                                int initial = 0);

// File and folder dialogs; filters in Qt's form ("Excel 文件 (*.xlsx);;所有文件 (*)").
// Cancelling gives the empty text.
QString open_file_name(QWidget* owner, const QString& caption, const QString& folder,
                       const QString& filters);
QString save_file_name(QWidget* owner, const QString& caption, const QString& folder,
                       const QString& filters);
QString choose_folder(QWidget* owner, const QString& caption, const QString& folder);
// Colour and font dialogs; cancelling gives nothing.
std::optional<QColor> choose_colour(QWidget* owner, const QColor& initial, const QString& caption = {});
std::optional<QFont> choose_font(QWidget* owner, const QFont& initial, const QString& caption = {});

// Runs one of our own windows modally; its result code (QDialog::Accepted or
// Rejected). Modal windows are opened only through here. Like every box and
// dialog here, it shows the normal pointer while it waits for the person,
// also when opened under a WaitCursor, which comes back when it returns.
int exec_dialog(QDialog& dialog);

// The wait cursor for as long as the object lives, on every way out of a handler.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Starts a program on its own, without waiting for it; whether it started.
bool start_program(const QString& program, const QStringList& arguments = {});
// Opens a document (QUrl::fromLocalFile) or an address with the desktop's
// default program; whether that program could be started.
bool open_document(const QUrl& url);

// Ends the process after the C runtime's clean-up (exit handlers, static
// values, buffered output). The caller returns from its handler right after.
void end_program(int code = 0);

// Waits ms milliseconds while pending window events (timers, clicks) run.
void pause_ms(int ms);
// Waits ms milliseconds without processing window events.
void sleep_ms(int ms);

}  // namespace platform::ui
