// Printing and exporting the voucher shown in 凭证窗口: the fill of the two
// templates, the print paths against the print capture, print-and-close and
// the workbook export.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QApplication>
#include <sqlite3.h>

#include "../../platform/workbook/sheet_xml.h"
#include "../voucher_fixture.h"
#include "platform/grid/data_source.h"
#include "platform/grid/grid_print.h"
#include "platform/grid/print_capture.h"
#include "platform/text/clock.h"
#include "platform/ui/script.h"
#include "shell/account_sets.h"
#include "shell/settings.h"
#include "shell/windows/print_setup.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/voucher_print.h"
#include "vouchers/windows/voucher_window.h"
#include "vouchers/windows/window_openers.h"
#include "support/planted_triggers.h"

using namespace vouchers;
using platform::grid::CapturePrinting;
using platform::grid::PrintJob;
using platform::grid::PrintTarget;

namespace {

// Builds an OleDate from a year, month and day through ole_from_ymd; it starts at 0 so the value
// is set before the conversion writes into it.
OleDate day(int y, int m, int d) {
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

class VoucherPrintTest : public testsupport::VoucherBooksTest {
protected:
    void SetUp() override {
        VoucherBooksTest::SetUp();
        // Amounts print with two decimals, which the expected "1,234.50" and "1,000.00" rely on.
        g_amount_decimals = 2;
        // Both shipped templates are copied into the run directory so a test may overwrite or
        // remove them without touching the sources.
        for (const char* name : {"标准凭证.grd", "A4纸凭证.grd"})
            ASSERT_TRUE(QFile::copy(testsupport::source_dir() + "Kvdata/report/" + name,
                                    run_dir_.path() + "Kvdata/report/" + name));
        // A fixed clock makes the printed date predictable.
        platform::text::set_fixed_now(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        paper("1113: 230x120");
    }
    void TearDown() override {
        if (w) delete w.data();
        // The clock is reset so later tests see the real time.
        platform::text::reset_clock();
    }
    // Writes the section's 纸张 item; an ASSERT failing here ends only this helper, not the test.
    static void paper(const QString& item) { ASSERT_TRUE(shell::write_setting("凭证", "纸张", item)); }

    // Voucher 7 of 2015年3月9日 with `pages` pages: page i has a debit of
    // 1000 × i on 库存现金 (quantity 3 on page 1); the last page carries the
    // credit of them all on 主营业务收入.
    void store_voucher7(int pages) {
        // For 3 pages: debits of 1000, 2000 and 3000 on pages 1 to 3, and a credit of 6000 on page
        // 3.
        double sum = 0;
        for (int i = 1; i <= pages; ++i) {
            std::vector<testsupport::StoredLine> lines = {{"库存现金", 1000.0 * i, 0, QString("第%1页").arg(i)}};
            sum += 1000.0 * i;
            if (i == pages) lines.push_back({"主营业务收入", 0, sum, "收入"});
            store_page("2015-03-09", 7, i, pages, lines);
        }
        // The first line of page 1 gets quantity 3.
        exec("update 凭证库 set 数量1=3 where 页号=1");
    }
    // The globals are read by the window's constructor, so they are set before the new.
    凭证窗口& open7() {
        g_voucher_new_entry_mode = 0;
        g_open_voucher_request = 1;
        g_open_voucher_date = day(2015, 3, 9);
        g_open_voucher_number = "7";
        w = new 凭证窗口(nullptr);
        return *w;
    }

    // Job names in the order printed.
    static QStringList names(const CapturePrinting& cap) {
        QStringList out;
        for (const PrintJob& j : cap.jobs()) out << j.name;
        return out;
    }
    static QStringList texts(const PrintJob& job, int page = 0) { return job.pages.at(page).texts(); }

    platform::ui::Script ui;
    QPointer<凭证窗口> w;
};

}  // namespace

// 打印凭证 prints the buffer's pages with the shown one written back first:
// when that write-back fails nothing is printed and the failure is shown.
TEST_F(VoucherPrintTest, AFailedWriteBackPrintsNothing) {
    store_voucher7(2);
    open7();
    w->摘要[0]->setText("改过的");
    // Triggers are allowed on the window's own connection; the temp trigger then aborts every
    // insert into 凭证临时, so the write-back fails.
    testsupport::allow_triggers(w->pages().handle());
    ASSERT_EQ(sqlite3_exec(w->pages().handle(),
                           "create temp trigger refuse before insert on 凭证临时 "
                           "begin select raise(abort, 'disk I/O error'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CapturePrinting cap;
    w->打印当前->click();
    EXPECT_TRUE(cap.jobs().empty());
    EXPECT_EQ(g_last_message, kWriteBackFailedMessage);
    // The typed summary stays in the window after the failure.
    EXPECT_EQ(w->摘要[0]->text(), "改过的");
}

TEST_F(VoucherPrintTest, PrintPagePreviewsThePageShownAsItStands) {
    store_voucher7(1);
    open7();
    // Typing not yet written back is printed, amounts as the set writes them.
    w->借方金额[0]->setText("1234.5");
    CapturePrinting cap;
    w->打印预览->click();
    ASSERT_EQ(cap.jobs().size(), 1u);
    const PrintJob& job = cap.jobs()[0];
    EXPECT_EQ(job.target, PrintTarget::preview);
    EXPECT_EQ(job.paper, 1113);
    ASSERT_EQ(job.page_count(), 1);
    const QStringList t = texts(job);
    for (const char* expected : {"记 账 凭 证", "核算单位：测试公司", " 2015年3月9日", "第 7 号", "第1页", "库存现金",
                                 "1,234.50", "3", "收入", "主营业务收入", "1,000.00", "张三", "2024.3.5"})
        EXPECT_TRUE(t.contains(expected)) << expected << "\n" << t.join(" | ").toStdString();
    // No "[...]" placeholder is left unfilled on the page.
    for (const QString& cell : t) EXPECT_FALSE(cell.startsWith('[') && cell.endsWith(']')) << cell.toStdString();
    EXPECT_FALSE(t.contains("1/1")) << "no page number on a voucher of one page";
    EXPECT_EQ(w->借方金额[0]->text(), "1234.5") << "the window is left as it was";

    // With 不预览直接打印 set to 1 the same button prints straight to the printer, without a box.
    shell::write_setting("凭证", "不预览直接打印", "1");
    cap.clear();
    w->打印预览->click();
    ASSERT_EQ(cap.jobs().size(), 1u);
    EXPECT_EQ(cap.jobs()[0].target, PrintTarget::printer);
    EXPECT_TRUE(ui.boxes().empty());
}

// The longest company name the set windows take prints whole inside its cell,
// on the standard sheet and on both halves of an A4 sheet: drawn smaller and
// on two lines, where at the cell's size it lost its last characters.
TEST_F(VoucherPrintTest, TheLongestCompanyNameAllowedPrintsWholeInItsCell) {
    store_voucher7(2);
    // The name is repeated and cut to kMaxCompanyNameLength, and asserted to be still allowed.
    const QString longest = QStringLiteral("启航设备维修有限公司").repeated(5).left(shell::kMaxCompanyNameLength);
    ASSERT_FALSE(shell::company_name_too_long(longest));
    for (const QString& company : {QStringLiteral("启航设备维修有限公司"), longest}) {
        SCOPED_TRACE(company.toStdString());
        g_company_name = company;
        const QString expected = QStringLiteral("核算单位：") + company;
        for (const char* way : {"打印单页", "A4"}) {
            SCOPED_TRACE(way);
            // The A4 way prints through 打印当前 on A4 paper, the other previews a single page on the
            // standard sheet.
            const bool a4 = std::string_view(way) == "A4";
            paper(a4 ? "2: #A4纸: (210x297毫米)" : "1113: 230x120");
            open7();
            CapturePrinting cap;
            (a4 ? w->打印当前 : w->打印预览)->click();
            ASSERT_EQ(cap.jobs().size(), 1u);
            const platform::grid::PrintedPage& page = cap.jobs()[0].pages.at(0);
            int shown = 0;
            for (const platform::grid::PrintedCell& cell : page.cells) {
                if (!cell.text.startsWith(QStringLiteral("核算单位："))) continue;
                ++shown;
                EXPECT_EQ(cell.text, expected);
                // drawn_inside gives the text that fits inside the cell's rectangle as drawn.
                EXPECT_EQ(page.drawn_inside(cell), expected) << "on row " << cell.row;
            }
            // An A4 sheet holds two voucher halves, so two company cells.
            EXPECT_EQ(shown, a4 ? 2 : 1);
            delete w.data();
        }
    }
}

TEST_F(VoucherPrintTest, PrintVoucherOnePageASheet) {
    struct Case {
        int pages;
        QStringList jobs;
    };
    // A one-page voucher prints as one job named "第 7 号凭证"; a longer one as one job a page, named
    // with page i of n.
    const std::vector<Case> cases = {
        {1, {"第 7 号凭证"}},
        {3, {"第7号凭证 第1-3页", "第7号凭证 第2-3页", "第7号凭证 第3-3页"}},
    };
    for (const Case& c : cases) {
        exec("delete from 凭证库");
        store_voucher7(c.pages);
        open7();
        CapturePrinting cap;
        w->打印当前->click();
        EXPECT_EQ(names(cap), c.jobs) << c.pages;
        ASSERT_EQ(int(cap.jobs().size()), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            const PrintJob& job = cap.jobs()[i];
            const QStringList t = texts(job);
            EXPECT_EQ(job.paper, 1113);
            EXPECT_EQ(job.target, PrintTarget::printer);
            EXPECT_EQ(job.page_count(), 1);
            EXPECT_TRUE(t.contains(QString("第%1页").arg(i + 1))) << t.join(" | ").toStdString();
            // The "i/n" page number prints only when the voucher has more than one page.
            EXPECT_EQ(t.contains(QString("%1/%2").arg(i + 1).arg(c.pages)), c.pages > 1) << t.join(" | ").toStdString();
            const bool last = i + 1 == c.pages;
            // The totals are the whole voucher's, on its last page only.
            const QString total = c.pages == 1 ? "￥1,000.00" : "￥6,000.00";
            EXPECT_EQ(t.count(total), last ? 2 : 0) << t.join(" | ").toStdString();
            EXPECT_EQ(t.contains(c.pages == 1 ? "壹仟元整" : "陆仟元整"), last);
        }
        // 标签4 shows the page left shown after printing.
        EXPECT_EQ(w->标签4->text(), QString::number(c.pages)) << "the last page stays shown";
        EXPECT_EQ(w->摘要[0]->text(), QString("第%1页").arg(c.pages));
        delete w.data();
    }
}

TEST_F(VoucherPrintTest, PrintVoucherOnA4PairsPagesAndPrintsAnOddLastPageAlone) {
    paper("2: #A4纸: (210x297毫米)");
    shell::write_setting("凭证", "裁剪线", "1");
    struct Case {
        int pages;
        std::vector<int> papers;  // each job's paper
        std::vector<QStringList> summaries;  // the page summaries each job shows
    };
    // 1 page gives one standard-sheet job; 3 give pages 1 and 2 paired on A4 and page 3 alone; 4
    // give two pairs. papers is the layout the title count checks, while job.paper always reports
    // the section's paper 2.
    const std::vector<Case> cases = {
        {1, {1113}, {{"第1页"}}},
        {3, {2, 1113}, {{"第1页", "第2页"}, {"第3页"}}},
        {4, {2, 2}, {{"第1页", "第2页"}, {"第3页", "第4页"}}},
    };
    for (const Case& c : cases) {
        exec("delete from 凭证库");
        store_voucher7(c.pages);
        open7();
        CapturePrinting cap;
        w->打印当前->click();
        ASSERT_EQ(cap.jobs().size(), c.papers.size()) << c.pages;
        for (size_t j = 0; j < c.papers.size(); ++j) {
            const PrintJob& job = cap.jobs()[j];
            EXPECT_EQ(job.name, "第7号凭证");
            EXPECT_EQ(job.paper, 2) << "the page setup is the section's";
            EXPECT_EQ(job.page_count(), 1);
            const QStringList t = texts(job);
            QStringList shown;
            for (int i = 1; i <= c.pages; ++i)
                if (t.contains(QString("第%1页").arg(i))) shown << QString("第%1页").arg(i);
            EXPECT_EQ(shown, c.summaries[j]) << c.pages << " job " << j;
            // An A4 sheet has two titles, a standard sheet one.
            EXPECT_EQ(t.count("记 账 凭 证"), c.papers[j] == 2 ? 2 : 1);
        }
        // The cut line goes on the standard sheet only.
        const platform::grid::DataSource& a4 = a4_voucher_data_source(*w);
        // The A4 source's last row carries no cut line; the standard sheet gets one when an odd
        // last page went through it.
        if (a4.row_count() > 0) {
            EXPECT_FALSE(a4.format(a4.row_count(), 1).lines & platform::grid::lines::kTop);
        }
        if (c.pages % 2 == 1) {
            const platform::grid::DataSource& s = standard_voucher_data_source(*w);
            EXPECT_TRUE(s.format(s.row_count(), 1).lines & platform::grid::lines::kTop);
        }
        delete w.data();
    }
}

TEST_F(VoucherPrintTest, CutLineFollowsTheSetting) {
    store_voucher7(1);
    open7();
    CapturePrinting cap;
    platform::grid::DataSource& s = standard_voucher_data_source(*w);
    // The top rule at the template's last row, column 3.
    const auto top_line = [&] { return bool(s.format(s.row_count(), 3).lines & platform::grid::lines::kTop); };
    shell::write_setting("凭证", "裁剪线", "1");
    w->打印预览->click();
    EXPECT_TRUE(top_line());
    shell::write_setting("凭证", "裁剪线", "0");
    w->打印预览->click();
    EXPECT_FALSE(top_line());
    // Any other value leaves the template's lines: a template ruled there keeps it.
    s.add_lines({s.row_count(), 1, 1, s.column_count()}, platform::grid::lines::kTop);
    ASSERT_TRUE(s.save_file(standard_voucher_template_path()));
    shell::write_setting("凭证", "裁剪线", "是");
    w->打印预览->click();
    EXPECT_TRUE(top_line());
    // Three previews, three jobs.
    EXPECT_EQ(cap.jobs().size(), 3u);
}

TEST_F(VoucherPrintTest, PlaceholdersOutsideTheTableAndUnclosedBrackets) {
    platform::grid::DataSource t(2, 3);
    t.set_text(1, 1, "[备注]");
    t.set_text(1, 2, "[摘要1");
    t.set_text(1, 3, "[摘要1]");
    t.set_text(2, 1, "[打印日期]");
    ASSERT_TRUE(t.save_file(standard_voucher_template_path()));
    store_voucher7(1);
    // With this setting the print date is the period's end rather than today.
    shell::write_setting("凭证", "打印期末日期而非实际日期", "1");
    open7();
    CapturePrinting cap;
    w->打印预览->click();
    ASSERT_EQ(cap.jobs().size(), 1u);
    EXPECT_EQ(texts(cap.jobs()[0]), (QStringList{"[摘要1", "第1页", "2015.3.31"}));
}

TEST_F(VoucherPrintTest, PageSetupFromTheSettingsAndItsRefusal) {
    store_voucher7(4);
    // A top margin of 12.55 mm comes back as 12.5 and "#横向" as landscape.
    shell::write_setting("凭证", "上边距", "12.55");
    shell::write_setting("凭证", "方向", "#横向");
    open7();
    {
        CapturePrinting cap;
        w->打印当前->click();
        ASSERT_EQ(cap.jobs().size(), 4u);
        EXPECT_EQ(cap.jobs()[0].orientation, QPageLayout::Landscape);
        EXPECT_DOUBLE_EQ(cap.jobs()[0].margins_mm.top(), 12.5);
        EXPECT_DOUBLE_EQ(cap.jobs()[0].margins_mm.left(), 0);
        EXPECT_EQ(cap.jobs()[0].scale, 100) << "an empty scale prints at 100 percent";
    }
    // Refused on the first A4 sheet: one message and nothing printed.
    paper("2: #A4纸: (210x297毫米)");
    shell::write_setting("凭证", "左边距", "200");  // 300 mm of margins across 297 mm
    shell::write_setting("凭证", "右边距", "100");
    CapturePrinting cap;
    w->打印当前->click();
    EXPECT_TRUE(cap.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打印机纸张设置失败!");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::none);
    // The refusal also leaves 0 in g_print_setup_result.
    EXPECT_EQ(g_print_setup_result, 0);
}

TEST_F(VoucherPrintTest, MissingPaperIsThePrintersOwnAndAMissingTemplateIsSaid) {
    // With no 纸张 setting the job carries paper 0.
    ASSERT_TRUE(shell::delete_setting("凭证", "纸张"));
    store_voucher7(1);
    open7();
    {
        CapturePrinting cap;
        w->打印当前->click();
        ASSERT_EQ(cap.jobs().size(), 1u);
        EXPECT_EQ(cap.jobs()[0].paper, 0);
    }
    ASSERT_TRUE(QFile::remove(standard_voucher_template_path()));
    // Without the template each button prints nothing and raises one box naming the path.
    for (QPushButton* b : {w->打印预览, w->打印当前}) {
        CapturePrinting cap;
        b->click();
        EXPECT_TRUE(cap.jobs().empty());
    }
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text,
              "凭证模板文件无法读取：" + QDir::toNativeSeparators(standard_voucher_template_path()));
}

TEST_F(VoucherPrintTest, PrintVoucherWritesTheShownPageBackFirst) {
    store_voucher7(2);
    open7();
    w->摘要[0]->setText("改过的摘要");
    CapturePrinting cap;
    w->打印当前->click();
    ASSERT_EQ(cap.jobs().size(), 2u);
    EXPECT_TRUE(texts(cap.jobs()[0]).contains("改过的摘要"));
    // Page 1 is printed with the edited summary in place of "第1页".
    EXPECT_FALSE(texts(cap.jobs()[0]).contains("第1页"));
}

TEST_F(VoucherPrintTest, PrintAndCloseLeavesNoWindow) {
    // open_window reads the globals below; when nothing is stored nothing prints, yet the window
    // still closes and the flag still goes back to 0.
    install_window_openers();
    for (const bool found : {true, false}) {
        exec("delete from 凭证库");
        if (found) store_voucher7(2);
        g_voucher_new_entry_mode = 0;
        g_voucher_window_hidden = 1;
        g_open_voucher_request = 1;
        g_open_voucher_print_and_close = 1;
        g_open_voucher_date = day(2015, 3, 9);
        g_open_voucher_number = "7";
        CapturePrinting cap;
        const size_t pauses = ui.pauses().size();
        ASSERT_TRUE(shell::open_window("凭证窗口", nullptr));
        EXPECT_EQ(cap.jobs().size(), found ? 2u : 0u);
        EXPECT_EQ(g_open_voucher_print_and_close, 0);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_NE(top->objectName(), "凭证窗口") << "the window is gone";
        EXPECT_EQ(ui.pauses().size(), pauses) << "no wait after printing";
    }
}

// On a machine without a printer every way of printing to the printer says
// so at once and prints nothing; nothing is marked printed and the window
// stays on its page.
TEST_F(VoucherPrintTest, WithoutAPrinterNothingIsPrintedAndItIsSaidAtOnce) {
    install_window_openers();
    ASSERT_TRUE(shell::write_setting("凭证", "不预览直接打印", "1"));
    struct Case {
        const char* way;
        std::function<void()> print;
    };
    // The third way deletes the open window and opens a hidden one through open_window with
    // print-and-close set.
    const std::vector<Case> cases = {
        {"打印凭证", [&] { w->打印当前->click(); }},
        {"打印单页 without preview", [&] { w->打印预览->click(); }},
        {"print-and-close", [&] {
             delete w.data();
             g_voucher_window_hidden = 1;
             g_open_voucher_request = 1;
             g_open_voucher_print_and_close = 1;
             ASSERT_TRUE(shell::open_window("凭证窗口", nullptr));
             g_voucher_window_hidden = 0;
         }},
    };
    for (const char* paper_item : {"1113: 230x120", "2: #A4纸: (210x297毫米)"}) {
        paper(paper_item);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(paper_item) + " " + c.way);
            exec("delete from 凭证库");
            store_voucher7(2);
            open7();
            CapturePrinting cap;
            // The capture reports no printer for this case.
            cap.set_printer_available(false);
            const size_t boxes = ui.boxes().size();
            c.print();
            EXPECT_TRUE(cap.jobs().empty());
            ASSERT_EQ(ui.boxes().size(), boxes + 1);
            EXPECT_EQ(ui.boxes().back().text, kNoPrinterMessage);
            EXPECT_EQ(g_last_message, kNoPrinterMessage);
            EXPECT_TRUE(ui.pauses().empty()) << "no wait";
            platform::db::Recordset rs(books);
            // 打印日期 is set on vouchers marked printed; none may be.
            ASSERT_TRUE(rs.open("select count(*) as n from 凭证库 where 打印日期 is not null"));
            int marked = -1;
            ASSERT_TRUE(rs.read_int("n", marked));
            EXPECT_EQ(marked, 0) << "nothing marked printed";
            // After print-and-close w is null, since the window is gone; otherwise it stays on
            // page 1 of 2.
            if (w) {
                EXPECT_EQ(w->标签4->text() + "/" + w->标签6->text(), "1/2");
                EXPECT_FALSE(w->上一页->isEnabled());
                EXPECT_TRUE(w->下一页->isEnabled());
            }
        }
    }
}

// A printer that refuses a sheet stops 打印凭证 there and says why, once.
TEST_F(VoucherPrintTest, APrinterThatRefusesStopsThePrintAndSaysWhy) {
    for (const char* paper_item : {"1113: 230x120", "2: #A4纸: (210x297毫米)"}) {
        SCOPED_TRACE(paper_item);
        paper(paper_item);
        exec("delete from 凭证库");
        store_voucher7(3);
        if (w) delete w.data();
        open7();
        CapturePrinting cap;
        // The printer refuses with the reason "打印失败"; the box shows kPrintFailedMessage followed
        // by that reason, and no job is captured.
        cap.set_printer_refuses("打印失败");
        const size_t boxes = ui.boxes().size();
        w->打印当前->click();
        EXPECT_TRUE(cap.jobs().empty());
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        EXPECT_EQ(ui.boxes().back().text, kPrintFailedMessage + "打印失败");
    }
}

// After 打印凭证 the window shows the voucher's last page, printed last,
// with the page buttons set for it, on either paper and from any page.
TEST_F(VoucherPrintTest, PagingAfterPrintingFitsThePageShown) {
    for (const char* paper_item : {"1113: 230x120", "2: #A4纸: (210x297毫米)"})
        for (const int pages : {2, 3})
            for (int shown = 1; shown <= pages; ++shown) {
                SCOPED_TRACE(std::string(paper_item) + " page " + std::to_string(shown) + " of " + std::to_string(pages));
                paper(paper_item);
                exec("delete from 凭证库");
                store_voucher7(pages);
                if (w) delete w.data();
                open7();
                // Pages forward to the page shown before printing.
                for (int i = 1; i < shown; ++i) w->下一页->click();
                CapturePrinting cap;
                w->打印当前->click();
                EXPECT_FALSE(cap.jobs().empty());
                EXPECT_EQ(w->标签4->text() + "/" + w->标签6->text(), QString("%1/%1").arg(pages));
                EXPECT_EQ(w->摘要[0]->text(), QString("第%1页").arg(pages));
                EXPECT_TRUE(w->上一页->isEnabled());
                EXPECT_FALSE(w->下一页->isEnabled());
                // And the buttons page as they show.
                w->上一页->click();
                EXPECT_EQ(w->标签4->text(), QString::number(pages - 1));
                EXPECT_EQ(w->摘要[0]->text(), QString("第%1页").arg(pages - 1));
                EXPECT_TRUE(w->下一页->isEnabled());
            }
}

TEST_F(VoucherPrintTest, PrintSettingsButtonOpensTheSharedWindowOnTheVoucherSection) {
    store_voucher7(1);
    open7();
    QStringList seen;
    // The 打印设置 opener is replaced to record the section, the owner and the modality it is opened
    // with.
    shell::set_window_opener("打印设置", [&](QWidget* owner) {
        seen << g_print_settings_section << (owner ? "owner" : "no owner")
             << (shell::requested_modality() == shell::Modality::modal ? "modal" : "?");
    });
    w->打印设置->click();
    EXPECT_EQ(seen, (QStringList{"凭证", "no owner", "modal"}));
}

// Real output: the three pages of a voucher through the fill and the table
// control's printing into PDF files, read back as text.
TEST_F(VoucherPrintTest, ThreePagesPrintedToPdf) {
    store_voucher7(3);
    open7();
    // Print values are taken from the section with the period-end date.
    shell::print_values_from_section("凭证", shell::kPrintPeriodEndDate);
    for (int i = 1; i <= 3; ++i) {
        w->show_buffer_page(i);
        // The ticks compute labels and totals for page i before the template is filled.
        w->clock1_tick();
        w->clock2_tick();
        ASSERT_TRUE(fill_standard_voucher_template(*w));
        const QString pdf = run_dir_.path() + QString("page%1.pdf").arg(i);
        ASSERT_EQ(platform::grid::print_to_pdf(standard_voucher_data_source(*w), pdf, "第7号凭证"), "");
        QProcess p;
        // pdftotext with -layout writes the PDF's text to standard output; the wait is at most 10
        // seconds.
        p.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QString("%1/3").arg(i))) << text.toStdString();
        EXPECT_TRUE(text.contains("2024.3.5")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("%1,000.00").arg(i))) << text.toStdString();
        // The total 6,000.00 and its words appear on page 3 only.
        EXPECT_EQ(text.contains("6,000.00"), i == 3) << text.toStdString();
        EXPECT_EQ(text.contains("陆仟元整"), i == 3) << text.toStdString();
    }
}

