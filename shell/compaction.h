#pragma once
// Compacting a data set's database and the messages of its results.
#include <QString>

namespace shell {

// The result of a compaction refused before it began: the year's hold (see
// shell::ProgramHold) was not had.
inline constexpr int kCompactionHoldRefused = 4;

// Compacts a database file of a year folder into a new copy that replaces it
// only once whole: 0 done, 1 the engine cannot be used, 2 the file was
// refused (held by another connection, not a database, wrong password), 3
// the copy could not replace the file, kCompactionHoldRefused another
// program has the year (or this one lost its hold), with the hold's words in
// `hold_refusal`. Without `use_password` the file is opened with no password.
int compact_access_database(const QString& file, const QString& password, bool use_password,
                            QString* hold_refusal = nullptr);

// The message of a compaction result code: for kCompactionHoldRefused, the
// hold's words.
QString compaction_message(int code, const QString& hold_refusal = {});

}  // namespace shell
