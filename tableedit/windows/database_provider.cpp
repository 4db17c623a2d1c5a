/*
 * Mirrors an open table file in a grid data source and keeps the two in step. connect_file opens
 * the file, asking for a password when told to, then fill reads every record into data_ within
 * size bounds. record_ids_ and shown_fields_ map grid rows and columns back to record ids and
 * field numbers. Each write, append or delete runs in one file transaction and changes the grid
 * only after it commits; a failed block write reloads the grid from the file. Once disconnect_file
 * has closed the file, every change is refused.
 */
#include "tableedit/windows/database_provider.h"

#include <QSignalBlocker>
#include <algorithm>
#include <exception>

namespace tableedit {

using platform::db::TableFile;
using platform::grid::Block;
using platform::grid::DataSource;

DatabaseProvider::DatabaseProvider(QObject* parent) : QObject(parent) {}

namespace {

// Counts the fields that become columns. Byte-set fields are skipped, the same filter fill_bounded
// uses to build shown_fields_.
int shown_field_count(const TableFile& file) {
    return int(std::count_if(file.fields().begin(), file.fields().end(), [](const platform::db::TableField& f) {
        return f.type != platform::db::field_type::kBytes;
    }));
}

QString too_many_cells(qint64 records, int fields) {
    return QStringLiteral("数据库太大，无法显示：%1 条记录 × %2 个字段超过 %3 个单元格。")
        .arg(records)
        .arg(fields)
        .arg(DatabaseProvider::kMaxCells);
}

}  // namespace

QString DatabaseProvider::too_large(const TableFile& file) {
    const qint64 records = file.record_count();
    const int fields = shown_field_count(file);
    // records + 1 counts the heading row. For example, 999,999 records of 5 shown fields need
    // exactly 5,000,000 cells and pass, while one more record is refused. A negative count skips
    // the check.
    if (records >= 0 && (records + 1) * fields > kMaxCells) return too_many_cells(records, fields);
    return {};
}

DataSource* DatabaseProvider::connect_file() {
    // Any earlier file is closed and the old refusal cleared first, so refused() speaks only of
    // this attempt.
    disconnect_file();
    refused_.clear();
    bool opened = false;
    // Only the "?" password on a protected file prompts: up to three attempts, stopping at the
    // first cancel or when no prompt is set. Any other password, or "?" on an unprotected file
    // (sent as empty), is tried once.
    if (password == kAskPassword && TableFile::needs_password(file_name)) {
        for (int attempt = 0; attempt < kPasswordAttempts && !opened; ++attempt) {
            const std::optional<QString> typed = ask_password ? ask_password(attempt) : std::nullopt;
            if (!typed) break;
            opened = file_.open(file_name, *typed);
        }
    } else {
        opened = file_.open(file_name, password == kAskPassword ? QString() : password);
    }
    if (!opened) {
        // refused_ stays empty here, so a file that will not open is told apart from one refused
        // for its size.
        data_.reset(0, 0);
        return nullptr;
    }

    if (!fill()) {
        // A file that cannot be read through is not shown in part.
        disconnect_file();
        data_.reset(0, 0);
        return nullptr;
    }
    return &data_;
}

bool DatabaseProvider::fill() {
    // Whatever the reading costs, no exception leaves it: a table that does
    // not fit in memory is refused as one too large.
    try {
        // A false return from fill_bounded passes straight through; only an exception reaches the
        // clean-up below.
        return fill_bounded();
    } catch (const std::exception&) {
        refused_ = QStringLiteral("内存不足，无法显示数据库的记录。");
    }
    // Whatever the reading had built is dropped. The reset is quiet and one redraw follows, so
    // views hear of the emptying once.
    record_ids_.clear();
    {
        const QSignalBlocker quiet(data_);
        data_.reset(0, 0);
    }
    data_.redraw();
    return false;
}

bool DatabaseProvider::fill_bounded() {
    // shown_fields_ holds 1-based field numbers. For example, fields text, bytes, number give
    // shown_fields_ {1, 3}, shown as columns 1 and 2.
    shown_fields_.clear();
    QStringList names;
    for (size_t i = 0; i < file_.fields().size(); ++i)
        if (file_.fields()[i].type != platform::db::field_type::kBytes) {
            shown_fields_.push_back(int(i) + 1);
            names << file_.fields()[i].name;
        }
    // Refused before a cell is made when the records need too many.
    refused_ = too_large(file_);
    if (!refused_.isEmpty()) return false;
    // Filled quietly, straight from the file; views hear of it once at the end.
    const qint64 count = file_.record_count();
    bool read = false;
    record_ids_.clear();
    // A negative count is taken as zero rows; the callback still adds rows as records arrive.
    record_ids_.reserve(size_t(std::max<qint64>(count, 0)));
    {
        const QSignalBlocker quiet(data_);
        // One row more than the records, for the heading. Cells start empty, which is why empty
        // texts are skipped below.
        data_.reset(int(std::max<qint64>(count, 0)) + 1, int(names.size()));
        for (int c = 1; c <= int(names.size()); ++c) data_.set_text(1, c, names[c - 1]);
        const Block heading{1, 1, 1, int(names.size())};
        data_.set_font_style(heading, platform::grid::font_style::kBold);
        data_.set_cells_read_only(heading, true);
        data_.set_heading_rows(1);
        qint64 chars = 0;
        // Each refusal inside returns false to stop the reading; the result of the reading becomes
        // fill_bounded's.
        read = file_.read_records_while([&](qint64 id, const QStringList& texts) {
            record_ids_.push_back(id);
            // Record k (counting from 1) goes to row k + 1, below the heading.
            const int row = int(record_ids_.size()) + 1;
            // A record added by another program since the count shows too,
            // within the same bound.
            if (row > data_.row_count()) {
                // row already counts the heading, so this matches too_large. With 5 fields, the
                // 1,000,000th record (row 1,000,001, 5,000,005 cells) is refused.
                if (qint64(row) * qint64(shown_fields_.size()) > kMaxCells) {
                    refused_ = too_many_cells(qint64(record_ids_.size()), int(shown_fields_.size()));
                    return false;
                }
                data_.append_rows(1);
            }
            for (size_t c = 0; c < shown_fields_.size(); ++c) {
                // texts is indexed by the file's field position from 0, so a shown field numbered
                // n reads texts[n − 1].
                const QString& text = texts[shown_fields_[c] - 1];
                chars += text.size();
                if (!text.isEmpty()) data_.set_text(row, int(c) + 1, text);
            }
            // chars sums text lengths over all records so far and is checked after each whole
            // record, so the last record may pass the limit before the refusal.
            if (chars > kMaxTextChars) {
                refused_ = QStringLiteral("数据库太大，无法显示：记录的文字超过 %1 个字。").arg(kMaxTextChars);
                return false;
            }
            return true;
        });
        // And one deleted since the count leaves no row behind.
        if (data_.row_count() > int(record_ids_.size()) + 1)
            data_.delete_rows(int(record_ids_.size()) + 2, data_.row_count() - int(record_ids_.size()) - 1);
    }
    // Redrawn after the blocker ends, also when the reading was refused part way.
    data_.redraw();
    return read;
}

// Not connected gives false without touching the view.
bool DatabaseProvider::reload() { return connected() && fill(); }

void DatabaseProvider::disconnect_file() {
    // data_ keeps its rows; callers that need it empty reset it themselves, as connect_file does.
    file_.close();
    record_ids_.clear();
    shown_fields_.clear();
}

QStringList DatabaseProvider::field_names() const {
    QStringList names;
    // Read from the heading row of data_, so it reflects the last fill, not the file as it is now.
    for (int c = 1; c <= data_.column_count(); ++c) names << data_.text(1, c);
    return names;
}

// If begin_writes fails, change never runs. If change or the commit fails, the transaction is
// ended through end_writes(false).
bool DatabaseProvider::in_one_transaction(const std::function<bool()>& change) {
    if (!file_.begin_writes()) return false;
    if (change() && file_.end_writes()) return true;
    file_.end_writes(false);
    return false;
}

bool DatabaseProvider::write_cell(int row, int column) {
    if (row < 2) return true;  // the heading row is not a record
    if (row - 2 >= int(record_ids_.size()) || column < 1 || column > int(shown_fields_.size()))
        return false;          // a cell that belongs to no record and field
    // Row r maps to record_ids_[r − 2] and column c to shown_fields_[c − 1]. For example, row 2,
    // column 1 is the first record's first shown field.
    return file_.write_field(record_ids_[size_t(row) - 2], shown_fields_[size_t(column) - 1],
                             data_.text(row, column));
}

DatabaseProvider::Outcome DatabaseProvider::write_block(const Block& b) {
    if (!connected()) return Outcome::failed;
    // Stops at the first cell that fails, which fails the whole transaction. Heading cells pass
    // without a write.
    const bool written = in_one_transaction([&] {
        for (int r = b.row; r <= b.last_row(); ++r)
            for (int c = b.column; c <= b.last_column(); ++c)
                if (!write_cell(r, c)) return false;
        return true;
    });
    if (written) return Outcome::done;
    // Reloading puts the file's texts back over the edits that did not reach it.
    reload();
    return Outcome::failed;
}

std::optional<int> DatabaseProvider::append_record() {
    if (!connected()) return std::nullopt;
    const std::optional<qint64> id = file_.append_record();
    if (!id) return std::nullopt;
    // Rows shown past the records (none normally) stay below the new one.
    const int row = int(record_ids_.size()) + 2;
    data_.insert_rows(row, 1);
    record_ids_.push_back(*id);
    return row;
}

DatabaseProvider::Outcome DatabaseProvider::append_rows_of(const DataSource& other) {
    if (!connected()) return Outcome::failed;
    const int fields = int(shown_fields_.size());
    // Checked before any record is made. With 3 shown fields, a text in column 4 of any row
    // refuses the whole append.
    for (int r = 1; r <= other.row_count(); ++r)
        for (int c = fields + 1; c <= other.column_count(); ++c)
            if (!other.text(r, c).isEmpty()) return Outcome::beyond_fields;
    std::vector<qint64> ids;
    // Ids are collected inside the transaction, but record_ids_ and the grid change only after it
    // commits.
    const bool written = in_one_transaction([&] {
        for (int r = 1; r <= other.row_count(); ++r) {
            const std::optional<qint64> id = file_.append_record();
            if (!id) return false;
            ids.push_back(*id);
            // Fields past other's width stay empty, and empty texts are not written.
            for (int c = 1; c <= std::min(fields, other.column_count()); ++c) {
                const QString text = other.text(r, c);
                if (!text.isEmpty() && !file_.write_field(*id, shown_fields_[size_t(c) - 1], text)) return false;
            }
        }
        return true;
    });
    if (!written) return Outcome::failed;
    // The new rows go right after the last record row, as in append_record.
    const int first = int(record_ids_.size()) + 2;
    // Quiet for the inserts and texts; the redraw at the end tells views once.
    const QSignalBlocker quiet(data_);
    data_.insert_rows(first, int(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        record_ids_.push_back(ids[i]);
        for (int c = 1; c <= std::min(fields, other.column_count()); ++c)
            data_.set_text(first + int(i), c, other.text(int(i) + 1, c));
    }
    data_.redraw();
    return Outcome::done;
}

DatabaseProvider::Outcome DatabaseProvider::delete_rows(int first, int count) {
    if (!connected()) return Outcome::failed;
    // Clamped to record rows. For example, first 1 and count 3 with 5 records gives rows 2 to 3. A
    // range that lies wholly on the heading or past the records changes nothing and counts as
    // done.
    const int from = std::max(first, 2);
    const int to = std::min(first + count - 1, int(record_ids_.size()) + 1);
    if (from > to) return Outcome::done;
    const bool deleted = in_one_transaction([&] {
        for (int r = from; r <= to; ++r)
            if (!file_.delete_record(record_ids_[size_t(r) - 2])) return false;
        return true;
    });
    if (!deleted) return Outcome::failed;
    // Row r's id sits at index r − 2, so rows from…to are indices from − 2 to to − 2, erased as
    // the half-open range [from − 2, to − 1).
    record_ids_.erase(record_ids_.begin() + (from - 2), record_ids_.begin() + (to - 1));
    data_.delete_rows(from, to - from + 1);
    return Outcome::done;
}

}  // namespace tableedit
