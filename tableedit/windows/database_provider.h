#pragma once
// The database provider: shows a table file (platform/db/table_file.h) in a
// data source of its own and writes each edit back to the file at once.
// The data source has one bold, read-only heading row of the field names
// (byte-set fields are not shown), then one row per record in file order.
// The table file stays open while the provider is connected.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/db/table_file.h"
#include "platform/grid/data_source.h"

namespace tableedit {

class DatabaseProvider : public QObject {
    Q_OBJECT
public:
    // Asks for a protected file's password (attempt 0, 1, 2); nothing when cancelled.
    using PasswordPrompt = std::function<std::optional<QString>(int attempt)>;
    static constexpr int kPasswordAttempts = 3;
    // The password that means: ask when the file is protected.
    inline static const QString kAskPassword = QStringLiteral("?");

    explicit DatabaseProvider(QObject* parent = nullptr);

    QString file_name;
    QString password;
    PasswordPrompt ask_password;

    // What the shown records may hold: cells (one per record and shown
    // field, each costing some 60 bytes however short its text) and the
    // texts in them. A table file declares far more in a few bytes (fields
    // added to its records afterwards cost nothing in the file).
    static constexpr qint64 kMaxCells = 5'000'000;
    static constexpr qint64 kMaxTextChars = 128 << 20;

    // Why the records of an open table file cannot be shown, or the empty
    // text when they can (the cells they need are within kMaxCells).
    static QString too_large(const platform::db::TableFile& file);

    // Opens file_name with password (asking when it is "?") and fills the
    // data source; null when the file does not open as a table file or its
    // records cannot be shown, refused() then telling why when it is not
    // the file itself.
    platform::grid::DataSource* connect_file();
    const QString& refused() const { return refused_; }
    void disconnect_file();
    bool connected() const { return file_.is_open(); }
    platform::grid::DataSource* data_source() { return &data_; }

    // The heading row's field names, in order.
    QStringList field_names() const;

    // What a change of the table file came to. Every change is one
    // transaction: it is made whole or not at all, and the view changes only
    // when the file did.
    enum class Outcome {
        done,
        failed,          // the file refused it (locked, read-only, a constraint…)
        beyond_fields,   // texts lie in columns that have no field
    };

    // Writes the shown texts of a block's cells to their records (the
    // heading row is not a record and is skipped). On failure the view is
    // read again from the file, so that it shows what the file holds.
    Outcome write_block(const platform::grid::Block& block);
    // Appends a record at the end of the file and a row for it; its row.
    std::optional<int> append_record();
    // Appends one record per row of `other`, its columns' texts in the shown
    // fields in order; refused when a text lies beyond the last shown field.
    Outcome append_rows_of(const platform::grid::DataSource& other);
    // Deletes the records of rows first…first + count − 1 (not the heading row).
    Outcome delete_rows(int first, int count);
    // Fills the view again from the open file; false when it cannot be read.
    bool reload();

private:
    // Fills the view from the open file; false when it cannot be read through.
    bool fill();
    bool fill_bounded();
    // Runs `change` in one transaction, committed when it returns true.
    bool in_one_transaction(const std::function<bool()>& change);
    // Writes one shown cell to its record.
    bool write_cell(int row, int column);

    QString refused_;
    std::vector<qint64> record_ids_;  // of rows 2, 3, …
    std::vector<int> shown_fields_;   // the file's field numbers of columns 1, 2, …
    platform::db::TableFile file_;
    platform::grid::DataSource data_;
};

}  // namespace tableedit
