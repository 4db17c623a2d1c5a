// Every test of the table editor starts from its program-wide values' start state.
#include <gtest/gtest.h>

#include "tableedit/globals.h"

namespace {
class ResetTableEditGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_tableedit_globals(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetTableEditGlobals);
    return true;
}();
}  // namespace
