#pragma once
// Excel workbooks written by the program itself: the exports of lists,
// books and statements fill a sheet cell by cell, save it as an .xlsx file
// and hand its path to the caller, who opens it with the desktop's default
// program. Nothing here needs Excel to be installed.
//
// Writing is all the service does: an existing workbook (such as a layout
// template) cannot be opened and filled. A caller that exports into a fixed
// layout writes every cell of that layout itself, with the formats, merged
// cells and sizes below.
#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

// Sizes on paper in a sheet's units. A column is as wide as its number of
// characters of the default font (Calibri 11: 7 pixels a digit at 96 pixels
// an inch, plus 5 pixels of padding); a row is as high as its points.
double column_width_for_mm(double millimetres);
double row_height_for_mm(double millimetres);

enum class HAlign { general, left, centre, right };
enum class VAlign { bottom, top, centre };
enum class Line { none, thin, medium, thick, dashed, dotted, double_line };
enum class Diagonal { none, up, down, both };  // up: bottom left to top right

// The look of a cell. Colours are 0xRRGGBB, or -1 for none (automatic text,
// no fill). The default Format is the sheet's own default look.
struct Format {
    std::string font_name;  // empty: the workbook's default font
    double font_size = 0;   // points; 0: the default size
    bool bold = false, italic = false, underline = false, strikeout = false;
    int font_colour = -1;
    int fill_colour = -1;  // a solid fill
    HAlign horizontal = HAlign::general;
    VAlign vertical = VAlign::bottom;
    bool wrap = false;  // lines break at line feeds (and where the column ends)
    Line left = Line::none, top = Line::none, right = Line::none, bottom = Line::none;
    Diagonal diagonal = Diagonal::none;  // drawn thin
    // Excel's number format code, e.g. "#,##0.00"; empty: General.
    std::string number_format;

    auto operator<=>(const Format&) const = default;
};

// "#,##0" with `decimals` places ("#,##0.00" for 2): thousands separators
// and a fixed number of decimals. General for a negative count.
std::string thousands_format(int decimals);

// A money amount found in a text, and the number format that shows it as
// the text was written.
struct Amount {
    double value = 0;
    std::string number_format;  // "#,##0.00", or "0.00" for "10350.00"
};

// The amount a text is, when it is exactly one as the program writes money:
// an optional "-", the whole part either plain without leading zeros ("0",
// "350", "10350") or grouped by "," in threes ("3,000", "1,234,567"), a "."
// and exactly two decimals, 15 digits at most (all a sheet keeps). Nothing
// for any other text: codes and numbers with no or other decimals ("1001",
// "12.5", "0.500", "1,000"), blanks or signs around it (" 3.00", "+3.00",
// "¥3.00"), "-0.00", "007.00", "1,00.00", dates ("2026.11.30").
std::optional<Amount> amount_in_text(std::string_view text);

// A format added to a workbook. The default (index 0) is the default look.
struct FormatId {
    int index = 0;
    bool operator==(const FormatId&) const = default;
};

// One sheet of cells, kept in memory until saved.
class Workbook {
public:
    // Adds a format, or finds it: identical formats give the same id, so one
    // format of the saved workbook serves every cell that looks alike.
    FormatId add_format(const Format& format);
    // The formats added so far (the default first).
    const std::vector<Format>& formats() const { return formats_; }

    // A text cell. Texts stay texts: "=1+1" or "007" are shown as typed,
    // never computed or turned into numbers, with one exception: a text that
    // is exactly a money amount (amount_in_text) is written as a number cell
    // in `format` with the number format that shows it as typed, so that a
    // sheet can add it up. Writing a cell again replaces it (value and
    // format). False (and nothing written) outside the sheet.
    bool set_text(CellRef cell, std::string text, FormatId format = {});
    bool set_text(std::string_view cell_name, std::string text, FormatId format = {});
    // A number cell, shown with thousands separators and `decimals` places,
    // or in Excel's general format when `decimals` is negative.
    bool set_number(CellRef cell, double value, int decimals = -1);
    // A number cell in a format of this workbook.
    bool set_number(CellRef cell, double value, FormatId format);
    // The format of a cell, keeping its value (an empty cell then shows the
    // format: its fill and lines).
    bool set_format(CellRef cell, FormatId format);

    // Merges the cells first…last into one, which shows the value of `first`
    // with its format. The other cells show no value; their lines make the
    // merged cell's edges. Those given no value or format of their own take
    // the format of `first`, so a ruled merged cell is ruled all round; those
    // given one (set_format with the default format included) keep theirs.
    // False, nothing merged, for a single cell, a range outside the sheet or
    // one that overlaps a merged range already there.
    bool merge(CellRef first, CellRef last);

    // The width of a column in characters of the default font; 0 hides it.
    void set_column_width(int col, double width);
    // The height of a row in points; 0 hides it.
    void set_row_height(int row, double points);

    // Writes the workbook to `file`, replacing a file of that name only once
    // the new one is complete (written under a hidden name first; hidden
    // files that writes killed part way left in the folder are removed). False,
    // with a reason, when it was not written.
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;
    // Writes the workbook under a new name in `folder` (the system's temporary
    // folder when empty): "<stem>.xlsx", or "<stem>(2).xlsx" and so on when
    // that is taken (the stem's last characters left out where the numbered
    // name would be longer than the folder takes). The workbook is written
    // whole under a hidden temporary name first and then takes the first
    // free name in one step that never replaces a file, so a name of this
    // form shows only a whole workbook, and no other file is ever
    // overwritten. What exports killed part way left in the folder is
    // cleared first (platform::zip::remove_abandoned_files): hidden files
    // removed, a workbook that had already claimed its name given it. An
    // empty file that one may have left but that cannot be told from
    // another's stays; `note` then says so in words for the person (empty
    // otherwise). The path written, or nothing.
    std::optional<std::filesystem::path> save_new(const std::filesystem::path& folder,
                                                  std::string_view stem,
                                                  std::string* error = nullptr,
                                                  std::string* note = nullptr) const;

private:
    struct Cell {
        std::variant<std::monostate, std::string, double> value;
        int format = 0;
    };
    struct Range {
        CellRef first, last;
    };
    Cell* cell_at(CellRef cell);
    // Writes the workbook to `path`; `file` names it in a reason.
    bool write(const std::filesystem::path& path, const std::filesystem::path& file, std::string* error) const;

    std::vector<Format> formats_{Format{}};
    std::map<Format, int> format_index_{{Format{}, 0}};
    std::map<std::pair<int, int>, Cell> cells_;
    std::vector<Range> merges_;
    std::map<int, double> widths_;
    std::map<int, double> heights_;
};

}  // namespace platform::workbook
