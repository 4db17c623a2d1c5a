#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstring>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <string_view>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/workbook/workbook.h"
#include "platform/zip/staging.h"
#include "sheet_xml.h"
#include "../zip/test_files.h"

namespace fs = std::filesystem;
using testfiles::read_file;
using namespace platform::workbook;
using sheetxml::ReadBack;
using sheetxml::SheetCell;
using sheetxml::read_back;

namespace {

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
    EXPECT_TRUE(book.set_text("d2", "1,234.5"));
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
        {"C2", {"s", "007"}},        {"D2", {"s", "1,234.5"}},
        {"E2", {"s", "第一行\r\n第二行 <&>"}},
        {"A3", {"n", "1234.5"}},     {"B3", {"n", "-0.25"}},
        {"AA3", {"s", "新"}},
    };
    EXPECT_EQ(back.cells, expected);
    EXPECT_NE(back.styles_xml.find("formatCode=\"#,##0.00\""), std::string::npos);
    EXPECT_NE(back.sheet_xml.find("<col min=\"2\" max=\"2\" width=\"24."), std::string::npos)
        << back.sheet_xml;
}

// A text that is exactly a money amount is a number cell, so that a sheet
// adds it up, shown as it was typed, in the look it was given; every other
// text stays a text.
TEST_F(WorkbookTest, AmountTextsBecomeNumbersShownAsTyped) {
    struct Case {
        const char* text;
        const char* number;  // the value written, or nullptr: stays a text
        const char* format;
    };
    const Case cases[] = {
        {"3,000.00", "3000", "#,##0.00"},
        {"-350.00", "-350", "#,##0.00"},
        {"0.00", "0", "#,##0.00"},
        {"1,234,567.89", "1234567.89", "#,##0.00"},
        {"-12,345.60", "-12345.6", "#,##0.00"},
        {"10350.00", "10350", "0.00"},  // a statement's figure: no separators to add
        {"999.99", "999.99", "#,##0.00"},
        {"1,234,567,890,123.45", "1234567890123.45", "#,##0.00"},
        {"12,345,678,901,234.56", nullptr, ""},  // 16 digits: more than a sheet keeps
        {"1001", nullptr, ""},                   // an account code
        {"100101.5", nullptr, ""},
        {"60", nullptr, ""},
        {"12.5", nullptr, ""},
        {"3.14159", nullptr, ""},
        {"0.500", nullptr, ""},
        {"1,000", nullptr, ""},
        {"2026.11.30", nullptr, ""},
        {"2026-11-30", nullptr, ""},
        {"-0.00", nullptr, ""},
        {"+3.00", nullptr, ""},
        {" 3.00", nullptr, ""},
        {"3.00 ", nullptr, ""},
        {"¥3.00", nullptr, ""},
        {"007.00", nullptr, ""},
        {"1,00.00", nullptr, ""},
        {"1000,000.00", nullptr, ""},
        {",100.00", nullptr, ""},
        {".50", nullptr, ""},
        {"3.", nullptr, ""},
        {"-", nullptr, ""},
        {"3,000.00元", nullptr, ""},
        {"( 350.00 / -350.00 )", nullptr, ""},
        {"45#14/3", nullptr, ""},
    };
    Workbook book;
    Format ruled;
    ruled.horizontal = HAlign::right;
    ruled.bold = true;
    ruled.left = ruled.right = Line::thin;
    const FormatId ruled_id = book.add_format(ruled);
    int row = 0;
    for (const Case& c : cases) ASSERT_TRUE(book.set_text(CellRef{row++, 0}, c.text, ruled_id)) << c.text;
    ASSERT_TRUE(book.set_text("b1", "1,500.00"));  // no look given: only the number format

    const fs::path file = root() / "amounts.xlsx";
    std::string error;
    ASSERT_TRUE(book.save(file, &error)) << error;
    const ReadBack back = read_back(file, root() / "unpacked");
    row = 0;
    for (const Case& c : cases) {
        const std::string cell = "A" + std::to_string(++row);
        SCOPED_TRACE(c.text);
        const sheetxml::Look look = back.look(cell);
        if (c.number) {
            EXPECT_EQ(back.cells.at(cell), (SheetCell{"n", c.number}));
            EXPECT_EQ(look.number_format, c.format);
        } else {
            EXPECT_EQ(back.cells.at(cell), (SheetCell{"s", c.text}));
            EXPECT_EQ(look.number_format, "General");
        }
        EXPECT_TRUE(look.bold);
        EXPECT_EQ(look.horizontal, "right");
        EXPECT_EQ(look.left + look.right, "thinthin");
    }
    EXPECT_EQ(back.cells.at("B1"), (SheetCell{"n", "1500"}));
    EXPECT_EQ(back.look("B1").number_format, "#,##0.00");
    EXPECT_EQ(back.look("B1").horizontal, "");
}

