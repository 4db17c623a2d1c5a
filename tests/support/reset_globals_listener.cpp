// Linked into the test programs of the code folders that own program-wide
// values: every test starts from the program's start state (its values at
// their start, no window openers installed).
#include <gtest/gtest.h>

#include "shell/globals.h"
#include "shell/window_openers.h"

namespace {
class ResetGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        reset_globals();
        shell::clear_window_openers();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGlobals);
    return true;
}();
}  // namespace
