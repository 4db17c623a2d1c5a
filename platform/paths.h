#pragma once
#include <QString>

namespace platform {

// The program's run folder, always with a trailing "/".
// It is the executable's folder, unless the environment variable
// VARNEL_RUN_DIR names another one (tests and tools use that so that each
// test works in a folder of its own).
QString run_dir();

// Points the run folder somewhere else for the rest of the process
// (an empty text goes back to the executable's folder).
void set_run_dir_override(const QString& dir);

}  // namespace platform
