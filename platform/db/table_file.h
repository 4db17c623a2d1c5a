#pragma once
// A table file (.qdb): one table of records in an SQLite file, optionally
// protected by a password; see TABLE_FILE.md. Fields count from 1.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

struct sqlite3;

namespace platform::db {

namespace field_type {
constexpr int kText = 10, kInteger = 3, kReal = 6, kBytes = 11;
}

struct TableField {
    QString name;
    int type = field_type::kText;
};

class TableFile {
public:
    TableFile() = default;
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Whether a table file asks for a password (false for anything that is
    // not a table file).
    static bool needs_password(const QString& path);

    // Opens a table file; a protected one only with its password. Refuses
    // anything that is not a regular file holding a table file.
    bool open(const QString& path, const QString& password);
    void close();
    bool is_open() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    const std::vector<TableField>& fields() const { return fields_; }
    // Number of records; -1 when the file could not be read.
    qint64 record_count() const;

    // Every record in order: its id and the texts of its fields (byte-set
    // fields give the empty text). False when the file could not be read.
    bool read_records(const std::function<void(qint64 id, const QStringList& texts)>& each) const;
    // The same, stopping (with false) as soon as `each` returns false.
    bool read_records_while(const std::function<bool(qint64 id, const QStringList& texts)>& each) const;
    // Writes one field of one record.
    bool write_field(qint64 id, int field, const QString& text);
    // Appends an empty record; its id.
    std::optional<qint64> append_record();
    bool delete_record(qint64 id);
    // Many writes as one: begun, then committed (or rolled back when
    // `keep` is false). Single writes outside stand on their own.
    bool begin_writes();
    bool end_writes(bool keep = true);
    // The text of one field of one record, as read_records gives it.
    std::optional<QString> read_field(qint64 id, int field) const;

    // Makes a new table file (replacing nothing: fails when the path exists).
    // An empty password leaves it unprotected.
    static bool create(const QString& path, const std::vector<TableField>& fields,
                       const QString& password = {});

private:
    static sqlite3* open_handle(const QString& path);
    bool read_fields();

    sqlite3* db_ = nullptr;
    QString path_;
    std::vector<TableField> fields_;
};

}  // namespace platform::db
