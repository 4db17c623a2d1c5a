#pragma once
// The main window of a program started without a set (its set choice
// cancelled), then logged in to the fixture books' year, for the windows the
// workflow buttons open.
#include <QDialog>
#include <memory>

#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "support/fixture_books.h"

namespace closingtest {

inline std::unique_ptr<shell::主窗口> logged_in_main_window(platform::ui::Script& ui) {
    g_logged_in = 0;
    ui.dialog([](QDialog&) {});
    auto main = std::make_unique<shell::主窗口>();
    g_logged_in = 1;
    g_set_folder = "测试(2015)";
    g_operator_name = fixturebooks::kOperator;
    return main;
}

}  // namespace closingtest
