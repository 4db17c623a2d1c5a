// Linked into the test programs of the code folders that own program-wide
// values: every test starts from the program's start state.
#include <gtest/gtest.h>

#include "shell/globals.h"

namespace {
class ResetGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_globals(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGlobals);
    return true;
}();
}  // namespace
