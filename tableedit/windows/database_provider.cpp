#include "tableedit/windows/database_provider.h"

#include <QSignalBlocker>
#include <algorithm>

namespace tableedit {

using platform::db::TableFile;
using platform::grid::Block;
using platform::grid::DataSource;

DatabaseProvider::DatabaseProvider(QObject* parent) : QObject(parent) {}

DataSource* DatabaseProvider::connect_file() {
    disconnect_file();
    bool opened = false;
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
        data_.reset(0, 0);
        return nullptr;
    }

    shown_fields_.clear();
    QStringList names;
    for (size_t i = 0; i < file_.fields().size(); ++i)
        if (file_.fields()[i].type != platform::db::field_type::kBytes) {
            shown_fields_.push_back(int(i) + 1);
            names << file_.fields()[i].name;
        }
    // Filled quietly, straight from the file; views hear of it once at the end.
    const qint64 count = file_.record_count();
    bool read = false;
    record_ids_.clear();
    record_ids_.reserve(size_t(std::max<qint64>(count, 0)));
    {
        const QSignalBlocker quiet(data_);
        data_.reset(int(std::max<qint64>(count, 0)) + 1, int(names.size()));
        for (int c = 1; c <= int(names.size()); ++c) data_.set_text(1, c, names[c - 1]);
        const Block heading{1, 1, 1, int(names.size())};
        data_.set_font_style(heading, platform::grid::font_style::kBold);
        data_.set_cells_read_only(heading, true);
        data_.set_heading_rows(1);
        read = file_.read_records([&](qint64 id, const QStringList& texts) {
            record_ids_.push_back(id);
            const int row = int(record_ids_.size()) + 1;
            // A record added by another program since the count shows too.
            if (row > data_.row_count()) data_.append_rows(1);
            for (size_t c = 0; c < shown_fields_.size(); ++c) {
                const QString& text = texts[shown_fields_[c] - 1];
                if (!text.isEmpty()) data_.set_text(row, int(c) + 1, text);
            }
        });
        // And one deleted since the count leaves no row behind.
        if (data_.row_count() > int(record_ids_.size()) + 1)
            data_.delete_rows(int(record_ids_.size()) + 2, data_.row_count() - int(record_ids_.size()) - 1);
    }
    if (!read) {
        // A file that cannot be read through is not shown in part.
        disconnect_file();
        data_.reset(0, 0);
        return nullptr;
    }
    data_.redraw();
    return &data_;
}

void DatabaseProvider::disconnect_file() {
    file_.close();
    record_ids_.clear();
    shown_fields_.clear();
}

QStringList DatabaseProvider::field_names() const {
    QStringList names;
    for (int c = 1; c <= data_.column_count(); ++c) names << data_.text(1, c);
    return names;
}

bool DatabaseProvider::write_cell(int row, int column) {
    if (row < 2) return true;  // the heading row is not a record
    if (!connected() || row - 2 >= int(record_ids_.size()) || column < 1 || column > int(shown_fields_.size()))
        return false;          // a cell that belongs to no record and field
    return file_.write_field(record_ids_[size_t(row) - 2], shown_fields_[size_t(column) - 1],
                             data_.text(row, column));
}

bool DatabaseProvider::write_block(const Block& b) {
    // One transaction for the block: every cell that belongs to a record is
    // written even when another cannot be.
    const bool batch = (b.rows > 1 || b.columns > 1) && file_.begin_writes();
    bool ok = true;
    for (int r = b.row; r <= b.last_row(); ++r)
        for (int c = b.column; c <= b.last_column(); ++c) ok = write_cell(r, c) && ok;
    if (batch && !file_.end_writes()) {
        file_.end_writes(false);
        ok = false;
    }
    return ok;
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

bool DatabaseProvider::delete_rows(int first, int count) {
    if (!connected()) return false;
    const int from = std::max(first, 2);
    const int to = std::min(first + count - 1, int(record_ids_.size()) + 1);
    bool ok = true;
    for (int r = to; r >= from; --r) {
        if (!file_.delete_record(record_ids_[size_t(r) - 2])) {
            ok = false;
            continue;
        }
        record_ids_.erase(record_ids_.begin() + (r - 2));
        data_.delete_rows(r, 1);
    }
    return ok;
}

}  // namespace tableedit
