#pragma once
// Closing the open account set (back to the state in which nobody is logged
// in) and compacting its database from the menu.
#include <QString>

namespace shell {

// Clears the login context, empties status-bar parts 1 to 3, closes the main
// connection, disables the six workflow buttons and shows that no set is open.
// Other windows stay open and the menus stay as they are.
void close_account_set();

// The menu item 压缩套账缩小存储: compacts the open year data set's database
// and reports the result; the main connection is connected again afterwards.
void main_menu_compact_account_set_selected();

// Compacts a database file into a new copy that replaces it only once whole:
// 0 done, 1 the engine cannot be used, 2 the file was refused (held by
// another connection, not a database, wrong password), 3 the copy could not
// replace the file. Without `use_password` the file is opened with no password.
int compact_access_database(const QString& file, const QString& password, bool use_password);

// The message of a compaction result code.
QString compaction_message(int code);

}  // namespace shell
