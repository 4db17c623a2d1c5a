/*
 * Keeps one sheet in memory and writes it as an .xlsx file with libxlsxwriter only when saved. The
 * sheet is held as sorted maps of cells, widths and heights, a list of merged ranges and a list of
 * formats without duplicates. Setters check each cell against the library's sheet bounds and store
 * it under (row, column). add_format hands out indices, and index 0 is the default look, which
 * needs no library format. write makes library formats lazily, then lays down sizes, merged ranges
 * and cells in row-major order, keeping the first library error. save and save_new wrap write in a
 * staged hidden file from platform::zip.
 */
#include "platform/workbook/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/text/system_words.h"
#include "platform/zip/staging.h"

namespace platform::workbook {

namespace fs = std::filesystem;

namespace {

// Stores the reason only when the caller asked for one; returning false lets callers write `return
// fail(...)`.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// LXW_ROW_MAX and LXW_COL_MAX are counts, so valid indices stop one below each.
bool inside_sheet(CellRef cell) {
    return cell.row >= 0 && cell.row < int(LXW_ROW_MAX) && cell.col >= 0 &&
           cell.col < int(LXW_COL_MAX);
}

uint8_t line_style(Line line) {
    switch (line) {
    case Line::none: return LXW_BORDER_NONE;
    case Line::thin: return LXW_BORDER_THIN;
    case Line::medium: return LXW_BORDER_MEDIUM;
    case Line::thick: return LXW_BORDER_THICK;
    case Line::dashed: return LXW_BORDER_DASHED;
    case Line::dotted: return LXW_BORDER_DOTTED;
    case Line::double_line: return LXW_BORDER_DOUBLE;
    }
    // Reached only for a value outside the enum.
    return LXW_BORDER_NONE;
}

// The workbook's format for one of ours; nothing for the default look.
lxw_format* make_format(lxw_workbook* book, const Format& f) {
    // A default Format gives nullptr, and so does a failed allocation; such a cell is written
    // without a format and shows the default look.
    if (f == Format{}) return nullptr;
    lxw_format* x = workbook_add_format(book);
    if (!x) return nullptr;
    if (!f.font_name.empty()) format_set_font_name(x, f.font_name.c_str());
    if (f.font_size > 0) format_set_font_size(x, f.font_size);
    if (f.bold) format_set_bold(x);
    if (f.italic) format_set_italic(x);
    if (f.underline) format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if (f.strikeout) format_set_font_strikeout(x);
    if (f.font_colour >= 0) format_set_font_color(x, lxw_color_t(f.font_colour));
    if (f.fill_colour >= 0) {
        // The fill colour shows only with a pattern, so a solid one is set first.
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, lxw_color_t(f.fill_colour));
    }
    // general and bottom are the library's defaults and need no call.
    switch (f.horizontal) {
    case HAlign::general: break;
    case HAlign::left: format_set_align(x, LXW_ALIGN_LEFT); break;
    case HAlign::centre: format_set_align(x, LXW_ALIGN_CENTER); break;
    case HAlign::right: format_set_align(x, LXW_ALIGN_RIGHT); break;
    }
    switch (f.vertical) {
    case VAlign::bottom: break;
    // format_set_align takes both the horizontal and the vertical constants, so both switches use
    // it.
    case VAlign::top: format_set_align(x, LXW_ALIGN_VERTICAL_TOP); break;
    case VAlign::centre: format_set_align(x, LXW_ALIGN_VERTICAL_CENTER); break;
    }
    if (f.wrap) format_set_text_wrap(x);
    if (f.left != Line::none) format_set_left(x, line_style(f.left));
    if (f.top != Line::none) format_set_top(x, line_style(f.top));
    if (f.right != Line::none) format_set_right(x, line_style(f.right));
    if (f.bottom != Line::none) format_set_bottom(x, line_style(f.bottom));
    if (f.diagonal != Diagonal::none) {
        format_set_diag_type(x, f.diagonal == Diagonal::up     ? LXW_DIAGONAL_BORDER_UP
                                : f.diagonal == Diagonal::down ? LXW_DIAGONAL_BORDER_DOWN
                                                               : LXW_DIAGONAL_BORDER_UP_DOWN);
        // Diagonals are always drawn thin, whatever the side lines are.
        format_set_diag_border(x, LXW_BORDER_THIN);
    }
    if (!f.number_format.empty()) format_set_num_format(x, f.number_format.c_str());
    return x;
}

}  // namespace

