#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/grid/print_capture.h"

using namespace platform::grid;

namespace {

QString pdf_page_text(const QString& pdf, int page) {
    QProcess p;
    p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

PageSetup a4() {
    PageSetup s;
    s.paper = 2;
    return s;  // 20 mm margins: 2570 tenths of a millimetre of height
}

// 4 heading rows of 50 and 56 body rows of 100: 23 body rows a page, three
// pages; column 3 hidden, a merged title, a password cell.
void fill_book(DataSource& ds) {
    ds.reset(60, 4);
    ds.set_heading_rows(4);
    ds.set_row_height(5, 56, 100);
    ds.set_text(1, 1, "科目余额表");
    ds.merge({1, 1, 1, 4});
    ds.set_text(1, 3, "合并块里藏着的字");
    ds.set_text(4, 1, "科目名称");
    ds.set_text(4, 2, "借方余额");
    ds.set_text(4, 4, "密码");
    ds.set_password({4, 4, 1, 1}, true);
    for (int r = 5; r <= 60; ++r) {
        ds.set_text(r, 1, QStringLiteral("第%1行").arg(r));
        ds.set_text(r, 2, QStringLiteral("%1.00").arg(r * 100));
        ds.set_text(r, 3, QStringLiteral("隐藏%1").arg(r));
    }
    ds.set_text(60, 4, "两行\r\n文字");
    ds.set_column_width(3, 1, 0);
}

}  // namespace

TEST(PrintCapture, PagesRepeatTheHeadingRowsAndMatchWhatPaperShows) {
    DataSource ds;
    fill_book(ds);
    PageSetup setup = a4();
    setup.page_number = 1;
    ASSERT_TRUE(apply_page_setup(ds, setup));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("book.pdf");
    {
        CapturePrinting capture;
        ASSERT_EQ(print_to_pdf(ds, pdf, "科目余额表"), QString());
        EXPECT_FALSE(QFile::exists(pdf));  // caught: nothing written

        ASSERT_EQ(capture.jobs().size(), 1u);
        const PrintJob& job = capture.jobs()[0];
        EXPECT_EQ(job.name, "科目余额表");
        EXPECT_EQ(job.target, PrintTarget::pdf);
        EXPECT_EQ(job.file, pdf);
        EXPECT_EQ(job.paper, 2);
        EXPECT_EQ(job.page_size.id(), QPageSize::A4);
        EXPECT_EQ(job.orientation, QPageLayout::Portrait);
        EXPECT_EQ(job.margins_mm, QMarginsF(20, 20, 20, 20));
        ASSERT_EQ(job.page_count(), 3);
        for (int page = 0; page < 3; ++page) {
            QStringList expected{"科目余额表", "科目名称", "借方余额", "**"};
            const int first = 5 + page * 23, last = std::min(60, first + 22);
            for (int r = first; r <= last; ++r) {
                expected << QStringLiteral("第%1行").arg(r) << QStringLiteral("%1.00").arg(r * 100);
                if (r == 60) expected << "两行\n文字";
            }
            EXPECT_EQ(job.pages[size_t(page)].texts(), expected) << page;
            EXPECT_EQ(job.pages[size_t(page)].page_number, QStringLiteral("第 %1 页").arg(page + 1));
            // Each text is drawn whole in its cell's box, the heading rows' on every page.
            for (const PrintedCell& cell : job.pages[size_t(page)].cells)
                EXPECT_EQ(job.pages[size_t(page)].drawn_inside(cell), QString(cell.text).remove('\n'))
                    << page << " " << cell.row;
        }
        // Where each text stands: the merged title at its top-left cell.
        EXPECT_EQ(job.pages[1].cells[0], (PrintedCell{1, 1, "科目余额表", {}}));
        EXPECT_EQ(job.pages[1].cells[4], (PrintedCell{28, 1, "第28行", {}}));
    }

    // Without the capture the same job reaches paper, and paper shows what
    // the capture listed, page by page.
    ASSERT_EQ(print_to_pdf(ds, pdf, "科目余额表"), QString());
    CapturePrinting capture;
    ASSERT_EQ(print_to_pdf(ds, pdf, "科目余额表"), QString());
    const PrintJob& job = capture.jobs().at(0);
    for (int page = 1; page <= job.page_count(); ++page) {
        const QString text = pdf_page_text(pdf, page);
        for (const PrintedCell& cell : job.pages[size_t(page - 1)].cells)
            for (const QString& line : cell.text.split('\n'))
                EXPECT_TRUE(text.contains(line)) << page << " " << line.toStdString();
        EXPECT_FALSE(text.contains("隐藏")) << page;
    }
}

// A text wider than its cell is drawn at the largest smaller size at which it
// fits whole, broken into lines where the cell ends; one that fits at no
// readable size keeps the cell's size and is cut at its edges, as before.
TEST(PrintCapture, ATextTooWideForItsCellIsDrawnSmallerOnMoreLinesWholeInsideIt) {
    const QString company = QStringLiteral("核算单位：") + QStringLiteral("启航设备维修有限公司").repeated(4);
    const struct {
        QString text;
        int height;  // 0.1 mm
        int columns;
        bool whole;
        int lines;  // at least
    } cases[] = {
        {QStringLiteral("核算单位：启航设备维修有限公司"), 50, 2, true, 1},  // fits: as it was
        {company, 50, 1, true, 2},
        {company, 120, 1, true, 3},
        {company, 50, 2, true, 1},  // a merged block: one smaller line
        {QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789Abcdefghij"), 50, 1, true, 1},  // no break in it
        {QStringLiteral("启航设备维修有限公司").repeated(30), 50, 1, false, 1},
    };
    DataSource ds(int(std::size(cases)), 2);
    ds.set_column_width(1, 1, 450);
    ds.set_column_width(2, 1, 550);
    for (int r = 1; r <= int(std::size(cases)); ++r) {
        const auto& c = cases[r - 1];
        ds.set_row_height(r, 1, c.height);
        ds.set_text(r, 1, c.text);
        if (c.columns == 2) ds.merge({r, 1, 1, 2});
    }
    ASSERT_TRUE(apply_page_setup(ds, a4()));
    CapturePrinting capture;
    ASSERT_EQ(print_to_pdf(ds, "/nonexistent/never.pdf"), QString());
    const PrintedPage& page = capture.jobs().at(0).pages.at(0);
    ASSERT_EQ(page.cells.size(), std::size(cases));
    double long_low = 0, long_high = 0;
    for (int r = 1; r <= int(std::size(cases)); ++r) {
        SCOPED_TRACE(r);
        const auto& c = cases[r - 1];
        const PrintedCell& cell = page.cells[size_t(r - 1)];
        EXPECT_NEAR(cell.box.width(), c.columns == 2 ? 100 : 45, 0.2);
        EXPECT_NEAR(cell.box.height(), c.height / 10.0, 0.2);
        EXPECT_EQ(page.drawn_inside(cell) == QString(cell.text).remove('\n'), c.whole) << page.drawn_inside(cell).toStdString();
        const std::vector<DrawnText> pieces = page.drawn_in(cell);
        ASSERT_FALSE(pieces.empty());
        EXPECT_GE(int(pieces.size()), c.lines);
        const double size = pieces[0].font_mm;
        if (r == 1 || !c.whole) EXPECT_NEAR(size, 3.1, 0.01) << "the cell's own size";
        else EXPECT_TRUE(size >= 1.5 && size < 3.1) << size;
        if (r == 2) long_low = size;
        if (r == 3) long_high = size;
    }
    EXPECT_GT(long_high, long_low) << "a taller cell takes larger lines";
}

TEST(PrintCapture, EveryPrintPathIsCaught) {
    DataSource ds(3, 6);
    ds.set_heading_columns(1);
    ds.set_column_width(1, 6, 800);  // 80 mm columns
    for (int c = 1; c <= 6; ++c) ds.set_text(2, c, QStringLiteral("列%1").arg(c));
    PageSetup setup = a4();
    setup.paper = 1;  // A3 landscape: 380 mm across, heading + three columns a page
    setup.orientation = 1;
    ASSERT_TRUE(apply_page_setup(ds, setup));

    CapturePrinting capture;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/nonexistent/never.pdf");
    EXPECT_EQ(print(ds, printer, "打印"), QString());
    EXPECT_EQ(print_to_default_printer(ds), QString());  // no printer needed while caught
    EXPECT_EQ(open_preview(ds, nullptr, "预览"), nullptr);
    {
        CapturePrinting inner;  // a capture made later takes over while it lives
        EXPECT_EQ(print_to_default_printer(ds, "里层"), QString());
        EXPECT_EQ(inner.jobs().size(), 1u);
    }
    EXPECT_EQ(print_to_default_printer(ds, "外层"), QString());

    const std::vector<PrintJob>& jobs = capture.jobs();
    ASSERT_EQ(jobs.size(), 4u);
    const std::pair<QString, PrintTarget> expected[] = {{"打印", PrintTarget::pdf},
                                                        {"Varnel表格", PrintTarget::printer},
                                                        {"预览", PrintTarget::preview},
                                                        {"外层", PrintTarget::printer}};
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].name, expected[i].first) << i;
        EXPECT_EQ(jobs[i].target, expected[i].second) << i;
        EXPECT_EQ(jobs[i].page_size.id(), QPageSize::A3) << i;
        EXPECT_EQ(jobs[i].orientation, QPageLayout::Landscape) << i;
        ASSERT_EQ(jobs[i].page_count(), 2) << i;
        EXPECT_EQ(jobs[i].pages[0].texts(), (QStringList{"列1", "列2", "列3", "列4"})) << i;
        EXPECT_EQ(jobs[i].pages[1].texts(), (QStringList{"列1", "列5", "列6"})) << i;
        EXPECT_EQ(jobs[i].pages[1].page_number, QString()) << i;
    }
    EXPECT_EQ(jobs[0].file, "/nonexistent/never.pdf");
    // The pages counted for a printer are the pages captured.
    EXPECT_EQ(page_count(ds, printer), 2);
}

