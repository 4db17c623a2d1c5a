#include "platform/ui/script.h"

#include <algorithm>

namespace platform::ui {

Script* Script::current_ = nullptr;

Script::Script() : previous_(current_) { current_ = this; }

Script::~Script() { current_ = previous_; }

Script& Script::answer(Answer a) {
    state_.answers.push_back(a);
    return *this;
}

Script& Script::input(const QString& text) {
    state_.inputs.push_back(text);
    return *this;
}

Script& Script::number(std::optional<int> n) {
    state_.numbers.push_back(n);
    return *this;
}

Script& Script::file_name(const QString& path) {
    state_.file_names.push_back(path);
    return *this;
}

Script& Script::folder(const QString& path) {
    state_.folders.push_back(path);
    return *this;
}

Script& Script::colour(std::optional<QColor> c) {
    state_.colours.push_back(c);
    return *this;
}

Script& Script::font(std::optional<QFont> f) {
    state_.fonts.push_back(std::move(f));
    return *this;
}

Script& Script::dialog(std::function<void(QDialog&)> handler) {
    state_.dialog_handlers.push_back(std::move(handler));
    return *this;
}

Script& Script::fail_external_programs() {
    state_.programs_fail = true;
    return *this;
}

int Script::unscripted() const {
    auto not_scripted = [](const auto& r) { return !r.scripted; };
    const auto& st = state_;
    return static_cast<int>(std::count_if(st.boxes.begin(), st.boxes.end(), not_scripted) +
                            std::count_if(st.asked.begin(), st.asked.end(), not_scripted)) +
           st.unscripted_dialogs;
}

bool Script::answers_left() const {
    const auto& st = state_;
    return !(st.answers.empty() && st.inputs.empty() && st.numbers.empty() && st.file_names.empty() &&
             st.folders.empty() && st.colours.empty() && st.fonts.empty() && st.dialog_handlers.empty());
}

}  // namespace platform::ui
