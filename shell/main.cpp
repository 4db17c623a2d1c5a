// The accounting program: the shell with the windows of every subsystem.
#include "accounts/window_openers.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    accounts::install_window_openers();
    return shell::program_entry(argc, argv);
}
