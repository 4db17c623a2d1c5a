/*
 * Keeps scripts as a stack through one static pointer. Each constructor saves the current script
 * and installs itself, and each destructor puts the saved one back, so scripts must end in the
 * reverse order of their creation.
 */
#include "platform/ui/script.h"

#include <algorithm>

namespace platform::ui {

Script* Script::current_ = nullptr;

Script::Script() : previous_(current_) { current_ = this; }

Script::~Script() { current_ = previous_; }

Script& Script::fail_external_programs() {
    state_.programs_fail = true;
    return *this;
}

// Adds message boxes and asked dialogs recorded without a queued answer to the count kept for
// dialogs.
int Script::unscripted() const {
    auto not_scripted = [](const auto& r) { return !r.scripted; };
    const auto& st = state_;
    return static_cast<int>(std::count_if(st.boxes.begin(), st.boxes.end(), not_scripted) +
                            std::count_if(st.asked.begin(), st.asked.end(), not_scripted)) +
           st.unscripted_dialogs;
}

// programs_fail is a switch, not a queue, and never counts as an answer left.
bool Script::answers_left() const {
    const auto& st = state_;
    return !(st.answers.empty() && st.inputs.empty() && st.numbers.empty() && st.file_names.empty() &&
             st.folders.empty() && st.colours.empty() && st.fonts.empty() && st.dialog_handlers.empty());
}

}  // namespace platform::ui
