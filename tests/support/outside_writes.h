#pragma once
// Tests write only inside their own folders: the run folder of each test, the
// home and the temporary folder of the test program (see test_main.cpp). This
// check, run once at the end of a test program, fails the program when
// something was written outside them anyway:
// - in the system's temporary folder, a new entry with a name our code writes
//   (exports, backups, databases, settings); other programs, parallel test
//   programs among them, leave other names there, which are not ours to judge;
// - in the installation the build produced (its run folder), any change.
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// The check as a GoogleTest environment; `system_temp` is the temporary
// folder as it was before the test program pointed TMPDIR at its own.
::testing::Environment* outside_writes_check(const QString& system_temp);

}  // namespace testsupport
