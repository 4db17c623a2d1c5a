#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <fstream>
#include <map>

#include "platform/workbook/workbook.h"
#include "platform/zip/zip.h"
#include "../zip/test_files.h"

namespace fs = std::filesystem;
using testfiles::read_file;
using namespace platform::workbook;

namespace {

// A saved workbook read back: an .xlsx is a ZIP of XML parts.
struct SheetCell {
    std::string kind;  // "s" shared string, "n" number, "f" formula
    std::string value;
    bool operator==(const SheetCell&) const = default;
    friend void PrintTo(const SheetCell& c, std::ostream* os) { *os << c.kind << ":" << c.value; }
};

// Shared strings write control characters as "_xHHHH_", which Excel reads
// back as the character.
std::string unescape(std::string text) {
    for (size_t at; (at = text.find("_x")) != std::string::npos && at + 7 <= text.size() &&
                    text[at + 6] == '_';)
        text.replace(at, 7, 1, char(std::stoi(text.substr(at + 2, 4), nullptr, 16)));
    return text;
}

struct ReadBack {
    std::map<std::string, SheetCell> cells;  // by cell name ("B2")
    std::string sheet_xml;
    std::string styles_xml;
};

ReadBack read_back(const fs::path& xlsx, const fs::path& scratch) {
    std::string error;
    EXPECT_TRUE(platform::zip::extract_to_folder(xlsx, scratch, &error)) << error;
    ReadBack book;
    book.sheet_xml = read_file(scratch / "xl/worksheets/sheet1.xml");
    book.styles_xml = read_file(scratch / "xl/styles.xml");

    std::vector<std::string> strings;
    QXmlStreamReader shared(QByteArray::fromStdString(read_file(scratch / "xl/sharedStrings.xml")));
    while (!shared.atEnd()) {
        shared.readNext();
        if (!shared.isStartElement()) continue;
        if (shared.name() == u"si")
            strings.emplace_back();
        else if (shared.name() == u"t")
            strings.back() += unescape(shared.readElementText().toStdString());
    }

    QXmlStreamReader sheet(QByteArray::fromStdString(book.sheet_xml));
    std::string ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == u"c") {
            ref = sheet.attributes().value("r").toString().toStdString();
            type = sheet.attributes().value("t").toString().toStdString();
        } else if (sheet.name() == u"f") {
            book.cells[ref] = {"f", sheet.readElementText().toStdString()};
        } else if (sheet.name() == u"v" && !book.cells.count(ref)) {
            const std::string v = sheet.readElementText().toStdString();
            book.cells[ref] = type == "s" ? SheetCell{"s", strings.at(std::stoul(v))} : SheetCell{"n", v};
        }
    }
    return book;
}

class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    fs::path root() const { return fs::path(dir_.path().toStdString()); }
    QTemporaryDir dir_;
};

TEST(WorkbookCellNames, ParsesA1Names) {
    struct Case { const char* name; std::optional<CellRef> cell; };
    const Case cases[] = {
        {"a1", CellRef{0, 0}},        {"E1", CellRef{0, 4}},      {"z9", CellRef{8, 25}},
        {"aa5", CellRef{4, 26}},      {"AZ12", CellRef{11, 51}},  {"xfd1048576", CellRef{1048575, 16383}},
        {"", std::nullopt},           {"a", std::nullopt},        {"12", std::nullopt},
        {"a0", std::nullopt},         {"1a", std::nullopt},       {"a1b", std::nullopt},
        {"a-1", std::nullopt},        {"xfe1", std::nullopt},     {"a1048577", std::nullopt},
        {"甲1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_cell_name(c.name), c.cell) << c.name;
}

TEST_F(WorkbookTest, CellsComeBackAsWritten) {
    Workbook book;
    EXPECT_TRUE(book.set_text("a1", "科目代码"));
    EXPECT_TRUE(book.set_text("b1", "   科目名称"));  // the list's header keeps its blanks
    EXPECT_TRUE(book.set_text("a2", "=1+1"));
    EXPECT_TRUE(book.set_text("b2", "=SUM(A1:A9)"));
    EXPECT_TRUE(book.set_text("c2", "007"));
    EXPECT_TRUE(book.set_text("d2", "1,234.50"));
    EXPECT_TRUE(book.set_text("e2", "第一行\r\n第二行 <&>"));
    EXPECT_TRUE(book.set_number({2, 0}, 1234.5, 2));
    EXPECT_TRUE(book.set_number({2, 1}, -0.25));
    EXPECT_TRUE(book.set_text("aa3", "旧"));
    EXPECT_TRUE(book.set_text("AA3", "新"));  // writing again replaces
    EXPECT_FALSE(book.set_text("a0", "x"));
    EXPECT_FALSE(book.set_text(CellRef{-1, 0}, "x"));
    book.set_column_width(1, 24);

    const fs::path file = root() / "科目表.xlsx";
    std::string error;
    ASSERT_TRUE(book.save(file, &error)) << error;
    const ReadBack back = read_back(file, root() / "unpacked");
    const std::map<std::string, SheetCell> expected = {
        {"A1", {"s", "科目代码"}},   {"B1", {"s", "   科目名称"}},
        {"A2", {"s", "=1+1"}},       {"B2", {"s", "=SUM(A1:A9)"}},
        {"C2", {"s", "007"}},        {"D2", {"s", "1,234.50"}},
        {"E2", {"s", "第一行\r\n第二行 <&>"}},
        {"A3", {"n", "1234.5"}},     {"B3", {"n", "-0.25"}},
        {"AA3", {"s", "新"}},
    };
    EXPECT_EQ(back.cells, expected);
    EXPECT_NE(back.styles_xml.find("formatCode=\"#,##0.00\""), std::string::npos);
    EXPECT_NE(back.sheet_xml.find("<col min=\"2\" max=\"2\" width=\"24."), std::string::npos)
        << back.sheet_xml;
}

TEST_F(WorkbookTest, SavingReplacesOrPicksANewNameAndReportsFailure) {
    Workbook book;
    book.set_text("a1", "x");
    const fs::path file = root() / "5号1.xlsx";
    std::ofstream(file) << "older";
    std::string error;
    ASSERT_TRUE(book.save(file, &error)) << error;
    EXPECT_EQ(read_file(file).substr(0, 2), "PK");

    const auto first = book.save_new(root(), "科目表");
    const auto second = book.save_new(root(), "科目表");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->filename(), "科目表.xlsx");
    EXPECT_EQ(second->filename(), "科目表(2).xlsx");
    EXPECT_EQ(read_file(*second).substr(0, 2), "PK");

    const auto in_temp = book.save_new({}, "导出/测试");
    ASSERT_TRUE(in_temp);
    EXPECT_EQ(in_temp->parent_path(), fs::temp_directory_path());
    EXPECT_EQ(in_temp->filename(), "导出_测试.xlsx");
    fs::remove(*in_temp);

    // A missing folder: nothing written, a reason given, nothing left over.
    EXPECT_FALSE(book.save(root() / "missing" / "a.xlsx", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(book.save_new(root() / "missing", "a", &error));
    EXPECT_FALSE(error.empty());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"5号1.xlsx", "科目表(2).xlsx", "科目表.xlsx"}));
}

}  // namespace