TEST_F(WorkbookTest, FormatsMergesAndSizesComeBackAsSet) {
    Workbook book;
    Format title;
    title.font_name = "黑体";
    title.font_size = 16;
    title.bold = true;
    title.horizontal = HAlign::centre;
    title.vertical = VAlign::centre;
    title.fill_colour = 0xFFFF00;
    Format amount;
    amount.number_format = thousands_format(2);
    amount.horizontal = HAlign::right;
    amount.left = amount.top = amount.right = amount.bottom = Line::thin;
    Format boxed;
    boxed.top = Line::medium;
    boxed.bottom = Line::double_line;
    boxed.diagonal = Diagonal::both;
    Format note;
    note.italic = note.underline = note.strikeout = true;
    note.font_colour = 0xFF0000;
    note.wrap = true;
    note.vertical = VAlign::top;

    const FormatId amount_id = book.add_format(amount);
    EXPECT_EQ(book.add_format(amount), amount_id);  // one format for identical looks
    EXPECT_EQ(book.add_format(Format{}), FormatId{});

    ASSERT_TRUE(book.set_text("b1", "藏在合并块下"));
    ASSERT_TRUE(book.set_text("a1", "科目余额表", book.add_format(title)));
    ASSERT_TRUE(book.set_format({0, 3}, book.add_format(boxed)));  // D1, the merged cell's right end
    EXPECT_TRUE(book.merge({0, 0}, {0, 3}));
    struct Refused { CellRef first, last; };
    for (const Refused& r : {Refused{{2, 0}, {2, 0}}, Refused{{0, 2}, {1, 4}}, Refused{{4, 2}, {4, 0}},
                             Refused{{-1, 0}, {1, 1}}, Refused{{0, 0}, {1048576, 0}}})
        EXPECT_FALSE(book.merge(r.first, r.last)) << r.first.row << "," << r.first.col;
    EXPECT_TRUE(book.merge({1, 4}, {2, 4}));  // beside it: fine

    ASSERT_TRUE(book.set_number({2, 1}, 1234567.891, amount_id));
    ASSERT_TRUE(book.set_number({2, 2}, -0.5, amount_id));
    ASSERT_TRUE(book.set_number({2, 3}, 12, 3));
    ASSERT_TRUE(book.set_format({3, 0}, book.add_format(boxed)));  // an empty ruled cell
    ASSERT_TRUE(book.set_text("a5", "第一行\n第二行", book.add_format(note)));
    ASSERT_TRUE(book.set_text("a6", "=A1", book.add_format(amount)));  // texts stay texts
    EXPECT_EQ(book.formats().size(), 6u);  // the default, title, amount, boxed, note, "#,##0.000"
    book.set_column_width(0, 24);
    book.set_column_width(2, 0);
    book.set_row_height(0, 30);
    book.set_row_height(5, 0);

    const fs::path file = root() / "formats.xlsx";
    std::string error;
    ASSERT_TRUE(book.save(file, &error)) << error;
    const ReadBack back = read_back(file, root() / "unpacked");

    EXPECT_EQ(back.merges, (std::vector<std::string>{"A1:D1", "E2:E3"}));
    EXPECT_EQ(back.cells.count("B1"), 0u) << "a value under a merged cell stays out";
    EXPECT_EQ(back.cells.at("A1"), (SheetCell{"s", "科目余额表"}));
    EXPECT_EQ(back.cells.at("A6"), (SheetCell{"s", "=A1"}));
    EXPECT_EQ(back.cells.at("B3"), (SheetCell{"n", "1234567.891"}));
    EXPECT_EQ(back.cells.count("A4"), 0u);

    const sheetxml::Look t = back.look("A1");
    EXPECT_EQ(t.font_name, "黑体");
    EXPECT_EQ(t.font_size, 16);
    EXPECT_TRUE(t.bold);
    EXPECT_FALSE(t.italic);
    EXPECT_EQ(t.fill, "FFFFFF00");
    EXPECT_EQ(t.horizontal, "center");
    EXPECT_EQ(t.vertical, "center");

    EXPECT_EQ(back.styles.at("B3"), back.styles.at("C3"));
    EXPECT_EQ(back.styles.at("B3"), back.styles.at("A6"));
    const sheetxml::Look a = back.look("B3");
    EXPECT_EQ(a.number_format, "#,##0.00");
    EXPECT_EQ(a.horizontal, "right");
    EXPECT_EQ(a.left + a.top + a.right + a.bottom, "thinthinthinthin");
    EXPECT_EQ(a.fill, "");
    EXPECT_EQ(back.look("D3").number_format, "#,##0.000");

    // C1, under the merged cell with no format of its own, takes the title's
    // (so a ruled merged cell is ruled all round); D1 keeps its own.
    EXPECT_EQ(back.styles.at("C1"), back.styles.at("A1"));
    for (const char* cell : {"A4", "D1"}) {
        const sheetxml::Look b = back.look(cell);
        EXPECT_EQ(b.top, "medium") << cell;
        EXPECT_EQ(b.bottom, "double") << cell;
        EXPECT_EQ(b.left, "") << cell;
        EXPECT_TRUE(b.diagonal_up && b.diagonal_down) << cell;
    }
    const sheetxml::Look n = back.look("A5");
    EXPECT_TRUE(n.italic && n.underline && n.strikeout && n.wrap);
    EXPECT_EQ(n.font_colour, "FFFF0000");
    EXPECT_EQ(n.vertical, "top");
    EXPECT_EQ(back.cells.at("A5").value, "第一行\n第二行");
    // One cell format a look: default, title, boxed, amount, "#,##0.000", note.
    EXPECT_EQ(back.formats.size(), 6u);

    EXPECT_NEAR(back.columns.at(1).width, 24.71, 0.01);
    EXPECT_TRUE(back.columns.at(3).hidden);
    EXPECT_FALSE(back.columns.at(1).hidden);
    EXPECT_EQ(back.rows.at(1).height, 30);
    EXPECT_TRUE(back.rows.at(6).hidden);
}

