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
// for the person (platform/db/failure_words.h), "" when nothing more is known;
// with words the text is sql_refusal_text instead: the cause is no fault of
// the program, so neither the prompt nor the engine's text is shown.
void report_sql_failure(const QString& sql, const QString& error_list, const QString& words = {});

// What the box shows for a write refused for the cause `words` names: the
// words, then the statement that did not run.
QString sql_refusal_text(const QString& sql, const QString& words);

// The words of the last failure ("" when it had none, and after
// clear_sql_error_text); a window adds them to its own message
// (with_last_failure_words, platform/db/failure_words.h).
QString last_sql_failure_words();
// Forgets the words alone, before an operation whose message adds them.
void clear_sql_failure_words();

}  // namespace platform::db
