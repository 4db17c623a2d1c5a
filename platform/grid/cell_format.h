#pragma once
// The look of one cell of a grid: font, colours, alignment, ruling, type and
// input rules. Cells share formats: a data source keeps each distinct format
// once and every cell holds an index into that table, so a table of half a
// million cells costs one small integer per cell for its formatting.
#include <QColor>
#include <QHashFunctions>
#include <QString>

namespace platform::grid {

// Colours are Windows RGB integers, 0x00BBGGRR (8388608 is dark blue).
using Rgb = int;
// A background that was never set: the screen shows the control's own
// background there and paper stays white.
constexpr Rgb kNoColour = -1;
QColor to_qcolor(Rgb rgb);
Rgb to_rgb(const QColor& colour);

// Ruling of a block, as one bit mask. A cell stores the edges it owns
// (left, top, right, bottom) and its diagonals; "inner" lines are not stored
// as such: adding them sets the facing edges of both neighbours in the block.
namespace lines {
constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;
constexpr int kInnerHorizontal = 16, kInnerVertical = 32;
constexpr int kDiagonal = 64, kDoubleDiagonal = 128, kCross = 256;
constexpr int kEdges = kLeft | kTop | kRight | kBottom;            // 15
constexpr int kAllStraight = kEdges | kInnerHorizontal | kInnerVertical;  // 63
constexpr int kDiagonals = kDiagonal | kDoubleDiagonal | kCross;   // 448
}  // namespace lines

// Font style bits.
namespace font_style {
constexpr int kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8;
}

// Alignment codes 1–9 are 3 × (vertical − 1) + horizontal (1 上左 … 9 下右);
// 10–14 are picture modes.
namespace alignment {
constexpr int kTopLeft = 1, kMiddleLeft = 4, kMiddleCentre = 5, kMiddleRight = 6, kBottomRight = 9;
constexpr int kScalePicture = 10, kCentrePicture = 11, kScaleCentrePicture = 12,
              kTilePicture = 13, kScaleTilePicture = 14;
}  // namespace alignment

namespace cell_type {
constexpr int kText = 10, kPictureFile = 2, kPictureData = 3;
}

// Input types 0–8 restrict what a user may type into a cell.
namespace input_type {
constexpr int kAny = 0, kByte = 1, kShort = 2, kInteger = 3, kLong = 4, kDecimal = 5,
              kDouble = 6, kLogical = 7, kDateTime = 8;
}

struct CellFormat {
    QString font_name = QStringLiteral("宋体");
    int font_size = 31;  // 0.1 mm (31 is about 9 pt)
    int font_style = 0;  // font_style bits
    Rgb text_colour = 0;
    Rgb back_colour = kNoColour;
    int alignment = alignment::kMiddleLeft;
    int lines = 0;  // edges 1/2/4/8 and diagonals 64/128/256 this cell owns
    int cell_type = cell_type::kText;
    int input_type = input_type::kAny;
    bool read_only = false;
    bool password = false;
    int margin = 9;  // 0.1 mm, left and right of the text

    bool operator==(const CellFormat&) const = default;
};

inline size_t qHash(const CellFormat& f, size_t seed = 0) {
    return qHashMulti(seed, f.font_name, f.font_size, f.font_style, f.text_colour, f.back_colour,
                      f.alignment, f.lines, f.cell_type, f.input_type, f.read_only, f.password,
                      f.margin);
}

}  // namespace platform::grid