TEST(WorkbookSizes, MillimetresBecomeCharactersAndPoints) {
    // Excel draws a column of w characters (w ≥ 1) as 7 w + 5 pixels at 96 dpi.
    struct Case { double mm, characters, points; };
    const Case cases[] = {
        {20, 71.0 / 7, 56.69}, {5, 14.0 / 7, 14.17}, {25.4, 91.0 / 7, 72},
        {2, 8.0 / 12, 5.67},   {0, 0, 0},            {-3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(column_width_for_mm(c.mm), c.characters, 1e-9) << c.mm;
        EXPECT_NEAR(row_height_for_mm(c.mm), c.points, 1e-9) << c.mm;
    }
    EXPECT_EQ(thousands_format(0), "#,##0");
    EXPECT_EQ(thousands_format(4), "#,##0.0000");
    EXPECT_EQ(thousands_format(-1), "");
}

namespace exports {

// The entries of a folder, sorted, hidden ones included.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace exports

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

    // The longest names the folder takes (83 characters of three bytes and
    // the extension, 254 bytes; 250 "a" and the extension, 255 bytes) are
    // written whole: the hidden name the workbook is first written under
    // never makes them too long. One character more is refused in words,
    // and nothing is left over.
    for (const auto& [character, count] : {std::pair{"报", 83}, std::pair{"a", 250}}) {
        SCOPED_TRACE(character);
        const fs::path longest_folder = root() / ("longest " + std::string(character));
        fs::create_directory(longest_folder);
        std::string longest;
        for (int i = 0; i < count; ++i) longest += character;
        const auto fitting = book.save_new(longest_folder, longest, &error);
        ASSERT_TRUE(fitting) << error;
        EXPECT_EQ(fitting->filename(), longest + ".xlsx");
        EXPECT_EQ(read_file(*fitting).substr(0, 2), "PK");
        EXPECT_FALSE(book.save_new(longest_folder, longest + character, &error));
        EXPECT_NE(error.find("文件名太长"), std::string::npos) << error;
        EXPECT_EQ(exports::entries(longest_folder), std::vector<std::string>{longest + ".xlsx"});
    }
}

// A name that fits where a numbered one would not: the numbered name leaves
// out the stem's last whole characters, as few as it takes, never the
// extension.
TEST_F(WorkbookTest, ANumberedNameLeavesOutTheStemsLastCharactersToFit) {
    Workbook book;
    book.set_text("a1", "x");
    struct Case {
        const char* character;  // of 1, 3 or 4 bytes, the stem's last 80 or so
        int spare;              // bytes the plain name is short of 255
        int left_out;           // characters the "(2)" name leaves out
    };
    const Case cases[] = {
        {"a", 0, 3}, {"a", 1, 2}, {"a", 2, 1},          //
        {"报", 0, 1}, {"报", 1, 1}, {"报", 2, 1},       //
        {"𠀀", 0, 1}, {"𠀀", 1, 1}, {"𠀀", 2, 1},  // U+20000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.character) + " " + std::to_string(c.spare));
        const size_t width = std::strlen(c.character);
        const size_t count = 240 / width;
        // Plain "x" in front makes up the rest of the 250 - spare bytes.
        const std::string stem = std::string(250 - size_t(c.spare) - count * width, 'x') + [&] {
            std::string run;
            for (size_t i = 0; i < count; ++i) run += c.character;
            return run;
        }();
        const fs::path folder = root() / (std::string(c.character) + std::to_string(c.spare));
        fs::create_directory(folder);
        std::string error;
        const auto plain = book.save_new(folder, stem, &error);
        ASSERT_TRUE(plain) << error;
        EXPECT_EQ(plain->filename(), stem + ".xlsx");
        const auto second = book.save_new(folder, stem, &error);
        ASSERT_TRUE(second) << error;
        const std::string shorter = stem.substr(0, stem.size() - size_t(c.left_out) * width);
        EXPECT_EQ(second->filename(), shorter + "(2).xlsx");
        EXPECT_EQ(read_file(*second).substr(0, 2), "PK");
        if (c.spare == 0 && width == 1) {
            // A longer number leaves out more: "(10)" four characters.
            for (int n = 3; n <= 10; ++n) ASSERT_TRUE(book.save_new(folder, stem, &error)) << n << error;
            EXPECT_TRUE(fs::exists(folder / (stem.substr(0, stem.size() - 4) + "(10).xlsx")));
            EXPECT_TRUE(fs::exists(folder / (stem.substr(0, stem.size() - 3) + "(9).xlsx")));
        }
    }
}

namespace exports {

bool hidden(const std::string& name) { return name.starts_with('.'); }

// A sheet that takes a while to write: kills can fall inside the writing.
Workbook large_book() {
    Workbook book;
    for (int row = 0; row < 4000; ++row)
        for (int col = 0; col < 10; ++col) book.set_text(CellRef{row, col}, "明细" + std::to_string(row * 10 + col));
    return book;
}
constexpr size_t kLargeBookCells = 40000;

int g_report_pipe = -1;
void kill_self_when_placing(const char* step) {
    if (std::string_view(step) == "placing") raise(SIGKILL);
}

// One export in a child: reports 's' as it starts and 'd' once done. The
// parent kills it `delay` after the report (never, when negative; the child
// kills itself once the workbook is written and flushed, before it takes a
// name, when `before_naming`). The time from the report to the end when not
// killed.
std::chrono::microseconds export_in_child(const Workbook& book, const fs::path& folder,
                                          std::chrono::microseconds delay, bool before_naming = false) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (before_naming) platform::zip::set_step_hook(kill_self_when_placing);
        (void)!write(fds[1], "s", 1);
        const bool ok = book.save_new(folder, "明细账").has_value();
        (void)!write(fds[1], ok ? "d" : "f", 1);
        _exit(0);
    }
    close(fds[1]);
    char byte = 0;
    EXPECT_EQ(read(fds[0], &byte, 1), 1);
    const auto started = std::chrono::steady_clock::now();
    std::chrono::microseconds took{0};
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
    } else if (!before_naming) {
        EXPECT_EQ(read(fds[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'd');
        took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    return took;
}

// An export killed at any moment shows no name until its workbook is whole:
// the folder then holds at most its hidden temporary file, which the next
// export removes, and that export takes the plain name.
TEST_F(WorkbookTest, AnExportKilledPartWayLeavesNoNameAndTheNextTakesThePlainName) {
    const Workbook book = large_book();
    const auto window = export_in_child(book, root(), std::chrono::microseconds(-1));
    ASSERT_EQ(entries(root()), std::vector<std::string>{"明细账.xlsx"});
    fs::remove(root() / "明细账.xlsx");

    std::mt19937 seeded(20261001);
    std::uniform_int_distribution<long> moment(0, window.count() + window.count() / 4);
    int unnamed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const fs::path folder = root() / ("round" + std::to_string(round));
        fs::create_directory(folder);
        // A quarter of the kills just before the written workbook takes its name.
        const bool before_naming = round % 4 == 0;
        const long at = before_naming ? -1 : moment(seeded);
        export_in_child(book, folder, std::chrono::microseconds(at), before_naming);
        bool named = false;
        for (const std::string& name : entries(folder)) {
            if (hidden(name)) {
                EXPECT_TRUE(name.starts_with(".明细账.xlsx.part-")) << name;
                continue;
            }
            // Killed after the end: the whole workbook under the plain name.
            EXPECT_EQ(name, "明细账.xlsx");
            EXPECT_EQ(read_back(folder / name, root() / ("back" + std::to_string(round))).cells.size(),
                      kLargeBookCells);
            named = true;
        }
        if (before_naming) EXPECT_FALSE(named);
        unnamed += !named;

        Workbook next;
        next.set_text("a1", "下一次");
        const auto file = next.save_new(folder, "明细账");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->filename(), named ? "明细账(2).xlsx" : "明细账.xlsx");
        for (const std::string& name : entries(folder)) EXPECT_FALSE(hidden(name)) << name;
    }
    EXPECT_GT(unnamed, 3);
}

