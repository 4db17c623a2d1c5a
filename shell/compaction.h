#pragma once
// Compacting a data set's database and the messages of its results.
#include <QString>

namespace shell {

// Compacts a database file into a new copy that replaces it only once whole:
// 0 done, 1 the engine cannot be used, 2 the file was refused (held by
// another connection, not a database, wrong password), 3 the copy could not
// replace the file. Without `use_password` the file is opened with no password.
int compact_access_database(const QString& file, const QString& password, bool use_password);

// The message of a compaction result code.
QString compaction_message(int code);

}  // namespace shell
