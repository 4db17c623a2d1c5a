// The grid-template editor.
#include "tableedit/windows/main_window.h"

int main(int argc, char** argv) { return tableedit::program_entry_tableedit(argc, argv); }
