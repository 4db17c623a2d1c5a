#pragma once
// Excel workbooks written by the program itself: the exports of lists,
// books and statements fill a sheet cell by cell, save it as an .xlsx file
// and hand its path to the caller, who opens it with the desktop's default
// program. Nothing here needs Excel to be installed.
//
// Writing is all the service does: an existing workbook (such as a layout
// template) cannot be opened and filled. A caller that exports into a fixed
// layout writes every cell of that layout itself.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform::workbook {

// A cell position, both counted from 0 (cell "a1" is row 0, column 0).
struct CellRef {
    int row = 0;
    int col = 0;
    bool operator==(const CellRef&) const = default;
};

// The position of a cell named A1-style, letters in either case ("a1",
// "E12", "az3"). Nothing when the name is malformed or outside a sheet.
std::optional<CellRef> parse_cell_name(std::string_view name);

// One sheet of cells, kept in memory until saved.
class Workbook {
public:
    // A text cell. Texts stay texts: "=1+1" or "007" are shown as typed,
    // never computed or turned into numbers. Writing a cell again replaces it.
    // False (and nothing written) outside the sheet.
    bool set_text(CellRef cell, std::string text);
    bool set_text(std::string_view cell_name, std::string text);
    // A number cell, shown with thousands separators and `decimals` places,
    // or in Excel's general format when `decimals` is negative.
    bool set_number(CellRef cell, double value, int decimals = -1);
    // The width of a column in characters of the default font.
    void set_column_width(int col, double width);

    // Writes the workbook to `file`, replacing a file of that name only once
    // the new one is complete. False, with a reason, when it was not written.
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;
    // Writes the workbook under a new name in `folder` (the system's temporary
    // folder when empty): "<stem>.xlsx", or "<stem>(2).xlsx" and so on when
    // that is taken. The path written, or nothing.
    std::optional<std::filesystem::path> save_new(const std::filesystem::path& folder,
                                                  std::string_view stem,
                                                  std::string* error = nullptr) const;

private:
    struct Number {
        double value;
        int decimals;
    };
    std::map<std::pair<int, int>, std::variant<std::string, Number>> cells_;
    std::map<int, double> widths_;
};

}  // namespace platform::workbook