// A capture can stand for a machine without a printer: printing to a printer
// is refused with the text a real machine gives, nothing recorded, while a
// PDF file and a preview are still made.
TEST(PrintCapture, AMachineWithoutAPrinterRefusesPrinterJobsOnly) {
    DataSource ds(2, 2);
    ds.set_text(1, 1, "文字");
    CapturePrinting capture;
    EXPECT_TRUE(printer_available());
    capture.set_printer_available(false);
    EXPECT_FALSE(printer_available());

    EXPECT_EQ(print_to_default_printer(ds, "默认打印机"), kNoPrinterText);
    EXPECT_TRUE(capture.jobs().empty());

    EXPECT_EQ(print_to_pdf(ds, "/nonexistent/never.pdf", "文件"), QString());
    EXPECT_EQ(open_preview(ds, nullptr, "预览"), nullptr);
    ASSERT_EQ(capture.jobs().size(), 2u);
    EXPECT_EQ(capture.jobs()[0].target, PrintTarget::pdf);
    EXPECT_EQ(capture.jobs()[1].target, PrintTarget::preview);

    // A printer that is there but refuses its jobs.
    capture.clear();
    capture.set_printer_available(true);
    capture.set_printer_refuses("打印失败");
    EXPECT_TRUE(printer_available());
    EXPECT_EQ(print_to_default_printer(ds), "打印失败");
    EXPECT_TRUE(capture.jobs().empty());
}
