/*
 * Each public function first asks detail::Service for the installed script's state. With a script,
 * the request is recorded there and answered from the matching queue; without one, the real Qt
 * dialog, process start, exit or wait runs. Queues are consumed front first, so a test must queue
 * answers in the order the program asks. Message boxes have their default repaired before either
 * path, so scripted and real boxes agree on it. Every real modal wait runs under a CursorPause,
 * which strips all override cursors while it lives and reinstates them afterwards.
 */
#include "platform/ui/ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/ui/script.h"

namespace platform::ui {

using detail::ScriptState;

// The installed script's queues and records, or null when a person answers.
struct detail::Service {
    // Looked up on every call, so installing or removing a script takes effect at the next dialog;
    // null means real dialogs run.
    static ScriptState* state() { return Script::current_ ? &Script::current_->state_ : nullptr; }
};

namespace {

// The scripted answer of a dialog: the next queued one, or the cancelling one.
template <class T>
T take(ScriptState& st, std::deque<T>& queue, Asked asked, T cancelled) {
    // The question is recorded even when nothing is queued, with scripted false, so a test can see
    // prompts that fell through. For example, an empty numbers queue records the prompt and
    // returns an empty optional, like a cancelled box.
    asked.scripted = !queue.empty();
    st.asked.push_back(std::move(asked));
    if (queue.empty()) return cancelled;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

Answer scripted_box(ScriptState& st, const Box& box) {
    // Unlike take, an unanswered box gives its already repaired default answer rather than a
    // cancel, and the record keeps the answer actually returned.
    ShownBox shown{box, box.default_answer, !st.answers.empty()};
    if (shown.scripted) {
        shown.answer = st.answers.front();
        st.answers.pop_front();
    }
    st.boxes.push_back(shown);
    return shown.answer;
}

int scripted_dialog(ScriptState& st, QDialog& dialog) {
    st.dialogs.push_back(dialog.objectName());
    // Rejected is set first, so a handler that neither accepts nor rejects still yields Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // With no handler queued the dialog is only counted; the reject below still closes it.
    if (st.dialog_handlers.empty()) {
        ++st.unscripted_dialogs;
    } else {
        auto handler = std::move(st.dialog_handlers.front());
        st.dialog_handlers.pop_front();
        handler(dialog);
    }
    // Only a dialog the handler left open is rejected here, so a handler that called accept keeps
    // Accepted as the result.
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

struct ButtonInfo {
    Answer answer;
    QMessageBox::StandardButton button;
    const char* text;
};

// One row per Answer, mapping it to Qt's standard button and the text shown on it; info searches
// linearly and expects every Answer it is given to have a row.
constexpr ButtonInfo kButtonInfo[] = {
    {Answer::ok, QMessageBox::Ok, "确定"},          {Answer::cancel, QMessageBox::Cancel, "取消"},
    {Answer::yes, QMessageBox::Yes, "是(&Y)"},      {Answer::no, QMessageBox::No, "否(&N)"},
    {Answer::retry, QMessageBox::Retry, "重试(&R)"}, {Answer::abort, QMessageBox::Abort, "中止(&A)"},
    {Answer::ignore, QMessageBox::Ignore, "忽略(&I)"},
};

const ButtonInfo& info(Answer a) {
    return *std::find_if(std::begin(kButtonInfo), std::end(kButtonInfo),
                         [a](const ButtonInfo& b) { return b.answer == a; });
}

// The order here is the order buttons are added to the box, and the first entry is message_box's
// fallback default; for example, yes_no_cancel falls back to yes.
std::span<const Answer> answers_of(Buttons buttons) {
    static constexpr Answer ok[] = {Answer::ok};
    static constexpr Answer ok_cancel[] = {Answer::ok, Answer::cancel};
    static constexpr Answer yes_no[] = {Answer::yes, Answer::no};
    static constexpr Answer yes_no_cancel[] = {Answer::yes, Answer::no, Answer::cancel};
    static constexpr Answer retry_cancel[] = {Answer::retry, Answer::cancel};
    static constexpr Answer abort_retry_ignore[] = {Answer::abort, Answer::retry, Answer::ignore};
    switch (buttons) {
        case Buttons::ok: return ok;
        case Buttons::ok_cancel: return ok_cancel;
        case Buttons::yes_no: return yes_no;
        case Buttons::yes_no_cancel: return yes_no_cancel;
        case Buttons::retry_cancel: return retry_cancel;
        case Buttons::abort_retry_ignore: return abort_retry_ignore;
    }
    // Reached only for a value outside the enum.
    return ok;
}

QMessageBox::Icon qt_icon(Icon icon) {
    switch (icon) {
        case Icon::none: return QMessageBox::NoIcon;
        case Icon::information: return QMessageBox::Information;
        case Icon::question: return QMessageBox::Question;
        case Icon::warning: return QMessageBox::Warning;
        case Icon::error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A null owner falls back to the active window as the parent.
QWidget* owner_or_active(QWidget* owner) { return owner ? owner : QApplication::activeWindow(); }

// While a window waits for the person, the pointer is the normal one: wait
// cursors set by the work that opened it are lifted for as long as it runs
// and put back, in their order, when it returns.
class CursorPause {
public:
    CursorPause() {
        // Override cursors form a stack in Qt; popping until none is left while saving each top
        // leaves lifted_ ordered top first.
        while (const QCursor* c = QApplication::overrideCursor()) {
            lifted_.push_back(*c);
            QApplication::restoreOverrideCursor();
        }
    }
    ~CursorPause() {
        // Pushing in reverse rebuilds the stack bottom first. For example, a wait cursor over a
        // cross is lifted as [wait, cross] and restored cross then wait, so wait is on top again.
        for (auto c = lifted_.rbegin(); c != lifted_.rend(); ++c) QApplication::setOverrideCursor(*c);
    }
    CursorPause(const CursorPause&) = delete;
    CursorPause& operator=(const CursorPause&) = delete;

private:
    std::vector<QCursor> lifted_;
};

Answer show_message_box(QWidget* owner, const Box& box) {
    // NoButton means the box holds only the buttons from answers_of, each with its text replaced.
    QMessageBox mb(qt_icon(box.icon), box.caption, box.text, QMessageBox::NoButton,
                   owner_or_active(owner));
    for (Answer a : answers_of(box.buttons))
        mb.addButton(info(a).button)->setText(QString::fromUtf8(info(a).text));
    mb.setDefaultButton(info(box.default_answer).button);
    const CursorPause pause;
    mb.exec();
    // When the pressed button matches none of the box's answers, the loop falls through to the
    // default.
    const auto pressed = mb.standardButton(mb.clickedButton());
    for (Answer a : answers_of(box.buttons))
        if (info(a).button == pressed) return a;
    return box.default_answer;  // closed without a button
}

// A modal input box with Chinese button texts.
bool run_input_dialog(QInputDialog& dlg, const QString& prompt, const QString& caption) {
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    const CursorPause pause;
    // The caller sets the mode and value beforehand; only an accepted dialog counts, so closing
    // the window is a cancel.
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace

Answer message_box(QWidget* owner, const Box& box) {
    Box b = box;
    const auto allowed = answers_of(b.buttons);
    // The copy b leaves the caller's box untouched. A default outside the button set becomes the
    // first button; for example, Buttons::yes_no with default ok becomes yes.
    if (std::find(allowed.begin(), allowed.end(), b.default_answer) == allowed.end())
        b.default_answer = allowed.front();
    if (ScriptState* st = detail::Service::state()) return scripted_box(*st, b);
    return show_message_box(owner, b);
}

void inform(QWidget* owner, const QString& text) {
    message_box(owner, {.text = text, .caption = QStringLiteral("信息"), .icon = Icon::information});
}

void show_plain(QWidget* owner, const QString& text) { message_box(owner, {.text = text}); }

bool ask_yes_no(QWidget* owner, const QString& text) {
    return message_box(owner, {.text = text,
                               .caption = QStringLiteral("询问"),
                               .icon = Icon::question,
                               .buttons = Buttons::yes_no,
                               .default_answer = Answer::no}) == Answer::yes;
}

bool confirm_ok_cancel(QWidget* owner, const QString& text) {
    return message_box(owner, {.text = text,
                               .caption = QStringLiteral("确认"),
                               .icon = Icon::question,
                               .buttons = Buttons::ok_cancel,
                               .default_answer = Answer::ok}) == Answer::ok;
}

void show_error(QWidget* owner, const QString& text, const QString& caption) {
    message_box(owner, {.text = text, .caption = caption, .icon = Icon::error});
}

QString input_text(QWidget* owner, const QString& prompt, const QString& caption, const QString& initial) {
    // The prompt is recorded with its initial text, and the next queued text is returned, or the
    // empty text when none is queued.
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->inputs, {Asked::Kind::text, caption, prompt, initial}, QString());
    QInputDialog dlg(owner_or_active(owner));
    dlg.setTextValue(initial);
    return run_input_dialog(dlg, prompt, caption) ? dlg.textValue() : QString();
}

std::optional<int> input_number(QWidget* owner, const QString& prompt, const QString& caption, int initial) {
    // The initial number is recorded as text, so every Asked record carries the same field types.
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->numbers, {Asked::Kind::number, caption, prompt, QString::number(initial)},
                             std::optional<int>());
    QInputDialog dlg(owner_or_active(owner));
    dlg.setInputMode(QInputDialog::IntInput);
    // The full int range, so no entered value is rejected by the box.
    dlg.setIntRange(INT_MIN, INT_MAX);
    dlg.setIntValue(initial);
    if (!run_input_dialog(dlg, prompt, caption)) return std::nullopt;
    return dlg.intValue();
}

QString open_file_name(QWidget* owner, const QString& caption, const QString& folder, const QString& filters) {
    // Filters go in the prompt field and the folder in the initial field; open and save share the
    // file_names queue, so their answers are taken in call order across both.
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->file_names, {Asked::Kind::open_file, caption, filters, folder}, QString());
    const CursorPause pause;
    return QFileDialog::getOpenFileName(owner_or_active(owner), caption, folder, filters);
}

QString save_file_name(QWidget* owner, const QString& caption, const QString& folder, const QString& filters) {
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->file_names, {Asked::Kind::save_file, caption, filters, folder}, QString());
    const CursorPause pause;
    return QFileDialog::getSaveFileName(owner_or_active(owner), caption, folder, filters);
}

QString choose_folder(QWidget* owner, const QString& caption, const QString& folder) {
    // Folders have their own queue, separate from file names.
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->folders, {Asked::Kind::folder, caption, QString(), folder}, QString());
    const CursorPause pause;
    return QFileDialog::getExistingDirectory(owner_or_active(owner), caption, folder);
}

std::optional<QColor> choose_colour(QWidget* owner, const QColor& initial, const QString& caption) {
    // The initial colour is recorded in its #rrggbb name form.
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->colours, {Asked::Kind::colour, caption, QString(), initial.name()},
                             std::optional<QColor>());
    const CursorPause pause;
    const QColor c = QColorDialog::getColor(initial, owner_or_active(owner), caption);
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!c.isValid()) return std::nullopt;
    return c;
}

