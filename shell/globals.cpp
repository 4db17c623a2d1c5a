/*
 * Returns each value listed in the globals tables to its value-initialised start state.
 */
#include "shell/globals.h"

void reset_globals() {
// Each X(type, name) table line becomes name = type{};, so an int becomes 0 and a QString empty.
#define VARNEL_RESET_VALUE(type, name) name = type{};
    VARNEL_ALL_VALUES(VARNEL_RESET_VALUE)
#undef VARNEL_RESET_VALUE
}
