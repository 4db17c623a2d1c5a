// The accounting program: the shell with the windows of every subsystem. It
// sits above every code folder, so it is the one place that knows them all.
#include "accounts/windows/window_openers.h"
#include "books/windows/window_openers.h"
#include "closing/windows/window_openers.h"
#include "review/windows/window_openers.h"
#include "shell/windows/program.h"
#include "shell/windows/window_openers.h"
#include "statements/windows/window_openers.h"
#include "stock_assets/windows/window_openers.h"
#include "vouchers/windows/window_openers.h"

int main(int argc, char** argv) {
    shell::install_window_openers();
    accounts::install_window_openers();
    vouchers::install_window_openers();
    closing::install_window_openers();
    books::install_window_openers();
    statements::install_window_openers();
    review::install_window_openers();
    stock_assets::install_window_openers();
    return shell::program_entry(argc, argv);
}