// On a file system without renameat2's flags or hard links, the name is
// claimed before the workbook is renamed over the claim. An export killed
// just before or just after the claim never leaves an empty workbook once
// the next export has cleared the folder: a claimed name gets the whole
// workbook it was claimed for, and the next takes the number after it; a
// numbered claim (the plain name taken) is finished alike. With symbolic
// links, the claim shows the whole workbook even before that.
TEST_F(WorkbookTest, AnExportKilledAroundItsNamesClaimLeavesNoEmptyWorkbook) {
    static const char* s_kill_at = nullptr;
    const struct {
        int way;
        const char* step;
        bool plain_taken;  // the folder holds "明细账.xlsx" before
    } cases[] = {
        {2, "placing", false}, {2, "claimed", false}, {3, "placing", false},
        {3, "claimed", false}, {2, "claimed", true},  {3, "claimed", true},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.way) + " " + c.step + (c.plain_taken ? " taken" : "");
        SCOPED_TRACE(label);
        const fs::path folder = root() / label;
        fs::create_directory(folder);
        if (c.plain_taken) {
            Workbook earlier;
            earlier.set_text("a1", "原有");
            ASSERT_TRUE(earlier.save(folder / "明细账.xlsx"));
        }
        const std::string first = c.plain_taken ? "明细账(2).xlsx" : "明细账.xlsx";
        s_kill_at = c.step;
        const pid_t child = fork();
        if (child == 0) {
            platform::zip::set_naming_limits(c.way);
            platform::zip::set_step_hook([](const char* reached) {
                if (std::string_view(reached) == s_kill_at) raise(SIGKILL);
            });
            Workbook book;
            book.set_text("a1", "第一次");
            book.save_new(folder, "明细账");
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const bool claimed = std::string_view(c.step) == "claimed";
        if (claimed && c.way == 2) {
            EXPECT_TRUE(fs::is_symlink(folder / first));
            EXPECT_EQ(read_back(folder / first, folder.string() + " link").cells.at("A1").value, "第一次");
        }

        platform::zip::set_naming_limits(c.way);
        Workbook next;
        next.set_text("a1", "下一次");
        std::string note;
        const auto file = next.save_new(folder, "明细账", nullptr, &note);
        platform::zip::set_naming_limits(0);
        ASSERT_TRUE(file);
        EXPECT_EQ(note, "");
        const std::string after = !claimed ? first : c.plain_taken ? "明细账(3).xlsx" : "明细账(2).xlsx";
        EXPECT_EQ(file->filename(), after);
        // The claim finished: no hidden note nor temporary file left.
        std::vector<std::string> expected{after};
        if (claimed) expected.push_back(first);
        if (c.plain_taken) expected.push_back("明细账.xlsx");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries(folder), expected);
        for (const std::string& name : entries(folder)) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
            EXPECT_EQ(read_back(folder / name, folder.string() + " " + name).cells.at("A1").value,
                      name == after ? "下一次" : name == first ? "第一次" : "原有")
                << name;
        }
    }

    // Long names, the plain one taken: the hidden file's name leaves out the
    // name's first characters, the claimed "(2)" name, when too long, the
    // stem's last ones. The claim is finished all the same.
    for (const size_t length : {240, 250}) {
        SCOPED_TRACE(length);
        std::string stem;
        for (size_t i = 0; i < length; ++i) stem += char('a' + i % 26);
        const std::string second = stem.substr(0, std::min(length, size_t(247))) + "(2).xlsx";
        const std::string third = stem.substr(0, std::min(length, size_t(247))) + "(3).xlsx";
        const fs::path folder = root() / ("long" + std::to_string(length));
        testfiles::write_file(folder / (stem + ".xlsx"), "mine");
        s_kill_at = "claimed";
        const pid_t child = fork();
        if (child == 0) {
            platform::zip::set_naming_limits(3);
            platform::zip::set_step_hook([](const char* reached) {
                if (std::string_view(reached) == s_kill_at) raise(SIGKILL);
            });
            Workbook book;
            book.set_text("a1", "第一次");
            book.save_new(folder, stem);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        platform::zip::set_naming_limits(3);
        Workbook next;
        std::string note;
        const auto file = next.save_new(folder, stem, nullptr, &note);
        platform::zip::set_naming_limits(0);
        ASSERT_TRUE(file);
        EXPECT_EQ(note, "");
        EXPECT_EQ(file->filename(), third);
        EXPECT_EQ(entries(folder), (std::vector<std::string>{second, third, stem + ".xlsx"}));
        EXPECT_EQ(read_back(folder / second, folder.string() + " back").cells.at("A1").value, "第一次");
    }
}

