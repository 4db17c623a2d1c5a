// The accounting program.
#include "shell/program.h"

int main(int argc, char** argv) { return shell::program_entry(argc, argv); }
