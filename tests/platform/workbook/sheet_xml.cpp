/*
 * Reads a saved .xlsx back for tests. It unzips the workbook into a scratch folder, then parses
 * the styles part into one resolved Look per cell format. It gathers the shared strings, then
 * walks the first sheet's XML for cells, formulas, merges, column widths and row heights. Cell
 * values that are shared strings are replaced by their text, and each cell's style number is kept
 * so that look() can map it to a Look. Parse errors are reported as test failures and do not
 * throw.
 */
#include "sheet_xml.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "platform/zip/zip.h"
#include "../zip/test_files.h"

namespace sheetxml {

namespace {

// Shared strings write control characters as "_xHHHH_", which Excel reads
// back as the character.
std::string unescape(std::string text) {
    // Each pass searches from the start for "_x" followed by four hex digits and "_", and swaps
    // those seven bytes for one character. For example, "a_x000D_b" becomes "a", the character
    // 0x0D and "b". The loop stops at the first "_x" that does not fit the pattern.
    for (size_t at; (at = text.find("_x")) != std::string::npos && at + 7 <= text.size() &&
                    text[at + 6] == '_';)
        text.replace(at, 7, 1, char(std::stoi(text.substr(at + 2, 4), nullptr, 16)));
    return text;
}

std::string attr(const QXmlStreamReader& x, const char* name) {
    return x.attributes().value(QLatin1String(name)).toString().toStdString();
}

// Only "1" or "true" count as set; a missing attribute gives false.
bool flag(const QXmlStreamReader& x, const char* name) {
    const std::string v = attr(x, name);
    return v == "1" || v == "true";
}

struct Font {
    std::string name, colour;
    double size = 0;
    bool bold = false, italic = false, underline = false, strikeout = false;
};
struct Border {
    std::string left, top, right, bottom;
    bool up = false, down = false;
};
struct Xf {
    int num = 0, font = 0, fill = 0, border = 0;
    std::string horizontal, vertical;
    bool wrap = false;
};

void read_styles(const std::string& xml, std::vector<Look>& looks) {
    // Format ids 0 to 4 are preset; numFmt elements add ids or replace these.
    std::map<int, std::string> codes = {{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    std::vector<Font> fonts;
    std::vector<std::string> fills;
    std::vector<Border> borders;
    std::vector<Xf> xfs;
    QXmlStreamReader x(QByteArray::fromStdString(xml));
    // section names the container being read and is cleared at its end tag. Elements under
    // cellStyleXfs match no branch and are skipped.
    std::string section, side;
    while (!x.atEnd()) {
        x.readNext();
        const std::string name = x.name().toString().toStdString();
        if (x.isEndElement()) {
            if (name == section) section.clear();
            continue;
        }
        if (!x.isStartElement()) continue;
        if (name == "fonts" || name == "fills" || name == "borders" || name == "cellXfs" ||
            name == "cellStyleXfs" || name == "numFmts") {
            section = name;
        } else if (name == "numFmt") {
            // numFmt is read in any section, keyed by its id.
            codes[std::stoi(attr(x, "numFmtId"))] = attr(x, "formatCode");
        } else if (section == "fonts") {
            // Each font element starts a new entry, and the flag and value children that follow
            // fill in the latest one.
            if (name == "font") fonts.emplace_back();
            else if (name == "b") fonts.back().bold = true;
            else if (name == "i") fonts.back().italic = true;
            else if (name == "u") fonts.back().underline = true;
            else if (name == "strike") fonts.back().strikeout = true;
            else if (name == "sz") fonts.back().size = std::stod(attr(x, "val"));
            else if (name == "name") fonts.back().name = attr(x, "val");
            else if (name == "color") fonts.back().colour = attr(x, "rgb");
        } else if (section == "fills") {
            // Only a fill's fgColor rgb is kept; a fill without one stays "".
            if (name == "fill") fills.emplace_back();
            else if (name == "fgColor") fills.back() = attr(x, "rgb");
        } else if (section == "borders") {
            if (name == "border") {
                borders.push_back({});
                // The diagonal flags are attributes of the border element itself, not child
                // elements.
                borders.back().up = flag(x, "diagonalUp");
                borders.back().down = flag(x, "diagonalDown");
            } else if (name == "left") borders.back().left = attr(x, "style");
            else if (name == "right") borders.back().right = attr(x, "style");
            else if (name == "top") borders.back().top = attr(x, "style");
            else if (name == "bottom") borders.back().bottom = attr(x, "style");
        } else if (section == "cellXfs") {
            // Each xf gives the ids of its number format, font, fill and border; an alignment
            // child refines the latest xf.
            if (name == "xf") {
                xfs.push_back({std::stoi(attr(x, "numFmtId")), std::stoi(attr(x, "fontId")),
                               std::stoi(attr(x, "fillId")), std::stoi(attr(x, "borderId")), {}, {}, false});
            } else if (name == "alignment") {
                xfs.back().horizontal = attr(x, "horizontal");
                xfs.back().vertical = attr(x, "vertical");
                xfs.back().wrap = flag(x, "wrapText");
            }
        }
    }
    // Reported through gtest, so a malformed styles part fails the test but the parse still
    // returns what it read.
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    for (const Xf& xf : xfs) {
        Look look;
        // An id with no known code gives "?" and the id, such as "?164", so the mismatch shows in
        // the assertion.
        look.number_format = codes.count(xf.num) ? codes[xf.num] : "?" + std::to_string(xf.num);
        // at() throws if an xf names a font, fill or border past the end of its list.
        const Font& f = fonts.at(size_t(xf.font));
        look.font_name = f.name;
        look.font_size = f.size;
        look.bold = f.bold;
        look.italic = f.italic;
        look.underline = f.underline;
        look.strikeout = f.strikeout;
        look.font_colour = f.colour;
        look.fill = fills.at(size_t(xf.fill));
        look.horizontal = xf.horizontal;
        look.vertical = xf.vertical;
        look.wrap = xf.wrap;
        const Border& b = borders.at(size_t(xf.border));
        look.left = b.left;
        look.top = b.top;
        look.right = b.right;
        look.bottom = b.bottom;
        look.diagonal_up = b.up;
        look.diagonal_down = b.down;
        looks.push_back(look);
    }
}

}  // namespace

Look ReadBack::look(const std::string& cell) const {
    const auto at = styles.find(cell);
    // A cell with no recorded style uses format 0, the default look.
    return formats.at(at == styles.end() ? 0 : size_t(at->second));
}

ReadBack read_back(const std::filesystem::path& xlsx, const std::filesystem::path& scratch) {
    using testfiles::read_file;
    std::string error;
    // A failed extraction is reported, and reading still goes on from the scratch folder.
    EXPECT_TRUE(platform::zip::extract_to_folder(xlsx, scratch, &error)) << error;
    ReadBack book;
    book.sheet_xml = read_file(scratch / "xl/worksheets/sheet1.xml");
    book.styles_xml = read_file(scratch / "xl/styles.xml");
    read_styles(book.styles_xml, book.formats);

    std::vector<std::string> strings;
    QXmlStreamReader shared(QByteArray::fromStdString(read_file(scratch / "xl/sharedStrings.xml")));
    while (!shared.atEnd()) {
        shared.readNext();
        if (!shared.isStartElement()) continue;
        // Each si begins a string; each t inside it is appended, so rich-text runs join into one
        // text.
        if (shared.name() == u"si")
            strings.emplace_back();
        else if (shared.name() == u"t")
            strings.back() += unescape(shared.readElementText().toStdString());
    }

    QXmlStreamReader sheet(QByteArray::fromStdString(book.sheet_xml));
    // ref and type come from the latest c element and apply to the f and v children that follow
    // it.
    std::string ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == u"c") {
            ref = attr(sheet, "r");
            type = attr(sheet, "t");
            const std::string s = attr(sheet, "s");
            // A cell with no s attribute has style 0.
            book.styles[ref] = s.empty() ? 0 : std::stoi(s);
        } else if (sheet.name() == u"f") {
            // A formula is kept, and the cached v after it is skipped by the count check below.
            book.cells[ref] = {"f", sheet.readElementText().toStdString()};
        } else if (sheet.name() == u"v" && !book.cells.count(ref)) {
            const std::string v = sheet.readElementText().toStdString();
            // For t="s", v is an index into the shared strings; any other value is kept as number
            // text.
            book.cells[ref] = type == "s" ? SheetCell{"s", strings.at(std::stoul(v))} : SheetCell{"n", v};
        } else if (sheet.name() == u"mergeCell") {
            book.merges.push_back(attr(sheet, "ref"));
        } else if (sheet.name() == u"col") {
            // A col element spans min to max, so min="2" max="3" sets both column 2 and column 3.
            for (int c = std::stoi(attr(sheet, "min")); c <= std::stoi(attr(sheet, "max")); ++c)
                book.columns[c] = {std::stod(attr(sheet, "width")), flag(sheet, "hidden")};
        } else if (sheet.name() == u"row") {
            const std::string ht = attr(sheet, "ht");
            // A row with no ht is recorded with height 0.
            book.rows[std::stoi(attr(sheet, "r"))] = {ht.empty() ? 0 : std::stod(ht), flag(sheet, "hidden")};
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return book;
}

}  // namespace sheetxml