// Another file of the name, there before or made while the workbook is being
// written, keeps its content: the workbook takes the next free name. So do
// exports running side by side, whose temporary files the others' clean-up
// leaves alone. Every way of naming, for file systems that lack the first.
TEST_F(WorkbookTest, AnExportNeverReplacesAFileAndSideBySideExportsTakeNamesOfTheirOwn) {
    Workbook book;
    book.set_text("a1", "导出");
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        platform::zip::set_naming_limits(way);
        const fs::path folder = root() / ("way" + std::to_string(way));
        testfiles::write_file(folder / "明细账.xlsx", "mine");
        fs::create_symlink(folder / "nowhere", folder / "明细账(2).xlsx");  // names nothing, still a name
        // Another program takes "(3)" while the workbook is being written.
        static fs::path s_taken;
        s_taken = folder / "明细账(3).xlsx";
        platform::zip::set_step_hook([](const char* step) {
            if (std::string_view(step) == "placing") testfiles::write_file(s_taken, "theirs");
        });
        const auto file = book.save_new(folder, "明细账");
        platform::zip::set_step_hook(nullptr);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->filename(), "明细账(4).xlsx");
        EXPECT_EQ(read_file(folder / "明细账.xlsx"), "mine");
        EXPECT_EQ(read_file(folder / "明细账(3).xlsx"), "theirs");
        EXPECT_TRUE(fs::is_symlink(folder / "明细账(2).xlsx"));
        EXPECT_FALSE(fs::exists(folder / "nowhere"));
        EXPECT_EQ(read_back(*file, root() / ("back" + std::to_string(way))).cells.at("A1").value, "导出");
        EXPECT_EQ(entries(folder), (std::vector<std::string>{"明细账(2).xlsx", "明细账(3).xlsx", "明细账(4).xlsx",
                                                             "明细账.xlsx"}));
    }
    platform::zip::set_naming_limits(0);

    // Six exports at once into one folder.
    const fs::path together = root() / "together";
    fs::create_directory(together);
    const Workbook large = large_book();
    std::vector<pid_t> children;
    for (int n = 0; n < 6; ++n) {
        const pid_t child = fork();
        if (child == 0) _exit(large.save_new(together, "明细账") ? 0 : 1);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(entries(together), (std::vector<std::string>{"明细账(2).xlsx", "明细账(3).xlsx", "明细账(4).xlsx",
                                                           "明细账(5).xlsx", "明细账(6).xlsx", "明细账.xlsx"}));
    for (const std::string& name : entries(together))
        EXPECT_EQ(read_back(together / name, root() / ("back" + name)).cells.size(), kLargeBookCells) << name;
}

