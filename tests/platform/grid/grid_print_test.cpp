#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/grid/print_capture.h"

using namespace platform::grid;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdf_pages(const QString& pdf) {
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page size in whole millimetres, as "WxH".
QString pdf_page_mm(const QString& pdf) {
    const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(run("pdfinfo", {pdf}));
    if (!m.hasMatch()) return {};
    auto mm = [](const QString& pts) { return qRound(pts.toDouble() / 72 * 25.4); };
    return QStringLiteral("%1x%2").arg(mm(m.captured(1))).arg(mm(m.captured(2)));
}

// The text of a page; NFKC because CJK fonts map some characters to their
// radical look-alikes (目 comes out as ⽬).
QString pdf_page_text(const QString& pdf, int page) {
    return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
        .normalized(QString::NormalizationForm_KC);
}

PageSetup a4(int margin = 200) {
    PageSetup s;
    s.paper = 2;
    s.margin_left = s.margin_top = s.margin_right = s.margin_bottom = margin;
    return s;
}

}  // namespace

TEST(GridPrint, HeadingRowsRepeatOnEveryPageAndHiddenColumnsStayOff) {
    // A4 with 20 mm margins leaves 2570 tenths of a millimetre: 4 heading rows
    // of 50 and 23 body rows of 100 a page, so 56 body rows make three pages.
    DataSource ds(60, 4);
    ds.set_heading_rows(4);
    ds.set_row_height(5, 56, 100);
    ds.set_text(1, 1, "科目余额表");
    ds.set_text(4, 1, "科目名称");
    ds.set_text(4, 2, "借方余额");
    ds.merge({1, 1, 1, 4});
    ds.add_lines({4, 1, 57, 4}, lines::kAllStraight);
    for (int r = 5; r <= 60; ++r) {
        ds.set_text(r, 1, QStringLiteral("第%1行").arg(r));
        ds.set_text(r, 3, QStringLiteral("隐藏%1").arg(r));
    }
    ds.set_column_width(3, 1, 0);
    PageSetup setup = a4();
    setup.page_number = 1;
    ASSERT_TRUE(apply_page_setup(ds, setup));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("book.pdf");
    ASSERT_EQ(print_to_pdf(ds, pdf, "第 7 号凭证"), QString());
    ASSERT_EQ(pdf_pages(pdf), 3);
    EXPECT_EQ(pdf_page_mm(pdf), "210x297");
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdf_page_text(pdf, page);
        EXPECT_TRUE(text.contains("科目余额表")) << page;
        EXPECT_TRUE(text.contains("借方余额")) << page;
        // pdftotext drops the blanks of "第 n 页" and may give 页 as the radical ⻚.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*%1\\s*[页⻚]").arg(page)))) << page;
        EXPECT_FALSE(text.contains("隐藏")) << page;
        const int first = 5 + (page - 1) * 23;
        EXPECT_TRUE(text.contains(QStringLiteral("第%1行").arg(first))) << page;
        EXPECT_FALSE(text.contains(QStringLiteral("第%1行").arg(first - 1))) << page;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_EQ(page_count(ds, printer), 3);

    // At 40 % everything fits one page.
    setup.scale = 40;
    ASSERT_TRUE(apply_page_setup(ds, setup));
    EXPECT_EQ(page_count(ds, printer), 1);
}

// The page number's band (5 mm) comes off the room for rows: with 23.4 mm
// margins above and below, 25 rows of 10 mm fill an A4 page (250.2 mm of
// room, 0.2 mm to spare); numbered, the page holds 24.
TEST(GridPrint, ThePageNumberTakesItsRoomFromTheRows) {
    DataSource ds(60, 1);
    ds.set_row_height(1, 60, 100);
    for (int r = 1; r <= 60; ++r) ds.set_text(r, 1, QStringLiteral("第%1行").arg(r));
    for (const int numbered : {0, 1}) {
        SCOPED_TRACE(numbered ? "numbered" : "not numbered");
        PageSetup setup = a4();
        setup.margin_top = setup.margin_bottom = 234;
        setup.page_number = numbered;
        ASSERT_TRUE(apply_page_setup(ds, setup));
        CapturePrinting capture;
        ASSERT_EQ(print_to_pdf(ds, "pages.pdf"), QString());
        ASSERT_EQ(capture.jobs().size(), 1u);
        const std::vector<PrintedPage>& pages = capture.jobs()[0].pages;
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(pages[0].cells.front().row, 1);
        EXPECT_EQ(pages[0].cells.back().row, numbered ? 24 : 25);
        EXPECT_EQ(pages[1].cells.front().row, numbered ? 25 : 26);
    }
}

TEST(GridPrint, WideTablesSplitIntoColumnsOfPages) {
    DataSource ds(3, 6);
    ds.set_heading_columns(1);
    ds.set_column_width(1, 6, 800);  // 80 mm each on 170 mm: heading + two columns a page
    for (int c = 1; c <= 6; ++c) ds.set_text(2, c, QStringLiteral("列%1").arg(c));
    ASSERT_TRUE(apply_page_setup(ds, a4()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wide.pdf");
    ASSERT_EQ(print_to_pdf(ds, pdf), QString());
    ASSERT_EQ(pdf_pages(pdf), 5);  // one heading column + one more per page
    for (int page = 1; page <= 5; ++page) {
        const QString text = pdf_page_text(pdf, page);
        EXPECT_TRUE(text.contains("列1")) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("列%1").arg(page + 1))) << page;
    }
}

