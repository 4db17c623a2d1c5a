#pragma once
// A saved workbook read back for tests: an .xlsx is a ZIP of XML parts; this
// unpacks it and reads the first sheet's cells, merged ranges, column widths
// and row heights, and the look of each cell from the styles part.
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace sheetxml {

struct SheetCell {
    std::string kind;  // "s" shared string, "n" number, "f" formula
    std::string value;
    bool operator==(const SheetCell&) const = default;
    friend void PrintTo(const SheetCell& c, std::ostream* os) { *os << c.kind << ":" << c.value; }
};

// The look of a cell, resolved from its style number.
struct Look {
    std::string number_format = "General";
    std::string font_name;
    double font_size = 0;
    bool bold = false, italic = false, underline = false, strikeout = false;
    std::string font_colour;  // "FFRRGGBB", or "" for automatic
    std::string fill;         // "FFRRGGBB" of a solid fill, or ""
    std::string horizontal, vertical;  // "" general / bottom
    bool wrap = false;
    std::string left, top, right, bottom;  // border styles, "" for none
    bool diagonal_up = false, diagonal_down = false;
};

struct Column {
    double width = 0;
    bool hidden = false;
};

struct Row {
    double height = 0;  // 0 when not set
    bool hidden = false;
};

struct ReadBack {
    std::map<std::string, SheetCell> cells;  // by cell name ("B2"), cells with a value
    std::map<std::string, int> styles;       // by cell name, every cell written
    std::vector<std::string> merges;         // "A1:D1"
    std::map<int, Column> columns;           // by column number from 1
    std::map<int, Row> rows;                 // by row number from 1
    std::vector<Look> formats;               // the cell formats, by style number
    std::string sheet_xml, styles_xml;

    // The look of a cell (the default look for one never written).
    Look look(const std::string& cell) const;
};

// Unpacks `xlsx` into `scratch` (a new folder) and reads it.
ReadBack read_back(const std::filesystem::path& xlsx, const std::filesystem::path& scratch);

}  // namespace sheetxml