// The clean-up before an export or a save takes only temporary files of
// workbooks whose writer is gone: not one being written, nor anything named
// otherwise.
TEST_F(WorkbookTest, TheCleanUpTakesOnlyAbandonedTemporaryWorkbooks) {
    const fs::path folder = root();
    const std::vector<std::string> kept = {
        ".明细账.xlsx.part-0123456789aB",  // not what the program makes
        ".明细账.xlsx.part-0123456789a",
        ".备注.txt.part-0123456789ab",
        "明细账.xlsx.part-0123456789ab",
        ".明细账.xlsx.restore-0123456789ab",
    };
    for (const std::string& name : kept) testfiles::write_file(folder / name, "x");
    fs::create_directory(folder / ".目录.xlsx.part-0123456789ab");
    testfiles::write_file(folder / ".明细账.xlsx.part-0123456789ab", "");
    testfiles::write_file(folder / ".账页.xlsx.part-ba9876543210", "PK half");
    {
        platform::zip::StagedFile writing(folder / "另一个.xlsx");
        ASSERT_TRUE(writing.ready(nullptr));
        testfiles::write_file(writing.path(), "still being written");
        // It has claimed its name with a link to itself: the link stays.
        fs::create_symlink(writing.path().filename(), folder / "另一个.xlsx");

        Workbook book;
        book.set_text("a1", "x");
        ASSERT_TRUE(book.save_new(folder, "明细账"));
        EXPECT_TRUE(fs::exists(writing.path()));
        EXPECT_TRUE(fs::is_symlink(folder / "另一个.xlsx"));
        EXPECT_EQ(fs::read_symlink(folder / "另一个.xlsx"), writing.path().filename());
        std::string error;
        EXPECT_TRUE(writing.commit(&error)) << error;
    }
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".目录.xlsx.part-0123456789ab", "另一个.xlsx", "明细账.xlsx"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(folder), expected);
    EXPECT_EQ(read_file(folder / "另一个.xlsx"), "still being written");

    // Claims of names that killed exports left: a link to a temporary file
    // that is gone goes; a link to anything else, an empty file no note
    // names, or one whose note names another file stay. An empty file a note
    // names without its device and inode may be the export's or anyone's: it
    // stays, and the export says so.
    const fs::path claims = root() / "claims";
    fs::create_directory(claims);
    fs::create_symlink(".半截.xlsx.part-0123456789ab", claims / "半截.xlsx");
    fs::create_symlink("别处.xlsx", claims / "链接.xlsx");
    testfiles::write_file(claims / "空白.xlsx", "");
    testfiles::write_file(claims / "用户.xlsx", "");
    testfiles::write_file(claims / ".用户.xlsx.claim-0123456789ab", "用户.xlsx\n.用户.xlsx.part-0123456789ab\n1 1\n");
    testfiles::write_file(claims / "明细账(7).xlsx", "");
    testfiles::write_file(claims / ".明细账(7).xlsx.claim-0123456789ab",
                          "明细账(7).xlsx\n.明细账.xlsx.part-0123456789ab\n");
    // A note naming a file that is no temporary workbook (crafted) moves
    // nothing onto the claimed name nor removes it: both files stay as they
    // are, and the export tells of the empty one.
    testfiles::write_file(claims / "报告.xlsx", "mine");
    testfiles::write_file(claims / "目标.xlsx", "");
    struct stat target {};
    ASSERT_EQ(::stat((claims / "目标.xlsx").c_str(), &target), 0);
    testfiles::write_file(claims / ".目标.xlsx.claim-0123456789ab",
                          "目标.xlsx\n报告.xlsx\n" + std::to_string(target.st_dev) + " " +
                              std::to_string(target.st_ino) + "\n");
    // A save under a fixed name cannot tell the person: the note stays.
    Workbook book;
    ASSERT_TRUE(book.save(claims / "5号1.xlsx"));
    EXPECT_TRUE(fs::exists(claims / ".明细账(7).xlsx.claim-0123456789ab"));
    std::string note;
    ASSERT_TRUE(book.save_new(claims, "明细账", nullptr, &note));
    EXPECT_NE(note.find((claims / "明细账(7).xlsx").string()), std::string::npos) << note;
    EXPECT_NE(note.find((claims / "目标.xlsx").string()), std::string::npos) << note;
    EXPECT_EQ(entries(claims), (std::vector<std::string>{"5号1.xlsx", "报告.xlsx", "明细账(7).xlsx", "明细账.xlsx",
                                                         "用户.xlsx", "目标.xlsx", "空白.xlsx", "链接.xlsx"}));
    EXPECT_EQ(read_file(claims / "报告.xlsx"), "mine");
    struct stat after {};
    ASSERT_EQ(::stat((claims / "目标.xlsx").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, target.st_ino);
    ASSERT_TRUE(book.save_new(claims, "明细账", nullptr, &note));
    EXPECT_EQ(note, "");  // told once

    // So does a save under a fixed name (the voucher's export).
    testfiles::write_file(folder / "11月" / ".5号1.xlsx.part-0123456789ab", "");
    ASSERT_TRUE(book.save(folder / "11月" / "5号1.xlsx"));
    EXPECT_EQ(entries(folder / "11月"), std::vector<std::string>{"5号1.xlsx"});
}