TEST(GridPrint, PapersOrientationAndRefusedSetups) {
    struct Case {
        int paper, orientation, width_mm, height_mm;
        const char* expected;
    };
    const Case cases[] = {
        {2, 0, 0, 0, "210x297"},      // A4
        {2, 1, 0, 0, "297x210"},      // A4 landscape
        {1, 0, 0, 0, "297x420"},      // A3
        {7, 0, 0, 0, "146x215"},      // PRC 16K
        {1113, 0, 0, 0, "230x120"},   // Windows paper 114, a rotated envelope
        {1008, 0, 0, 0, "210x297"},   // Windows paper 9, A4 again
        {0, 0, 0, 0, "210x297"},      // the printer's own paper (A4 for PDF)
        {17, 0, 0, 0, "210x297"},     // an unknown code: the printer's own paper
        {0, 0, 241, 93, "241x93"},    // a custom paper
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        DataSource ds(1, 1);
        ds.set_text(1, 1, "x");
        PageSetup s = a4(100);
        s.paper = k.paper;
        s.orientation = k.orientation;
        s.paper_width_mm = k.width_mm;
        s.paper_height_mm = k.height_mm;
        ASSERT_TRUE(apply_page_setup(ds, s)) << k.paper;
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(k.paper));
        ASSERT_EQ(print_to_pdf(ds, pdf), QString());
        EXPECT_EQ(pdf_page_mm(pdf), k.expected) << k.paper;
    }

    DataSource ds(1, 1);
    PageSetup s = a4();
    s.margin_left = -50;
    s.scale = 0;
    ASSERT_TRUE(apply_page_setup(ds, s));
    EXPECT_EQ(ds.page_setup().margin_left, 0);
    EXPECT_EQ(ds.page_setup().scale, 100);
    const PageSetup kept = ds.page_setup();
    s.margin_left = 1100;
    s.margin_right = 1000;  // 210 mm of margins on 210 mm of paper
    EXPECT_FALSE(apply_page_setup(ds, s));
    s = a4();
    s.paper = 1113;
    s.margin_top = 700;
    s.margin_bottom = 500;  // 120 mm of margins on a 120 mm high envelope
    EXPECT_FALSE(apply_page_setup(ds, s));
    EXPECT_EQ(ds.page_setup(), kept);
}

TEST(GridPrint, PreviewShowsThePagesWithoutBlocking) {
    DataSource ds(100, 2);
    ds.set_row_height(1, 100, 100);  // 10 mm rows: 25 a page
    ASSERT_TRUE(apply_page_setup(ds, a4()));
    QPrintPreviewDialog* dialog = open_preview(ds, nullptr, "预览");
    ASSERT_NE(dialog, nullptr);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    preview->updatePreview();
    EXPECT_EQ(preview->pageCount(), 4);
    EXPECT_EQ(dialog->printer()->docName(), "预览");
    dialog->close();
}

TEST(GridPrint, MergedBlocksAreNotCutAtAPageBreak) {
    // 10 mm rows on A4 with 20 mm margins: 25 rows a page. A merged block of
    // rows 25–26 would straddle the break, so its page begins with row 25; a
    // block taller than a page cannot be kept whole and is cut where pages end.
    DataSource ds(80, 2);
    ds.set_row_height(1, 80, 100);
    for (int r = 1; r <= 80; ++r) ds.set_text(r, 2, QStringLiteral("第%1行").arg(r));
    ds.set_text(25, 1, "合并");
    ds.merge({25, 1, 2, 1});
    ds.merge({51, 1, 30, 1});
    ASSERT_TRUE(apply_page_setup(ds, a4()));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("merged.pdf");
    ASSERT_EQ(print_to_pdf(ds, pdf), QString());
    ASSERT_EQ(pdf_pages(pdf), 4);
    const QString first = pdf_page_text(pdf, 1), second = pdf_page_text(pdf, 2);
    EXPECT_TRUE(first.contains("第24行"));
    EXPECT_FALSE(first.contains("第25行"));
    EXPECT_FALSE(first.contains("合并"));
    EXPECT_TRUE(second.contains("第25行"));
    EXPECT_TRUE(second.contains("合并"));
    EXPECT_TRUE(pdf_page_text(pdf, 3).contains("第51行"));
    EXPECT_TRUE(pdf_page_text(pdf, 4).contains("第80行"));

    // Across: a block over columns 2–3 moves whole to the next page of columns.
    DataSource wide(2, 4);
    wide.set_column_width(1, 4, 800);  // 80 mm each on 170 mm: two columns a page
    wide.set_text(1, 2, "横跨");
    wide.merge({1, 2, 1, 2});
    wide.set_text(2, 1, "列1");
    ASSERT_TRUE(apply_page_setup(wide, a4()));
    const QString wide_pdf = dir.filePath("wide.pdf");
    ASSERT_EQ(print_to_pdf(wide, wide_pdf), QString());
    ASSERT_EQ(pdf_pages(wide_pdf), 3);
    EXPECT_TRUE(pdf_page_text(wide_pdf, 1).contains("列1"));
    EXPECT_FALSE(pdf_page_text(wide_pdf, 1).contains("横跨"));
    EXPECT_TRUE(pdf_page_text(wide_pdf, 2).contains("横跨"));
}
