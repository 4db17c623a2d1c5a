#include "platform/db/sql_error_box.h"

namespace platform::db {
namespace {

struct Box {
    SqlErrorSink sink;
    QString text;
    QString words;
};
Box& box() {
    static Box b;
    return b;
}

}  // namespace

void set_sql_error_sink(SqlErrorSink sink) { box().sink = std::move(sink); }

QString last_sql_error_text() { return box().text; }

void clear_sql_error_text() {
    box().text.clear();
    box().words.clear();
}

QString last_sql_failure_words() { return box().words; }

void clear_sql_failure_words() { box().words.clear(); }

QString sql_error_prompt() {
    // No support address exists: the user's supplier is the one to write to.
    return QStringLiteral("数据库操作出错。请将屏幕上的内容复制下来，发送给为您提供本软件的技术支持，以便尽快修正。出错的语句：");
}

QString sql_refusal_text(const QString& sql, const QString& words) {
    return words + QStringLiteral("\r\n没有执行的语句：") + sql;
}

void report_sql_failure(const QString& sql, const QString& error_list, const QString& words) {
    Box& b = box();
    b.words = words;
    // A write refused for a cause the words name (the books held by another
    // program, a full disk, a folder that may not be written) is no fault to
    // send to support, and the engine's English would only say it again.
    b.text = words.isEmpty() ? sql_error_prompt() + sql + QStringLiteral("\r\n") + error_list
                             : sql_refusal_text(sql, words);
    if (b.sink) b.sink(b.text);
}

}  // namespace platform::db