double column_width_for_mm(double millimetres) {
    // Excel shows a width of w characters as w * 7 + 5 pixels (w ≥ 1), or
    // w * 12 pixels below one character.
    const double pixels = std::round(std::max(0.0, millimetres) / 25.4 * 96);
    // 25.4 mm is 96 pixels, giving (96 - 5) / 7 = 13 characters; 2 mm rounds to 8 pixels, below
    // 12, giving 8 / 12 ≈ 0.67.
    return pixels >= 12 ? (pixels - 5) / 7 : pixels / 12;
}

double row_height_for_mm(double millimetres) {
    // Points are 1/72 inch, kept to hundredths: 10 mm is 28.346… points, giving 28.35.
    return std::round(std::max(0.0, millimetres) / 25.4 * 72 * 100) / 100;
}

std::string thousands_format(int decimals) {
    // An empty number format means General; 3 gives "#,##0.000".
    if (decimals < 0) return {};
    std::string format = "#,##0";
    if (decimals > 0) format += "." + std::string(size_t(decimals), '0');
    return format;
}

std::optional<Amount> amount_in_text(std::string_view text) {
    std::string_view t = text;
    const bool negative = !t.empty() && t.front() == '-';
    if (negative) t.remove_prefix(1);
    const size_t dot = t.find('.');
    // Exactly two characters must follow the first dot: "12.5" leaves 2 and "2026.11.30" leaves 6,
    // so both are refused.
    if (dot == std::string_view::npos || t.size() - dot != 3) return std::nullopt;
    const std::string_view whole = t.substr(0, dot), cents = t.substr(dot + 1);
    auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(cents)) return std::nullopt;
    // The whole part: "0", or digits not starting with 0, grouped by "," in
    // threes after a first group of one to three digits, or not at all.
    std::string plain;
    const bool grouped = whole.find(',') != std::string_view::npos;
    size_t at = 0;
    // Each group before a comma has one to three digits, and every group but the first has exactly
    // three. "1234,567" fails on its first group; "1,00.00" fails below, because its last group
    // has two digits.
    for (size_t comma; (comma = whole.find(',', at)) != std::string_view::npos; at = comma + 1) {
        const std::string_view group = whole.substr(at, comma - at);
        if (!digits(group) || group.size() > 3 || (at > 0 && group.size() != 3)) return std::nullopt;
        plain += group;
    }
    const std::string_view last = whole.substr(at);
    if (!digits(last) || (grouped && last.size() != 3)) return std::nullopt;
    plain += last;
    // This refuses "007" and also "0,123", whose digits joined are "0123".
    if (plain.size() > 1 && plain.front() == '0') return std::nullopt;
    // Whole digits plus the two cents may not pass 15: "1234567890123.45" is accepted, and one
    // more whole digit is refused.
    if (plain.size() + 2 > 15) return std::nullopt;
    const std::string number = plain + "." + std::string(cents);
    Amount amount;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), amount.value);
    // The whole rebuilt text must be consumed, so a partial parse never counts as an amount.
    if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    if (negative) {
        if (amount.value == 0) return std::nullopt;  // "-0.00" would show as "0.00"
        amount.value = -amount.value;
    }
    // A plain whole part of four digits or more must not gain separators.
    amount.number_format = grouped || plain.size() <= 3 ? thousands_format(2) : "0.00";
    return amount;
}

