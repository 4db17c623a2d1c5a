#pragma once
// Closing the open account set (back to the state in which nobody is logged
// in) and compacting its database from the menu (the compaction itself is in
// shell/compaction.h).
#include "shell/compaction.h"

namespace shell {

// Clears the login context, empties status-bar parts 1 to 3, closes the main
// connection, disables the six workflow buttons and shows that no set is open.
// Other windows stay open and the menus stay as they are.
void close_account_set();

// The menu item 压缩套账缩小存储: compacts the open year data set's database
// and reports the result; the main connection is connected again afterwards.
void main_menu_compact_account_set_selected();

}  // namespace shell
