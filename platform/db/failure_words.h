#pragma once
// Why a write failed, in the user's words. The database engine and the
// system speak English ("database or disk is full", "attempt to write a
// readonly database"); a person reads what happened and what to do. Such a
// cause is no fault of the program: the SQL error box shows the words alone
// (sql_error_box.h), and the engine's text stays in the connection's error
// list for whoever helps them.
#include <QString>

struct sqlite3;

namespace platform::db {

// %1: the folder.
inline const QString kDiskFullWords = QStringLiteral("磁盘已满：文件夹 %1 所在的磁盘没有足够的空间，请腾出空间后再试。");
inline const QString kNotWritableWords = QStringLiteral("文件夹 %1 或其中的文件不能写入（只读或没有权限）。");
inline const QString kHeldWords =
    QStringLiteral("账套正在另一个程序中使用，等待后仍未能写入。请先在另一个程序中退出该账套，再重做这一步。");
// %1: the database file.
inline const QString kFileReplacedWords =
    QStringLiteral("账套文件 %1 已被替换或移走（例如恢复了备份），请退出程序后重新登录。");
// %1: the file, %2: the system's reason.
inline const QString kReadWriteWords = QStringLiteral("读写文件 %1 时出错：%2");

// The message followed by the words on a line of their own (the message
// alone when there are none).
QString with_failure_words(const QString& message, const QString& words);

// The message of a write that failed followed by the words of the last
// failure a connection reported (sql_error_box.h). An operation clears
// them as it starts (clear_sql_failure_words), so its message never takes
// the words of an earlier one.
QString with_last_failure_words(const QString& message);

// The words for a system error number (errno) met writing into `folder`:
// a full disk or a folder that may not be written; "" for any other error.
QString system_error_words(int error, const QString& folder);

// What stands in the way of writing `needed_bytes` into `folder`: a full
// disk or a folder that may not be written; "" when neither is seen.
QString folder_write_problem(const QString& folder, long long needed_bytes = 0);

// The words for the last failure on a connection to the database `path`
// ("" when the engine's text says enough, such as a mistake in a statement).
QString sqlite_failure_words(sqlite3* db, const QString& path);

}  // namespace platform::db
