// The accounting program.
#include "accounts/opening_window.h"
#include "shell/login_window.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    // Login opens the opening balances window for a set not yet enabled.
    shell::set_opening_balances_opener(accounts::open_opening_window);
    return shell::program_entry(argc, argv);
}