std::optional<CellRef> parse_cell_name(std::string_view name) {
    size_t pos = 0;
    long col = 0;
    // OR 0x20 folds upper case to lower. Columns count in bijective base 26: "az" is 1 * 26 + 26 =
    // 52, which is column 51. Each step is checked, so the value never grows without bound.
    for (char c; pos < name.size() && (c = char(name[pos] | 0x20)) >= 'a' && c <= 'z'; ++pos)
        if ((col = col * 26 + (c - 'a' + 1)) > long(LXW_COL_MAX)) return std::nullopt;
    const size_t letters = pos;
    long row = 0;
    for (; pos < name.size() && name[pos] >= '0' && name[pos] <= '9'; ++pos)
        if ((row = row * 10 + (name[pos] - '0')) > long(LXW_ROW_MAX)) return std::nullopt;
    // "12" has no letters, "a0" has row 0 and "A1B" has characters left over, so all three are
    // refused. "E12" gives row 11, column 4.
    if (letters == 0 || row == 0 || pos != name.size()) return std::nullopt;
    return CellRef{int(row - 1), int(col - 1)};
}

FormatId Workbook::add_format(const Format& format) {
    // A new format gets the next index. The map and the vector grow together, so formats_[i] is
    // always the format with id i.
    const auto [at, added] = format_index_.try_emplace(format, int(formats_.size()));
    if (added) formats_.push_back(format);
    return FormatId{at->second};
}

Workbook::Cell* Workbook::cell_at(CellRef cell) {
    // operator[] makes an empty cell (no value, format 0) when none exists, so a lookup through
    // here also creates the entry.
    return inside_sheet(cell) ? &cells_[{cell.row, cell.col}] : nullptr;
}

bool Workbook::set_text(CellRef cell, std::string text, FormatId format) {
    if (!inside_sheet(cell)) return false;
    if (const auto amount = amount_in_text(text)) {
        // Index 0 or an unknown index starts from the default look. The copy only changes its
        // number format, and add_format reuses an identical one.
        Format look = format.index > 0 && format.index < int(formats_.size()) ? formats_[size_t(format.index)]
                                                                             : Format{};
        look.number_format = amount->number_format;
        return set_number(cell, amount->value, add_format(look));
    }
    Cell* c = cell_at(cell);
    *c = Cell{std::move(text), format.index};
    return true;
}

bool Workbook::set_text(std::string_view cell_name, std::string text, FormatId format) {
    const auto cell = parse_cell_name(cell_name);
    return cell && set_text(*cell, std::move(text), format);
}

bool Workbook::set_number(CellRef cell, double value, int decimals) {
    Format format;
    // A negative count gives the default Format, which is id 0.
    format.number_format = thousands_format(decimals);
    return set_number(cell, value, add_format(format));
}

bool Workbook::set_number(CellRef cell, double value, FormatId format) {
    Cell* c = cell_at(cell);
    if (!c) return false;
    *c = Cell{value, format.index};
    return true;
}

bool Workbook::set_format(CellRef cell, FormatId format) {
    Cell* c = cell_at(cell);
    if (!c) return false;
    // The entry is created when absent. Because of that, a cell inside a merged range keeps this
    // format in write, even the default, instead of taking the first cell's.
    c->format = format.index;
    return true;
}

bool Workbook::merge(CellRef first, CellRef last) {
    // first must be the top-left corner and last the bottom-right.
    if (!inside_sheet(first) || !inside_sheet(last) || first.row > last.row || first.col > last.col ||
        first == last)
        return false;
    // Two rectangles meet only when both their rows and their columns overlap. Against A1:B2,
    // B2:C3 is refused, while B3:C4 shares no row and is accepted.
    for (const Range& m : merges_)
        if (first.row <= m.last.row && m.first.row <= last.row && first.col <= m.last.col &&
            m.first.col <= last.col)
            return false;
    merges_.push_back({first, last});
    return true;
}

