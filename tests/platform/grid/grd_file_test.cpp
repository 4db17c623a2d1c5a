#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/grid/data_source.h"
#include "support/bounded_child.h"
#include "support/file_bytes.h"
#include "support/power_cut.h"
#include "support/test_env.h"

using testsupport::read_all;
using testsupport::write_all;

using namespace platform::grid;

namespace {

// Everything a template holds, compared cell by cell.
void expect_same(const DataSource& a, const DataSource& b) {
    ASSERT_EQ(a.row_count(), b.row_count());
    ASSERT_EQ(a.column_count(), b.column_count());
    EXPECT_EQ(a.heading_rows(), b.heading_rows());
    EXPECT_EQ(a.heading_columns(), b.heading_columns());
    EXPECT_EQ(a.page_setup(), b.page_setup());
    EXPECT_EQ(a.merges(), b.merges());
    for (int c = 1; c <= a.column_count(); ++c) EXPECT_EQ(a.column_width(c), b.column_width(c));
    for (int r = 1; r <= a.row_count(); ++r) {
        EXPECT_EQ(a.row_height(r), b.row_height(r));
        for (int c = 1; c <= a.column_count(); ++c) {
            EXPECT_EQ(a.text(r, c), b.text(r, c)) << r << "," << c;
            EXPECT_EQ(a.format(r, c), b.format(r, c)) << r << "," << c;
            EXPECT_EQ(a.picture(r, c), b.picture(r, c)) << r << "," << c;
        }
    }
}

// A template using every feature of the format.
void make_rich(DataSource& ds) {
    ds.reset(6, 5);
    ds.set_text(1, 1, "记 账 凭 证");
    ds.set_text(2, 1, "[单位]");
    ds.set_text(2, 5, "=取期末数(\"1001\")");
    ds.set_text(3, 2, "( 123.00\r\n-45.00 )\r\n78.00");
    ds.set_text(4, 3, "tab\there back\\slash \\n not a break");
    ds.set_text(6, 5, " ");
    ds.merge({1, 1, 1, 5});
    ds.merge({4, 1, 2, 2});
    ds.set_heading_rows(2);
    ds.set_heading_columns(1);
    ds.set_row_height(3, 1, 114);
    ds.set_row_height(6, 1, 0);
    ds.set_column_width(2, 1, 0);
    ds.set_column_width(5, 1, 355);
    ds.set_font_name({1, 1, 1, 5}, "黑体");
    ds.set_font_size({1, 1, 1, 5}, 60);
    ds.set_font_style({1, 1, 1, 5}, font_style::kBold | font_style::kUnderline);
    ds.set_text_colour({2, 1, 2, 5}, 8388608);
    ds.set_back_colour({3, 1, 1, 5}, 16777215);
    ds.set_alignment({3, 2, 2, 3}, alignment::kMiddleRight);
    ds.add_lines({3, 1, 3, 5}, lines::kAllStraight);
    ds.add_lines({5, 5, 1, 1}, lines::kCross);
    ds.set_cell_type({6, 1, 1, 1}, cell_type::kPictureData);
    ds.set_picture(6, 1, QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11));
    ds.set_input_type({4, 4, 1, 1}, input_type::kDecimal);
    ds.set_cells_read_only({5, 1, 1, 5}, true);
    ds.set_password({5, 3, 1, 1}, true);
    ds.set_margin({1, 1, 6, 1}, 20);
    PageSetup setup;
    setup.paper = 1113;
    setup.paper_width_mm = 230;
    setup.paper_height_mm = 120;
    setup.orientation = 1;
    setup.margin_left = 155;
    setup.margin_top = 0;
    setup.scale = 85;
    setup.page_number = 1;
    ds.set_page_setup(setup);
}

class GrdFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A well-formed template of blank rows of that size, with `merges` (merge
    // lines) before its rows.
    QByteArray blank_template(int rows, int columns, const QByteArray& merges = {}) {
        EXPECT_TRUE(DataSource(1, 1).save_file(path("one.grd")));
        QByteArray out;
        for (const QByteArray& line : read_all(path("one.grd")).split('\n')) {
            if (line.startsWith("size\t")) {
                out += "size\t" + QByteArray::number(rows) + "\t" + QByteArray::number(columns) + "\n";
            } else if (line.startsWith("widths\t")) {
                out += line + (columns > 1 ? "*" + QByteArray::number(columns) : QByteArray()) + "\n";
            } else if (line.startsWith("row\t")) {
                out += merges;
                const QList<QByteArray> f = line.split('\t');  // row, height, formats
                const QByteArray row = f[0] + "\t" + f[1] + "\t" + f[2] +
                                       (columns > 1 ? "*" + QByteArray::number(columns) : QByteArray()) + "\n";
                for (int r = 0; r < rows; ++r) out += row;
            } else if (!line.isEmpty()) {
                out += line + "\n";
            }
        }
        return out;
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(GrdFile, RoundTripKeepsEverythingAndResavesByteForByte) {
    DataSource original;
    make_rich(original);
    ASSERT_TRUE(original.save_file(path("a.grd")));

    DataSource loaded(3, 3);
    loaded.set_text(1, 1, "old");
    loaded.merge({2, 2, 2, 2});
    ASSERT_TRUE(loaded.load_file(path("a.grd")));
    expect_same(original, loaded);

    ASSERT_TRUE(loaded.save_file(path("b.grd")));
    EXPECT_EQ(read_all(path("a.grd")), read_all(path("b.grd")));

    // A table without rows, and one without anything, survive too.
    DataSource empty(0, 4);
    ASSERT_TRUE(empty.save_file(path("c.grd")));
    ASSERT_TRUE(loaded.load_file(path("c.grd")));
    expect_same(empty, loaded);
    DataSource none;
    ASSERT_TRUE(none.save_file(path("d.grd")));
    ASSERT_TRUE(loaded.load_file(path("d.grd")));
    expect_same(none, loaded);
}

TEST_F(GrdFile, ForeignOrDamagedFilesAreRefusedAndChangeNothing) {
    DataSource original;
    make_rich(original);
    ASSERT_TRUE(original.save_file(path("good.grd")));
    const QByteArray good = read_all(path("good.grd"));

    auto replaced = [&](const char* from, const char* to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from;
        return b.replace(from, to);
    };
    const std::pair<const char*, QByteArray> bad[] = {
        {"empty", QByteArray()},
        {"a zip archive", QByteArray("PK\x03\x04\x14\0\0\0", 8) + good},
        {"another program's text", "[Grid]\nRows=3\n"},
        {"a later version", replaced("VARNEL-GRD\t1", "VARNEL-GRD\t2")},
        {"cut short", good.left(good.size() - 4)},
        {"cut before the end line", good.left(good.lastIndexOf("end"))},
        {"trailing garbage", good + "x\n"},
        {"Windows line ends", QByteArray(good).replace("\n", "\r\n")},
        {"a missing row", replaced("size\t6\t5", "size\t7\t5")},
        {"too few columns in a row", replaced("size\t6\t5", "size\t6\t6")},
        {"a bad number", replaced("headings\t2\t1", "headings\t2\tone")},
        {"a negative width", replaced("widths\t", "widths\t-1 ")},
        {"an unknown format", replaced("row\t50\t0", "row\t50\t99")},
        {"a bad escape", replaced("\\t", "\\q")},
        {"overlapping merges", replaced("merge\t4\t1\t2\t2", "merge\t1\t2\t2\t2")},
        {"a merge past the table", replaced("merge\t4\t1\t2\t2", "merge\t6\t1\t2\t2")},
        {"a bad alignment", replaced("format\t黑体\t60\t5\t0\t-1\t4", "format\t黑体\t60\t5\t0\t-1\t15")},
        {"a bad picture", replaced("picture\t6\t1\t", "picture\t6\t1\t*")},
    };
    for (const auto& [what, bytes] : bad) {
        write_all(path("bad.grd"), bytes);
        DataSource target;
        make_rich(target);
        target.set_text(1, 1, "kept");
        EXPECT_FALSE(target.load_file(path("bad.grd"))) << what;
        EXPECT_EQ(target.text(1, 1), "kept") << what;
        EXPECT_EQ(target.row_count(), 6) << what;
    }
    DataSource target(1, 1);
    EXPECT_FALSE(target.load_file(path("missing.grd")));
    EXPECT_FALSE(target.load_file(dir_.path()));  // a folder
    EXPECT_EQ(target.row_count(), 1);
}

// Runs let a few bytes a row stand for a whole row of cells: a file of a
// few kilobytes must not make the reader build a table of millions. The
// bounds: 65,536 rows, 256 columns, 1,000,000 cells, and 32 cells a byte of
// file. A table beyond them is not saved either.
TEST_F(GrdFile, SizesBeyondTheBoundsAreRefusedAndChangeNothing) {
    const auto declaring = [&](int rows, int columns) { return blank_template(rows, columns); };
    const struct {
        const char* what;
        int rows, columns;
        bool loads;
    } cases[] = {
        {"650 rows of 16,384 columns", 650, 16384, false},
        {"610 rows of 16,384 columns (9.3 KB)", 610, 16384, false},
        {"257 columns", 1, 257, false},
        {"65,537 rows", 65537, 1, false},
        {"1,000,192 cells", 3907, 256, false},
        {"65,536 rows", 65536, 1, true},
        {"256 columns", 200, 256, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = declaring(c.rows, c.columns);
        ASSERT_LT(bytes.size(), 1 << 20);
        write_all(path("big.grd"), bytes);
        DataSource target(2, 2);
        target.set_text(1, 1, "kept");
        EXPECT_EQ(target.load_file(path("big.grd")), c.loads);
        if (c.loads) {
            EXPECT_EQ(target.row_count(), c.rows);
            EXPECT_EQ(target.column_count(), c.columns);
        } else {
            EXPECT_EQ(target.text(1, 1), "kept");
            EXPECT_EQ(target.row_count(), 2);
        }
        if (qint64(c.rows) * c.columns < 2'000'000) {  // a table of millions takes seconds to build
            EXPECT_EQ(DataSource(c.rows, c.columns).save_file(path("saved.grd")), c.loads);
        }
    }
    // A size line whose cells the rest of the file cannot hold.
    QByteArray short_file = declaring(1, 256);
    short_file.replace("size\t1\t256", "size\t100\t256");
    write_all(path("short.grd"), short_file);
    DataSource target(2, 2);
    EXPECT_FALSE(target.load_file(path("short.grd")));
}

// Merges are checked against each other in time linear in the cells: a
// table at the bounds tiled with 499,968 merges of two cells loads at once,
// and a merge that overlaps any earlier one is refused wherever it lies.
TEST_F(GrdFile, MergesAtTheBoundsLoadQuicklyAndOverlapsAreRefused) {
    constexpr int kRows = 3906, kColumns = 256;
    const auto merge = [](int row, int column, int rows, int columns) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "merge\t%d\t%d\t%d\t%d\n", row, column, rows, columns);
        return QByteArray(line, n);
    };
    QByteArray tiles, tiles_but_one;
    tiles.reserve(10 << 20);
    tiles_but_one.reserve(10 << 20);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c < kColumns; c += 2) {
            tiles += merge(r, c, 1, 2);
            if (r != 2000 || c != 101) tiles_but_one += merge(r, c, 1, 2);
        }
    const struct {
        const char* what;
        QByteArray merges;
        bool loads;
        Block last;  // when it loads
    } cases[] = {
        {"every cell in a merge", tiles, true, {kRows, kColumns - 1, 1, 2}},
        {"the one left out last", tiles_but_one + merge(2000, 101, 1, 2), true, {2000, 101, 1, 2}},
        {"one more over the last two", tiles + merge(kRows - 1, kColumns, 2, 1), false, {}},
        {"one more across four in the middle", tiles + merge(1953, 128, 2, 2), false, {}},
        {"one more over the whole table", tiles + merge(1, 1, kRows, kColumns), false, {}},
        {"the gap filled taller", tiles_but_one + merge(1999, 101, 2, 1), false, {}},
        {"the first twice", merge(1, 1, 1, 2) + tiles, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_all(path("merges.grd"), blank_template(kRows, kColumns, c.merges));
        DataSource target(2, 2);
        target.set_text(1, 1, "kept");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(target.load_file(path("merges.grd")), c.loads);
        // Comparing each merge with every earlier one took close to a minute;
        // the bound is far above what a slow machine needs now.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        if (c.loads) {
            EXPECT_EQ(target.merges().size(), size_t(kRows * kColumns / 2));
            EXPECT_TRUE(target.merges().back() == c.last);
        } else {
            EXPECT_EQ(target.text(1, 1), "kept");
            EXPECT_TRUE(target.merges().empty());
        }
    }
}

