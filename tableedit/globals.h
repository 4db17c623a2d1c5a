#pragma once
// The table editor's program-wide values, in one table that defines them
// and drives their reset (as shell/globals.h does for the accounting
// program). Start state: every number 0, every text empty.
#include <QString>

#define VARNEL_TABLEEDIT_VALUES(X)                                                                            \
    X(int, g_table_modified)       /* 1: the in-memory table has changes not yet saved */                    \
    X(QString, g_table_file_name)  /* template last loaded or saved; empty: untitled */                      \
    X(QString, g_template_folder)  /* folder of the template file last chosen in a dialog; empty: none yet */ \
    /* requests and results of the colour window */                                                          \
    X(QString, g_colour_prompt)    /* the prompt it shows */                                                 \
    X(int, g_colour_chosen)        /* 1: it was confirmed */                                                 \
    X(int, g_chosen_colour)        /* the colour picked (0x00BBGGRR), valid when confirmed */

#define VARNEL_DEFINE_VALUE(type, name) inline type name{};
VARNEL_TABLEEDIT_VALUES(VARNEL_DEFINE_VALUE)
#undef VARNEL_DEFINE_VALUE

// Puts every value of the table above back into its start state.
void reset_tableedit_globals();
