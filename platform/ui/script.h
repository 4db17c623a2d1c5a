#pragma once
// Scripted person at the screen, for tests. While a Script lives, every call
// of platform/ui/ui.h takes its answer from the script's queues and is
// recorded; nothing is shown, nothing blocks, pauses take no time and
// end_program only counts. Each kind of answer has its own queue, taken in
// order. A call that finds its queue empty gets the cancelling answer (a
// message box its default button) and is marked unscripted, so a test can
// assert that nothing unexpected was asked.
//
//   platform::ui::Script ui;
//   ui.answer(Answer::yes);
//   delete_something(window);
//   ASSERT_EQ(ui.boxes().size(), 1u);
//   EXPECT_EQ(ui.boxes()[0].caption, "询问");
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/ui.h"

namespace platform::ui {

struct ShownBox : Box {
    Answer answer = Answer::ok;
    bool scripted = false;  // false: no answer was queued, the default button answered
};

// An input box or a file, folder, colour or font dialog that was opened.
struct Asked {
    enum class Kind { text, number, open_file, save_file, folder, colour, font } kind;
    QString caption;
    QString prompt;   // input boxes: the prompt; file dialogs: the filters
    QString initial;  // input boxes: the initial text; file and folder dialogs: the start folder
    bool scripted = false;
};

struct StartedProgram {
    QString program;
    QStringList arguments;
};

struct Pause {
    int ms = 0;
    bool processes_events = true;
};

namespace detail {
// The queues and records of one script; the service functions work on them.
struct ScriptState {
    std::deque<Answer> answers;
    std::deque<QString> inputs;
    std::deque<std::optional<int>> numbers;
    std::deque<QString> file_names;
    std::deque<QString> folders;
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<QFont>> fonts;
    std::deque<std::function<void(QDialog&)>> dialog_handlers;
    bool programs_fail = false;

    std::vector<ShownBox> boxes;
    std::vector<Asked> asked;
    QStringList dialogs;
    int unscripted_dialogs = 0;
    std::vector<StartedProgram> programs;
    std::vector<QUrl> documents;
    std::vector<int> end_requests;
    std::vector<Pause> pauses;
};
struct Service;
}  // namespace detail

class Script {
public:
    // Installs the script; a script installed before comes back when this one ends.
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Answers, each kind in its own queue, taken in order. For input_text,
    // file_name and folder the empty text cancels; for number, colour and
    // font nothing (std::nullopt) cancels.
    Script& answer(Answer a) { return queue(state_.answers, a); }
    Script& input(const QString& text) { return queue(state_.inputs, text); }
    Script& number(std::optional<int> n) { return queue(state_.numbers, n); }
    Script& file_name(const QString& path) { return queue(state_.file_names, path); }  // open and save
    Script& folder(const QString& path) { return queue(state_.folders, path); }
    Script& colour(std::optional<QColor> c) { return queue(state_.colours, c); }
    Script& font(std::optional<QFont> f) { return queue(state_.fonts, std::move(f)); }
    // The next window run by exec_dialog: the handler gets it shown and may
    // read and press its controls; a window still open afterwards is rejected.
    Script& dialog(std::function<void(QDialog&)> handler) {
        return queue(state_.dialog_handlers, std::move(handler));
    }
    // start_program and open_document report failure from now on.
    Script& fail_external_programs();

    // What happened, in order.
    const std::vector<ShownBox>& boxes() const { return state_.boxes; }
    const std::vector<Asked>& asked() const { return state_.asked; }
    const QStringList& dialogs() const { return state_.dialogs; }  // objectNames run by exec_dialog
    const std::vector<StartedProgram>& programs() const { return state_.programs; }
    const std::vector<QUrl>& documents() const { return state_.documents; }
    const std::vector<int>& end_requests() const { return state_.end_requests; }  // exit codes
    const std::vector<Pause>& pauses() const { return state_.pauses; }
    // Calls of any kind that found no queued answer.
    int unscripted() const;
    // Queued answers nobody took.
    bool answers_left() const;

private:
    friend struct detail::Service;
    static Script* current_;

    template <class T, class V>
    Script& queue(std::deque<T>& q, V&& value) {
        q.push_back(std::forward<V>(value));
        return *this;
    }

    Script* previous_;
    detail::ScriptState state_;
};

}  // namespace platform::ui
