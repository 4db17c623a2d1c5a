#pragma once
// The accounting program's start and end: the process entry; the plain
// routines of the shut-down that the main window runs when it closes are in
// shell/shutdown.h.
#include "shell/shutdown.h"

namespace shell {

// The process entry: program-wide values in their start state, the main
// window created and shown, the event loop until that window is destroyed.
int program_entry(int argc, char** argv);

}  // namespace shell
