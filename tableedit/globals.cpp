/*
 * Resets every table value by expanding the list into value-initialising assignments.
 */
#include "tableedit/globals.h"

void reset_tableedit_globals() {
#define VARNEL_RESET_VALUE(type, name) name = type{};
    VARNEL_TABLEEDIT_VALUES(VARNEL_RESET_VALUE)
#undef VARNEL_RESET_VALUE
}