TEST_F(GrdFile, SaveFailsWhereNoFileCanBeWritten) {
    DataSource ds(1, 1);
    EXPECT_FALSE(ds.save_file(path("no/such/folder/x.grd")));
    // Saving over a template replaces it whole.
    ds.set_text(1, 1, "first");
    ASSERT_TRUE(ds.save_file(path("x.grd")));
    // What a save killed part way left goes with the next save.
    write_all(path(".x.grd.part-0123456789ab"), "half");
    ds.set_text(1, 1, "second");
    ASSERT_TRUE(ds.save_file(path("x.grd")));
    DataSource back;
    ASSERT_TRUE(back.load_file(path("x.grd")));
    EXPECT_EQ(back.text(1, 1), "second");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.grd"});
}

// A save is on the disk once it returns: a power cut right after it leaves
// the new template, over an old one and as a new file, never the old one or
// nothing; a link is saved through to the template it names.
TEST_F(GrdFile, SaveSurvivesAPowerCutRightAfterIt) {
    DataSource old(1, 1);
    old.set_text(1, 1, "old");
    ASSERT_TRUE(old.save_file(path("over.grd")));
    ASSERT_TRUE(old.save_file(path("linked.grd")));
    ASSERT_EQ(::symlink("linked.grd", path("link.grd").toLocal8Bit().constData()), 0);
    ASSERT_TRUE(old.save_file(path("shared.grd")));
    // The old template's permissions, whatever the umask: the owner's and
    // the others' bits.
    const std::pair<const char*, mode_t> modes[] = {{"over.grd", 0600}, {"shared.grd", 0644}};
    for (const auto& [name, mode] : modes) ::chmod(path(name).toLocal8Bit().constData(), mode);
    testsupport::PowerCut power(dir_.path().toStdString());
    DataSource saved(1, 1);
    saved.set_text(1, 1, "saved");
    const mode_t umask_before = ::umask(077);
    for (const char* name : {"over.grd", "shared.grd", "new.grd", "link.grd"})
        EXPECT_TRUE(saved.save_file(path(name))) << name;
    ::umask(umask_before);
    EXPECT_GT(power.flushes(), 0);
    ASSERT_TRUE(power.cut());
    for (const char* name : {"over.grd", "shared.grd", "new.grd", "link.grd", "linked.grd"}) {
        DataSource back;
        ASSERT_TRUE(back.load_file(path(name))) << name;
        EXPECT_EQ(back.text(1, 1), "saved") << name;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(path("link.grd").toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    for (const auto& [name, mode] : modes) {
        ASSERT_EQ(::stat(path(name).toLocal8Bit().constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, mode) << name;
    }
}

TEST_F(GrdFile, ShippedTemplatesLoadAndSaveUnchanged) {
    const QDir report(testsupport::source_dir() + "/Kvdata/report");
    const QStringList names = report.entryList({"*.grd"}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        DataSource ds;
        ASSERT_TRUE(ds.load_file(report.filePath(name))) << name.toStdString();
        ASSERT_TRUE(ds.save_file(path("again.grd")));
        EXPECT_EQ(read_all(path("again.grd")), read_all(report.filePath(name))) << name.toStdString();
    }
}

// A row may be no taller and a column no wider than the longest side of the
// largest paper: a template of a few hundred bytes once declared a row of
// 80,000 whose tiled picture cost gigabytes at every paint. Beyond, the file
// is refused like any other size beyond the bounds; what is typed or dragged
// is taken at the bound, so no template is saved that would be refused.
TEST_F(GrdFile, RowHeightsAndColumnWidthsAreBoundedByThePaper) {
    const auto sized = [&](int height, int width) {
        QByteArray bytes = blank_template(1, 1);
        const qsizetype row = bytes.indexOf("\nrow\t") + 5;
        bytes.replace(row, bytes.indexOf('\t', row) - row, QByteArray::number(height));
        const qsizetype widths = bytes.indexOf("\nwidths\t") + 8;
        bytes.replace(widths, bytes.indexOf('\n', widths) - widths, QByteArray::number(width));
        return bytes;
    };
    const int most = DataSource::kMaxCellSize;
    ASSERT_EQ(most, 11170);
    const struct {
        int height, width;
        bool loads;
    } cases[] = {{most, most, true}, {most + 1, 200, false}, {50, most + 1, false}, {80000, 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " × " + std::to_string(c.width));
        write_all(path("sized.grd"), sized(c.height, c.width));
        DataSource target(2, 2);
        EXPECT_EQ(target.load_file(path("sized.grd")), c.loads);
        EXPECT_EQ(target.row_height(1), c.loads ? c.height : DataSource::kDefaultRowHeight);
        EXPECT_EQ(target.column_width(1), c.loads ? c.width : DataSource::kDefaultColumnWidth);
    }
    DataSource typed(2, 2);
    typed.set_row_height(1, 2, 80000);
    typed.set_column_width(2, 1, most + 1);
    EXPECT_EQ(typed.row_height(2), most);
    EXPECT_EQ(typed.column_width(2), most);
    ASSERT_TRUE(typed.save_file(path("typed.grd")));
    DataSource back;
    EXPECT_TRUE(back.load_file(path("typed.grd")));
}

// A template is read only from a regular file: a FIFO in its place (which
// once held the program until someone wrote into it), a folder or a device
// is refused at once and leaves the table as it was.
TEST_F(GrdFile, OnlyARegularFileIsReadAsATemplate) {
    const QString fifo = path("fifo.grd");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const boundedchild::Outcome outcome = boundedchild::run(
        [&] {
            int failed = 0;
            for (const QString& name : {fifo, dir_.path(), QStringLiteral("/dev/null")}) {
                DataSource target(2, 2);
                target.set_text(1, 1, "kept");
                if (target.load_file(name) || target.text(1, 1) != "kept") failed |= 1;
            }
            return failed;
        },
        256 << 20, std::chrono::seconds(20));
    EXPECT_TRUE(outcome.ok()) << outcome.what();
}