std::optional<QFont> choose_font(QWidget* owner, const QFont& initial, const QString& caption) {
    if (ScriptState* st = detail::Service::state())
        return take(*st, st->fonts, {Asked::Kind::font, caption, QString(), initial.toString()},
                             std::optional<QFont>());
    bool ok = false;
    const CursorPause pause;
    const QFont f = QFontDialog::getFont(&ok, initial, owner_or_active(owner), caption);
    // ok stays false when the person cancels, whatever font is returned.
    if (!ok) return std::nullopt;
    return f;
}

int exec_dialog(QDialog& dialog) {
    // The pause is taken before the script check, so scripted dialogs also run without override
    // cursors while their handler acts.
    const CursorPause pause;
    if (ScriptState* st = detail::Service::state()) return scripted_dialog(*st, dialog);
    return dialog.exec();
}

// Pushes one cursor and the destructor pops one, so nested WaitCursors unwind in order and a
// CursorPause can lift them all.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

bool start_program(const QString& program, const QStringList& arguments) {
    // Recorded and reported as started unless programs_fail is set; open_document obeys the same
    // flag.
    if (ScriptState* st = detail::Service::state()) {
        st->programs.push_back({program, arguments});
        return !st->programs_fail;
    }
    return QProcess::startDetached(program, arguments);
}

bool open_document(const QUrl& url) {
    if (ScriptState* st = detail::Service::state()) {
        st->documents.push_back(url);
        return !st->programs_fail;
    }
    return QDesktopServices::openUrl(url);
}

void end_program(int code) {
    // The code is recorded and control returns, so the caller's own return runs and the test keeps
    // going.
    if (ScriptState* st = detail::Service::state()) {
        st->end_requests.push_back(code);
        return;
    }
    std::exit(code);
}

void pause_ms(int ms) {
    if (ScriptState* st = detail::Service::state()) {
        st->pauses.push_back({ms, true});
        return;
    }
    QEventLoop loop;
    // A negative ms counts as zero; the local loop runs pending events until the timer fires, so
    // other handlers can run during the pause.
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

void sleep_ms(int ms) {
    if (ScriptState* st = detail::Service::state()) {
        st->pauses.push_back({ms, false});
        return;
    }
    // Blocks the thread with no event processing; zero or negative ms returns at once.
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace platform::ui