void Workbook::set_column_width(int col, double width) {
    // A negative width is stored as 0, which write turns into a hidden column.
    if (col >= 0 && col < int(LXW_COL_MAX)) widths_[col] = std::max(0.0, width);
}

void Workbook::set_row_height(int row, double points) {
    if (row >= 0 && row < int(LXW_ROW_MAX)) heights_[row] = std::max(0.0, points);
}

bool Workbook::save(const fs::path& file, std::string* error) const {
    // A bare file name means the current folder.
    zip::remove_abandoned_files(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ".xlsx");
    zip::StagedFile staged(file);
    // The order matters: the staging file must exist, then the workbook is written into it, then
    // commit renames it over `file`.
    return staged.ready(error) && write(staged.path(), file, error) && staged.commit(error);
}

bool Workbook::write(const fs::path& path, const fs::path& file, std::string* error) const {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) return fail(error, "无法建立工作簿：" + file.string());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Without a sheet nothing is written, but the book is still closed so the library frees it.
    lxw_error first_error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Later calls still run; only the first failure is reported.
    auto check = [&](lxw_error rc) {
        if (first_error == LXW_NO_ERROR) first_error = rc;
    };

    // One workbook format per format of ours that a cell uses.
    std::vector<std::optional<lxw_format*>> made(formats_.size());
    auto format_of = [&](int index) -> lxw_format* {
        if (index <= 0 || index >= int(formats_.size())) return nullptr;
        if (!made[size_t(index)]) made[size_t(index)] = make_format(book, formats_[size_t(index)]);
        return *made[size_t(index)];
    };

    if (sheet) {
        for (const auto& [col, width] : widths_) {
            lxw_row_col_options hidden{};
            // A width or height of 0 (never negative, since the setters clamp it) hides the column
            // or row.
            hidden.hidden = width <= 0;
            check(worksheet_set_column_opt(sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr, &hidden));
        }
        for (const auto& [row, height] : heights_) {
            lxw_row_col_options hidden{};
            hidden.hidden = height <= 0;
            check(worksheet_set_row_opt(sheet, lxw_row_t(row), height, nullptr, &hidden));
        }
        // A merged range's cells that have no entry of their own take its
        // first cell's format, so a ruled or shaded merged cell is ruled or
        // shaded all round.
        for (const Range& m : merges_) {
            const auto first = cells_.find({m.first.row, m.first.col});
            // A merge whose first cell has no entry uses format 0, so no blanks are written for
            // it.
            lxw_format* format = format_of(first == cells_.end() ? 0 : first->second.format);
            // The merge is written with an empty string; the first cell's own entry, written in
            // the loop below, takes that position.
            check(worksheet_merge_range(sheet, lxw_row_t(m.first.row), lxw_col_t(m.first.col),
                                        lxw_row_t(m.last.row), lxw_col_t(m.last.col), "", nullptr));
            if (format)
                for (int r = m.first.row; r <= m.last.row; ++r)
                    for (int c = m.first.col; c <= m.last.col; ++c)
                        if (!cells_.count({r, c}))
                            check(worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), format));
        }
    }
    // Cells inside a merged range other than its first keep only their formats.
    std::set<std::pair<int, int>> covered;
    // Keys sort by row, then column, so the walk starts at the range's first cell and stops past
    // its last row. For B2:C3, a cell in row 3 outside columns B–C is skipped by the column test.
    for (const Range& m : merges_)
        for (auto at = cells_.lower_bound({m.first.row, m.first.col});
             at != cells_.end() && at->first.first <= m.last.row; ++at)
            if (at->first.second >= m.first.col && at->first.second <= m.last.col &&
                at->first != std::pair{m.first.row, m.first.col})
                covered.insert(at->first);
    for (const auto& [at, cell] : cells_) {
        if (!sheet) break;
        const auto r = lxw_row_t(at.first);
        const auto c = lxw_col_t(at.second);
        lxw_format* format = format_of(cell.format);
        const bool value_shown = !covered.count(at);
        // A covered cell, or one with no value, is written as a blank only when it has a format.
        if (const auto* text = std::get_if<std::string>(&cell.value); text && value_shown)
            check(worksheet_write_string(sheet, r, c, text->c_str(), format));
        else if (const auto* number = std::get_if<double>(&cell.value); number && value_shown)
            check(worksheet_write_number(sheet, r, c, *number, format));
        else if (format)
            check(worksheet_write_blank(sheet, r, c, format));
    }
    // The file is only assembled and written here. It is closed even after an error, but its own
    // error counts only when none came first.
    const lxw_error closed = workbook_close(book);
    if (first_error == LXW_NO_ERROR) first_error = closed;
    if (first_error != LXW_NO_ERROR)
        return fail(error, "无法写入工作簿：" + file.string() + "（" + lxw_strerror(first_error) + "）");
    return true;
}

