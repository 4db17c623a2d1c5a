#include "platform/workbook/workbook.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/zip/staging.h"

namespace platform::workbook {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

bool inside_sheet(CellRef cell) {
    return cell.row >= 0 && cell.row < int(LXW_ROW_MAX) && cell.col >= 0 &&
           cell.col < int(LXW_COL_MAX);
}

// "#,##0" followed by the decimal places asked for.
std::string number_format(int decimals) {
    std::string format = "#,##0";
    if (decimals > 0) format += "." + std::string(size_t(decimals), '0');
    return format;
}

}  // namespace

std::optional<CellRef> parse_cell_name(std::string_view name) {
    size_t pos = 0;
    long col = 0;
    for (char c; pos < name.size() && (c = char(name[pos] | 0x20)) >= 'a' && c <= 'z'; ++pos)
        if ((col = col * 26 + (c - 'a' + 1)) > long(LXW_COL_MAX)) return std::nullopt;
    const size_t letters = pos;
    long row = 0;
    for (; pos < name.size() && name[pos] >= '0' && name[pos] <= '9'; ++pos)
        if ((row = row * 10 + (name[pos] - '0')) > long(LXW_ROW_MAX)) return std::nullopt;
    if (letters == 0 || row == 0 || pos != name.size()) return std::nullopt;
    return CellRef{int(row - 1), int(col - 1)};
}

bool Workbook::set_text(CellRef cell, std::string text) {
    if (!inside_sheet(cell)) return false;
    cells_[{cell.row, cell.col}] = std::move(text);
    return true;
}

bool Workbook::set_text(std::string_view cell_name, std::string text) {
    const auto cell = parse_cell_name(cell_name);
    return cell && set_text(*cell, std::move(text));
}

bool Workbook::set_number(CellRef cell, double value, int decimals) {
    if (!inside_sheet(cell)) return false;
    cells_[{cell.row, cell.col}] = Number{value, decimals};
    return true;
}

void Workbook::set_column_width(int col, double width) {
    if (col >= 0 && col < int(LXW_COL_MAX)) widths_[col] = width;
}

bool Workbook::save(const fs::path& file, std::string* error) const {
    zip::StagedFile staged(file);
    if (!staged.ready(error)) return false;
    lxw_workbook* book = workbook_new(staged.path().c_str());
    if (!book) return fail(error, "无法建立工作簿：" + file.string());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error first_error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    auto check = [&](lxw_error rc) {
        if (first_error == LXW_NO_ERROR) first_error = rc;
    };

    std::map<int, lxw_format*> formats;  // by decimal places
    auto format_for = [&](int decimals) -> lxw_format* {
        if (decimals < 0) return nullptr;
        lxw_format*& format = formats[decimals];
        if (!format && (format = workbook_add_format(book)))
            format_set_num_format(format, number_format(decimals).c_str());
        return format;
    };

    for (const auto& [col, width] : widths_)
        if (sheet) check(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr));
    for (const auto& [at, value] : cells_) {
        if (!sheet) break;
        const auto [row, col] = at;
        if (const auto* text = std::get_if<std::string>(&value))
            check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), text->c_str(), nullptr));
        else {
            const Number& number = std::get<Number>(value);
            check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), number.value,
                                         format_for(number.decimals)));
        }
    }
    const lxw_error closed = workbook_close(book);
    if (first_error == LXW_NO_ERROR) first_error = closed;
    if (first_error != LXW_NO_ERROR)
        return fail(error, "无法写入工作簿：" + file.string() + "（" + lxw_strerror(first_error) + "）");
    return staged.commit(error);
}

std::optional<fs::path> Workbook::save_new(const fs::path& folder, std::string_view stem,
                                           std::string* error) const {
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::temp_directory_path(ec) : folder;
    std::string base(stem);
    for (char& c : base)
        if (c == '/') c = '_';  // a name, never a path
    for (int n = 1; n < 10000; ++n) {
        const fs::path file =
            dir / (base + (n > 1 ? "(" + std::to_string(n) + ")" : "") + ".xlsx");
        // Claiming the name first keeps two exports from choosing the same one.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        ::close(fd);
        if (save(file, error)) return file;
        ::unlink(file.c_str());
        return std::nullopt;
    }
    fail(error, "无法建立文件：" + (dir / base).string() + "（" + std::strerror(errno) + "）");
    return std::nullopt;
}

}  // namespace platform::workbook