// A claim's note is read only when the program could have made it: its own
// name is the one the claimed name gives, and the claimed empty file is
// finished only by the temporary workbook made for that name, the note
// naming the file by device and inode with no other name on it. Crafted
// notes of any other form beside a person's empty files move and remove
// nothing; where the note's name fits, the empty file is told of as an
// unproven claim. A note of the program's own form cannot be told from the
// program's: it is finished as the program's own is, the empty file it
// names removed, or given the temporary workbook it names.
TEST_F(WorkbookTest, ACraftedClaimNoteFinishesOnlyAClaimOfTheProgramsOwnForm) {
    struct Case {
        const char* claimed;  // an empty file of the person's
        const char* note;     // the note's name, made with the 12 digits below
        const char* file;     // the note's second line
        bool crafted_part;    // a temporary workbook of that name stands beside it
        const char* link;     // a second name on the empty file, or none
        bool told;
        bool finished = false;  // the empty file removed, or replaced by the temporary workbook
    };
    const Case cases[] = {
        {"客户名单.txt", ".x.xlsx.claim-", ".x.xlsx.part-0123456789ab", false, nullptr, false},
        {"客户名单.txt", ".x.xlsx.claim-", ".x.xlsx.part-0123456789ab", true, nullptr, false},
        {"上月报表.xlsx", ".x.xlsx.claim-", ".x.xlsx.part-0123456789ab", false, nullptr, false},
        {"上月报表.xlsx", ".x.xlsx.claim-", ".x.xlsx.part-0123456789ab", true, nullptr, false},
        {"上月报表.xlsx", ".上月报表(2).xlsx.claim-", ".上月报表.xlsx.part-0123456789ab", true, nullptr, false},
        {"上月报表.xlsx", ".上月报表.xlsx.claim-", ".上月报表.xlsx.part-0123456789ab", false, "备份.txt", true},
        {"上月报表.xlsx", ".上月报表.xlsx.claim-", "客户名单.txt", false, nullptr, true},
        {"上月报表.xlsx", ".上月报表.xlsx.claim-", ".x.xlsx.part-0123456789ab", true, nullptr, true},
        {"上月报表.xlsx", ".上月报表.xlsx.claim-", ".上月报表(2).xlsx.part-0123456789ab", true, nullptr, true},
        // The program's own form.
        {"上月报表.xlsx", ".上月报表.xlsx.claim-", ".上月报表.xlsx.part-0123456789ab", false, nullptr, false, true},
        {"上月报表.xlsx", ".上月报表.xlsx.claim-", ".上月报表.xlsx.part-0123456789ab", true, nullptr, false, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.claimed) + " " + c.note + " " + c.file + (c.link ? " link" : "") +
                     (c.crafted_part ? " part" : ""));
        const fs::path folder = root() / std::to_string(row++);
        testfiles::write_file(folder / c.claimed, "");
        testfiles::write_file(folder / "客户名单说明.txt", "名单");
        if (c.link) fs::create_hard_link(folder / c.claimed, folder / c.link);
        if (c.crafted_part) testfiles::write_file(folder / c.file, "crafted");
        struct stat claimed {};
        ASSERT_EQ(::stat((folder / c.claimed).c_str(), &claimed), 0);
        const std::string note_name = std::string(c.note) + "0123456789ab";
        testfiles::write_file(folder / note_name, std::string(c.claimed) + "\n" + c.file + "\n" +
                                                      std::to_string(claimed.st_dev) + " " +
                                                      std::to_string(claimed.st_ino) + "\n");
        std::map<std::string, std::pair<ino_t, std::string>> before;
        for (const std::string& name : entries(folder)) {
            struct stat st {};
            ASSERT_EQ(::lstat((folder / name).c_str(), &st), 0);
            // A temporary workbook no writer holds goes, whoever made it.
            if (name != note_name && !(c.crafted_part && name == c.file) && !(c.finished && name == c.claimed))
                before[name] = {st.st_ino, read_file(folder / name)};
        }

        Workbook book;
        book.set_text("a1", "导出");
        std::string error, note;
        const auto file = book.save_new(folder, "明细账", &error, &note);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->filename(), "明细账.xlsx");
        for (const auto& [name, was] : before) {
            struct stat st {};
            if (::lstat((folder / name).c_str(), &st) != 0) {
                ADD_FAILURE() << name << " is gone";
                continue;
            }
            EXPECT_EQ(st.st_ino, was.first) << name;
            EXPECT_EQ(read_file(folder / name), was.second) << name;
        }
        EXPECT_EQ(note.find((folder / c.claimed).string()) != std::string::npos, c.told) << note;
        // Told once, or finished; an untold note is no claim of this program's and stays.
        EXPECT_EQ(fs::exists(folder / note_name), !c.told && !c.finished);
        if (c.finished) {
            EXPECT_EQ(fs::exists(folder / c.claimed), c.crafted_part);
            if (c.crafted_part) EXPECT_EQ(read_file(folder / c.claimed), "crafted");
            EXPECT_EQ(entries(folder).size(), before.size() + 1 + c.crafted_part);
        } else {
            EXPECT_EQ(entries(folder).size(), before.size() + 1 + !c.told);
        }
        EXPECT_EQ(read_back(*file, folder.string() + " back").cells.at("A1").value, "导出");
    }
}

}  // namespace exports

}  // namespace
