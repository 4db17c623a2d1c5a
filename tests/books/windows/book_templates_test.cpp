// The shipped book templates: four heading rows, their columns, the cells the
// books write, and a load and save that gives the same bytes back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/grid/data_source.h"

namespace {

QString shipped(const QString& name) { return QStringLiteral(VARNEL_SOURCE_DIR "/Kvdata/report/") + name; }

QByteArray bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

TEST(BookTemplates, FourHeadingRowsAndTheirColumns) {
    struct Case {
        const char* file;
        int columns;
        QStringList row4;                  // column headings under the groups
        std::vector<std::pair<int, int>> written;  // cells the books write: not merged away
    } cases[] = {
        {"三栏账页.grd", 9, {"月", "日", "字", "号", "", "", "", "", ""}, {{2, 1}, {2, 6}, {3, 1}}},
        {"多栏账页.grd", 7, {"月", "日", "字", "号", "", "", ""}, {{2, 1}, {3, 1}}},
        {"日记账页.grd", 10, {"月", "日", "字", "号", "", "", "", "", "", ""}, {{2, 7}, {3, 1}}},
        {"数量账页.grd", 14,
         {"月", "日", "字", "号", "", "数量", "单价", "金额", "数量", "单价", "金额", "数量", "单价", "金额"},
         {{2, 6}, {3, 1}}},
        {"收发存月报表.grd", 11, {"", "数量", "单价", "金额", "数量", "金额", "数量", "金额", "数量", "单价", "金额"},
         {{2, 11}}},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        platform::grid::DataSource ds;
        ASSERT_TRUE(ds.load_file(shipped(k.file)));
        EXPECT_EQ(ds.row_count(), 4);
        EXPECT_EQ(ds.heading_rows(), 4);
        EXPECT_EQ(ds.column_count(), k.columns);
        QStringList row4;
        int width = 0;
        for (int c = 1; c <= ds.column_count(); ++c) {
            row4 << ds.text(4, c);
            width += ds.column_width(c);
        }
        EXPECT_EQ(row4, k.row4);
        // The title is merged across; every cell a book writes is a cell of its own
        // or the first of its block.
        EXPECT_EQ(ds.merge_at(1, 1), (platform::grid::Block{1, 1, 1, k.columns}));
        for (auto [r, c] : k.written) {
            auto m = ds.merge_at(r, c);
            EXPECT_TRUE(!m || (m->row == r && m->column == c)) << r << "," << c;
        }
        // A4 landscape with 10 mm margins leaves 277 mm.
        EXPECT_EQ(ds.page_setup().orientation, 1);
        EXPECT_LE(width, 2770);
        const QString copy = dir.filePath("copy.grd");
        ASSERT_TRUE(ds.save_file(copy));
        EXPECT_EQ(bytes(copy), bytes(shipped(k.file)));
    }
}

}  // namespace
