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

    // Opens file_name with password (asking when it is "?") and fills the
    // data source; null when the file does not open as a table file.
    platform::grid::DataSource* connect_file();
    void disconnect_file();
    bool connected() const { return file_.is_open(); }
    platform::grid::DataSource* data_source() { return &data_; }

    // The heading row's field names, in order.
    QStringList field_names() const;

    // Writes a shown cell's text to its record; true for the heading row,
    // false when the write failed or the cell belongs to no record and field
    // (rows or columns added to the view only).
    bool write_cell(int row, int column);
    // Writes every cell of a block.
    bool write_block(const platform::grid::Block& block);
    // Appends a record at the end of the file and a row for it; its row.
    std::optional<int> append_record();
    // Deletes the records of rows first…first + count − 1 (not the heading row).
    bool delete_rows(int first, int count);

private:
    std::vector<qint64> record_ids_;  // of rows 2, 3, …
    std::vector<int> shown_fields_;   // the file's field numbers of columns 1, 2, …
    platform::db::TableFile file_;
    platform::grid::DataSource data_;
};

}  // namespace tableedit