TEST_F(VoucherPrintTest, ShippedTemplatesHoldEveryPlaceholderOnceAPageAndSaveUnchanged) {
    QStringList wanted = {"单位", "日期", "编号", "附件数", "编制", "审核", "登账", "页号",
                          "借方合计", "贷方合计", "合计", "打印日期"};
    for (int n = 1; n <= 7; ++n) {
        for (const char* f : {"摘要", "科目", "借方金额", "贷方金额", "数量"}) wanted << QString::fromUtf8(f) + QString::number(n);
        wanted << QString("数量%1").arg(n) + "2";
    }
    struct Half {
        QString file;
        int first, last;
    };
    const QString report = testsupport::source_dir() + "Kvdata/report/";
    // The A4 template holds two halves, rows 1–21 and 22–42, and each half must hold every
    // placeholder exactly once.
    for (const Half& h : {Half{"标准凭证.grd", 1, 21}, Half{"A4纸凭证.grd", 1, 21}, Half{"A4纸凭证.grd", 22, 42}}) {
        platform::grid::DataSource ds;
        ASSERT_TRUE(ds.load_file(report + h.file)) << h.file.toStdString();
        EXPECT_EQ(ds.row_count(), h.file == "标准凭证.grd" ? 21 : 42);
        QStringList found;
        for (int r = h.first; r <= h.last; ++r)
            for (int c = 1; c <= ds.column_count(); ++c) {
                const QString t = ds.text(r, c);
                if (t.startsWith('[') && t.endsWith(']')) found << t.mid(1, t.size() - 2);
            }
        QStringList sorted_found = found, sorted_wanted = wanted;
        sorted_found.sort();
        sorted_wanted.sort();
        EXPECT_EQ(sorted_found, sorted_wanted) << h.file.toStdString() << " rows " << h.first;
        // Each half fits its paper: 230 × 120 mm, or half an A4 sheet.
        int height = 0, width = 0;
        // Height sums the half's row heights, width every column's width.
        for (int r = h.first; r <= h.last; ++r) height += ds.row_height(r);
        for (int c = 1; c <= ds.column_count(); ++c) width += ds.column_width(c);
        EXPECT_LE(height, h.file == "标准凭证.grd" ? 1000 : 1480);
        EXPECT_LE(width, 2100);
        // Loading and saving again gives the same file.
        const QString again = run_dir_.path() + "again.grd";
        ASSERT_TRUE(ds.save_file(again));
        QFile a(report + h.file), b(again);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The saved file must equal the shipped one byte for byte.
        EXPECT_EQ(a.readAll(), b.readAll()) << h.file.toStdString();
    }
}

