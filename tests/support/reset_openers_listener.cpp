// Linked into the test programs of windows: every test starts with no window
// openers installed, as a program with none of the later subsystems built in.
#include <gtest/gtest.h>

#include "shell/windows/window_openers.h"

namespace {
class ResetOpeners : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { shell::clear_window_openers(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetOpeners);
    return true;
}();
}  // namespace
