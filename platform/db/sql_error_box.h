#pragma once
// The SQL error box: every failing statement, query or recordset write is
// reported here, and the caller goes on. The data layer knows no window: the
// main window plugs a sink in that shows the text in its box (the box is
// never hidden again, its whole text replaced at every failure).
#include <QString>

#include <functional>

namespace platform::db {

using SqlErrorSink = std::function<void(const QString& text)>;

// Replaces the sink (an empty function: none).
void set_sql_error_sink(SqlErrorSink sink);

// The text of the last failure ("" until one happened).
QString last_sql_error_text();
// Forgets it (tests).
void clear_sql_error_text();

// The fixed prompt that begins every error text.
QString sql_error_prompt();

// Writes prompt + the SQL text exactly as the program built it + CR LF +
// the error list, and hands it to the sink. `words`: what the failure means
// for the person (platform/db/failure_words.h), "" when nothing more is known.
void report_sql_failure(const QString& sql, const QString& error_list, const QString& words = {});

// The words of the last failure ("" when it had none, and after
// clear_sql_error_text); a window adds them to its own message.
QString last_sql_failure_words();
// Forgets the words alone, before an operation whose message adds them.
void clear_sql_failure_words();

}  // namespace platform::db