std::optional<fs::path> Workbook::save_new(const fs::path& folder, std::string_view stem, std::string* error,
                                           std::string* note) const {
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::temp_directory_path(ec) : folder;
    std::string base(stem);
    // Every '/' becomes '_', so the stem cannot name a subfolder.
    for (char& c : base)
        if (c == '/') c = '_';  // a name, never a path
    // A numbered name leaves out as many of the name's last characters
    // (whole UTF-8 characters) as it needs to fit where the plain one does.
    const size_t longest = zip::longest_name(dir);
    const auto name = [&](int n) {
        if (n == 1) return dir / (base + ".xlsx");
        const std::string number = "(" + std::to_string(n) + ").xlsx";
        size_t keep = base.size();
        // With a 255-byte limit, a 250-byte stem and "(2).xlsx", 247 bytes are kept. The cut then
        // moves back past UTF-8 continuation bytes so no character is split; if nothing would be
        // left, the whole stem stays.
        if (base.size() + number.size() > longest && longest > number.size()) {
            keep = longest - number.size();
            while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xc0) == 0x80) --keep;
            if (keep == 0) keep = base.size();
        }
        return dir / (base.substr(0, keep) + number);
    };
    // What exports killed part way left (an export that is still writing
    // keeps its file). An empty file that one may have left but that cannot
    // be told from another's stays, and the person is told.
    std::vector<std::string> kept;
    zip::remove_abandoned_files(dir, ".xlsx", &kept);
    if (note) {
        note->clear();
        for (const std::string& file : kept)
            *note += (note->empty() ? "" : "\n") + std::string("导出文件夹里的空文件 ") + (dir / file).string() +
                     " 可能是上次没有做完的导出留下的，本系统不能确定，已原样保留；不需要的话可以把它删除。";
    }
    // The workbook is written whole under a hidden name first; only then does
    // it take the first free name, in one step that replaces nothing, so a
    // name never shows a half-written workbook, and two exports at once never
    // take the same name or each other's file.
    zip::StagedFile staged(name(1));
    // The workbook is written only once; the loop below only chooses its name.
    if (!staged.ready(error) || !write(staged.path(), name(1), error)) return std::nullopt;
    // name(1), name(2) and so on are tried until one is free, at most 9999 of them.
    for (int n = 1; n < 10000; ++n) {
        switch (staged.place_new(name(n), error)) {
        case zip::StagedFile::Placed::placed: return name(n);
        case zip::StagedFile::Placed::name_taken: continue;
        case zip::StagedFile::Placed::failed: return std::nullopt;
        }
    }
    // Every name up to 9999 was taken, which is reported in the system's words for EEXIST.
    fail(error, "无法建立文件：" + name(1).string() + "（" + platform::text::system_words_utf8(EEXIST) + "）");
    return std::nullopt;
}

}  // namespace platform::workbook