TEST_F(VoucherPrintTest, ExportWritesThePageShownIntoAMonthFolder) {
    store_voucher7(2);
    // Page 2 gets a summary that looks like a formula and quantity 5, to check that the export
    // keeps text as text.
    exec("update 凭证库 set 摘要1='=1+1', 数量1=5 where 页号=2");
    // The folder with and without a trailing slash must give the same file and the same message.
    for (const QString& setting : {run_dir_.path() + "导出", run_dir_.path() + "导出/"}) {
        shell::write_setting("凭证", "默认导出位置", setting);
        open7();
        w->next_page_clicked();  // page 2 of 2: its quantity, the totals
        w->clock2_tick();
        w->导出按钮->click();
        // A month folder, and a name from voucher 7 and the page shown, 2.
        const QString file = run_dir_.path() + "导出/2015年3月/7号2.xlsx";
        ASSERT_TRUE(QFile::exists(file)) << setting.toStdString();
        ASSERT_FALSE(ui.boxes().empty());
        EXPECT_EQ(ui.boxes().back().text, "导出凭证成功！默认导出目录为" + run_dir_.path() + "导出/" +
                                              ",导出路径可在套帐参数设置里修改");
        const sheetxml::ReadBack back =
            sheetxml::read_back(file.toStdString(), (run_dir_.path() + "unpacked" + QString::number(ui.boxes().size())).toStdString());
        const auto cell = [&](const char* name) {
            const auto it = back.cells.find(name);
            return it == back.cells.end() ? sheetxml::SheetCell{} : it->second;
        };
        EXPECT_EQ(cell("B4"), (sheetxml::SheetCell{"s", "=1+1"})) << "a summary stays text";
        EXPECT_EQ(cell("F4").value, "5");
        EXPECT_EQ(cell("G4").value, "");
        EXPECT_EQ(cell("F5").value, "2000") << "as the cell shows it";
        EXPECT_EQ(cell("G7").value, "3000");
        // The totals are 1000 + 2000 = 3000 on either side, written as numbers with the format
        // "0.00".
        for (const char* total : {"F18", "G18"}) {  // the totals: numbers, shown as on the page
            EXPECT_EQ(cell(total), (sheetxml::SheetCell{"n", "3000"})) << total;
            EXPECT_EQ(back.look(total).number_format, "0.00") << total;
        }
        EXPECT_EQ(cell("G2").value, "编号：7      2/2页");
        EXPECT_EQ(cell("B2").value, "单位：测试公司");
        EXPECT_EQ(cell("B1").value, "记  账  凭  证");
        for (const auto& [name, c] : back.cells)
            if (name != "F18" && name != "G18") EXPECT_EQ(c.kind, "s") << name;
        EXPECT_NE(std::find(back.merges.begin(), back.merges.end(), "C4:E5"), back.merges.end());
        EXPECT_EQ(back.look("F5").right, "thin");
        delete w.data();
    }
    // Page 1 of 2: no totals; a company name the window shortens goes whole.
    g_company_name = QStringLiteral("启航设备维修有限公司").repeated(5).left(shell::kMaxCompanyNameLength);
    open7();
    ASSERT_TRUE(w->单位标签->text().contains(u'…')) << w->单位标签->text().toStdString();
    w->导出按钮->click();
    const sheetxml::ReadBack first = sheetxml::read_back((run_dir_.path() + "导出/2015年3月/7号1.xlsx").toStdString(),
                                                         (run_dir_.path() + "unpacked-first").toStdString());
    // Page 1 of 2 carries no totals cells.
    EXPECT_EQ(first.cells.count("F18") + first.cells.count("G18"), 0u);
    EXPECT_EQ(first.cells.at("B2").value, ("单位：" + g_company_name).toStdString());
    EXPECT_EQ(first.cells.at("F4").value, "3");
    EXPECT_EQ(first.cells.at("G2").value, "编号：7      1/2页");
}

TEST_F(VoucherPrintTest, AFailedExportSaysSoAndNamesTheFile) {
    store_voucher7(1);
    // The month folder cannot be made: a file stands where it would go.
    const QString base = run_dir_.path() + "导出/";
    ASSERT_TRUE(QDir().mkpath(base));
    // A file stands at the month folder's path, so the folder cannot be made.
    QFile blocker(base + "2015年3月");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shell::write_setting("凭证", "默认导出位置", base);
    open7();
    w->导出按钮->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "导出凭证失败：" + QDir::toNativeSeparators(base + "2015年3月/7号1.xlsx"));
    // The same text also goes to g_last_message.
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
}
