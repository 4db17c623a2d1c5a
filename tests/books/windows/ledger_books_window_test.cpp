// The journal, quantity and multi-column ledgers and the goods report in the
// ledger window, and printing, page setup and export of the page shown.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

#include "books/ledger_test_support.h"
#include "books/windows/ledger_print.h"
#include "books/windows/ledger_window.h"
#include "platform/grid/cell_painter.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/print_capture.h"
#include "platform/text/numbers.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/date_box.h"
#include "shell/windows/window_openers.h"

namespace {

using books::明细账窗口;
using bookstest::date;
using platform::ui::Script;

class LedgerBooksWindowTest : public bookstest::LedgerBooks {
protected:
    // The window loads its page template from Kvdata/report in the run folder, so all five shipped
    // templates are copied there first. Two decimals give amounts such as "1,500.00".
    void SetUp() override {
        LedgerBooks::SetUp();
        for (const char* t : {"多栏账页.grd", "日记账页.grd", "数量账页.grd", "收发存月报表.grd", "三栏账页.grd"})
            ASSERT_TRUE(QFile::copy(testsupport::source_dir() + "Kvdata/report/" + t,
                                    run_dir_.path() + "Kvdata/report/" + t));
        open_books(1, 4);
        g_user_role = 1;
        g_amount_decimals = 2;
        g_quantity_decimals = 2;
        g_unit_price_decimals = 2;
        g_company_name = "测试公司";
        g_start_year_first_day = date("2015-1-1");
    }
    // Adds `count` children named parent\明细NNN with a three-digit index, coded 8 followed by
    // 1000+i. For example i=59 gives code 81059 and 应付职工薪酬\明细059, in class 负债类 with the given
    // balance direction.
    void sub_accounts(const QString& parent, int count, const QString& direction = "贷") {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                                "values('8%1','%2\\明细%3','%2','负债类','%4',1)")
                     .arg(1000 + i)
                     .arg(parent)
                     .arg(i, 3, 10, QChar('0'))
                     .arg(direction));
    }
    // Fills the account and date boxes, then calls the query slot directly rather than clicking.
    void query(明细账窗口& w, const QString& account, QDate from, QDate to) {
        w.选择科目编辑框->setText(account);
        w.起始日期框->setDate(from);
        w.截至日期框->setDate(to);
        w.ledger_query_clicked();
    }
    Script ui;
};

// The backslash divides parent and child: the journal title uses 银行存款 and row 2 shows "明细科目：工商银行".
const QString kBank = QStringLiteral("银行存款\\工商银行");

TEST_F(LedgerBooksWindowTest, EachBookThroughTheQuery) {
    // 1500 on the credit side lands in column 8, so the direction reads 贷 and the balance equals
    // it.
    put("2015-1-9", 3, "付货款", kBank, 0, 1500);
    g_ledger_mode = "日记账";
    {
        明细账窗口 w;
        query(w, kBank, QDate(2015, 1, 1), QDate(2015, 1, 31));
        const auto& ds = w.账页数据源;
        EXPECT_EQ(g_ledger_template, "日记账页.grd");
        EXPECT_EQ(ds.text(1, 1), "银行存款日记账");
        EXPECT_EQ(ds.text(2, 1), "明细科目：工商银行");
        EXPECT_EQ(ds.text(2, 7), "月份:2015.1-2015.1");
        EXPECT_EQ(ds.text(3, 1), "2015");
        EXPECT_EQ(ds.text(5, 5), "付货款");
        EXPECT_EQ(ds.text(5, 6), "");
        EXPECT_EQ(ds.text(5, 8), "1,500.00");
        EXPECT_EQ(ds.text(5, 9), "贷");
        EXPECT_EQ(ds.text(5, 10), "1,500.00");
        EXPECT_EQ(ds.text(6, 1), "核算单位：测试公司");
        EXPECT_TRUE(w.科目宽编辑框->isHidden());
    }
    const QString parent = QStringLiteral("应付职工薪酬");
    sub_accounts(parent, 2);
    put("2015-1-6", 1, "计提", parent + "\\明细000", 0, 1200);
    put("2015-1-7", 2, "发放", parent + "\\明细000", 300, 0);
    put("2015-1-31", 9999, "本月合计", parent + "\\明细000", 300, 1200);
    // 明细账 on a parent with sub-accounts builds the multi-column ledger. The 7-column template
    // grows to 9: one column per child (6 and 7) under a merged "贷  方(项目)", then direction in 8
    // and balance in 9.
    g_ledger_mode = "明细账";
    {
        明细账窗口 w;
        query(w, parent, QDate(2015, 1, 1), QDate(2015, 1, 31));
        const auto& ds = w.账页数据源;
        EXPECT_EQ(w.windowTitle(), "多栏账窗口                 双击明细栏打开对应的记账凭证");
        EXPECT_FALSE(w.科目宽编辑框->isHidden());
        EXPECT_EQ(ds.column_count(), 9);
        EXPECT_EQ(ds.text(1, 1), "应付职工薪酬多栏明细分类账");
        EXPECT_EQ(ds.text(3, 6), "贷  方(项目)");
        EXPECT_EQ(ds.merge_at(3, 6), (platform::grid::Block{3, 6, 1, 2}));
        EXPECT_EQ(ds.text(4, 6), "明细000");
        EXPECT_EQ(ds.text(4, 7), "明细001");
        EXPECT_EQ(ds.column_width(6), 300);
        // A debit in a credit-direction column shows negated. The month total cell stacks credit,
        // debit and net on three lines (1200 − 300 = 900), so its row is made taller than the
        // usual 50.
        EXPECT_EQ(ds.text(6, 6), "-300.00");
        EXPECT_EQ(ds.text(7, 6), "( 1200.00\r\n-300.00 )\r\n900.00");
        EXPECT_GE(ds.row_height(7), 114);  // 2.3 rows at least
        EXPECT_EQ(ds.row_height(6), 50);
        EXPECT_EQ(ds.text(7, 8), "贷");
        EXPECT_EQ(ds.text(7, 9), "900.00");
    }
    // The quantity flag switches the account to the quantity-and-amount book. The posting is
    // written straight into 明细账 with 10 units for 1234.5, so the unit price shows 123.45.
    exec("update 会计科目 set 数量=true where 科目名称='库存商品'");
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方) values(#2015-1-5#,1,'购入','库存商品',10,1234.5)");
    {
        明细账窗口 w;
        query(w, "库存商品", QDate(2015, 1, 1), QDate(2015, 1, 31));
        EXPECT_EQ(w.windowTitle(), "数量账窗口                 双击明细栏打开对应的记账凭证");
        EXPECT_EQ(w.账页数据源.text(1, 1), "库存商品数量金额式明细账");
        int row = 5;
        while (row < w.账页数据源.row_count() && w.账页数据源.text(row, 5) != "购入") ++row;
        QStringList cells;
        for (int c = 6; c <= 14; ++c) cells << w.账页数据源.text(row, c);
        EXPECT_EQ(cells.join('|'), "10.00|123.45|1,234.50||||10.00|123.45|1,234.50");
    }
    g_ledger_mode = "收发存";
    // The goods report for March is built from the 本月合计 and 本年累计 lines, dated at month end with
    // number 9999.
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方) values(#2015-3-31#,9999,'本月合计','库存商品',10,1234.5)");
    exec("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方) values(#2015-3-31#,9999,'本年累计','库存商品',10,1234.5)");
    {
        明细账窗口 w;
        query(w, "库存商品", QDate(2015, 3, 1), QDate(2015, 3, 31));
        const auto& ds = w.账页数据源;
        EXPECT_EQ(ds.text(1, 1), "库存商品收发存月报表");
        EXPECT_EQ(ds.text(2, 11), "2015年3月");
        EXPECT_EQ(ds.text(5, 1), "库存商品");
        EXPECT_EQ(ds.text(5, 11), "1,234.50");
        EXPECT_EQ(ds.text(6, 1), "合  计");
        EXPECT_EQ(ds.text(6, 11), "1,234.50");
        EXPECT_EQ(ds.text(7, 7), "[Varnel软件]");
    }
}

// The three lines of a multi-column total cell lie inside their row, inside
// its ruling, drawn with the cell's font at each print font size: on the
// screen (the view's own cell rectangle and device) and on paper at 600 dpi.
TEST_F(LedgerBooksWindowTest, MultiColumnTotalsFitTheirRows) {
    const QString parent = QStringLiteral("应付职工薪酬");
    sub_accounts(parent, 2);
    put("2015-1-6", 1, "计提", parent + "\\明细000", 0, 1200);
    put("2015-1-7", 2, "发放", parent + "\\明细000", 300, 0);
    put("2015-1-31", 9999, "本月合计", parent + "\\明细000", 300, 1200);
    put("2015-1-31", 9999, "本年累计", parent + "\\明细000", 300, 1200);
    g_ledger_mode = "明细账";
    // Each of the three print-font choices in 组合框1 is checked. The window is shown at a fixed size
    // so the grid view has real cell rectangles.
    for (int font = 0; font < 3; ++font) {
        明细账窗口 w;
        w.组合框1->setCurrentIndex(font);
        w.resize(1000, 640);
        w.show();
        query(w, parent, QDate(2015, 1, 1), QDate(2015, 1, 31));
        const auto& ds = w.账页数据源;
        std::vector<int> rows;
        // Picks the rows whose column 6 text has exactly two CRLFs, which means three lines; the
        // month and year totals are expected.
        for (int r = 5; r <= ds.row_count(); ++r)
            if (ds.text(r, 6).count(QStringLiteral("\r\n")) == 2) rows.push_back(r);
        ASSERT_EQ(rows.size(), 2u) << "本月合计 and 本年累计 in three lines";
        for (const int r : rows) {
            const platform::grid::CellFormat& f = ds.format(r, 6);
            const QString text = ds.text(r, 6).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(ds.text(r, 5)).arg(f.font_size).toStdString());
            // Where paint_cells puts the text: the font at the device's size
            // of the cell, the lines centred in the cell's rectangle, the
            // ruling's pen centred on its edges.
            const auto check = [&](QPaintDevice* device, const QRectF& cell, double unit) {
                QFont font(f.font_name);
                // Converts the cell's font size from grid units to points on this device: size ×
                // unit × 72 / logical dpi.
                font.setPointSizeF(f.font_size * unit * 72.0 / device->logicalDpiY());
                const QFontMetricsF metrics(font, device);
                const QRectF need = metrics.boundingRect(cell, Qt::AlignRight | Qt::AlignVCenter, text);
                // The ruling pen is at least one device pixel, or floor(2 × unit) when wider, and
                // half of it reaches into the cell from each edge.
                const double pen = std::max(1.0, std::floor(2 * unit)) / 2;
                EXPECT_GE(need.top(), cell.top() + pen) << need.height() << " > " << cell.height();
                EXPECT_LE(need.bottom(), cell.bottom() - pen) << need.height() << " > " << cell.height();
            };
            check(w.账页表格->viewport(), QRectF(w.账页表格->cell_rect(r, 6)),
                  platform::grid::unit_for(w.账页表格->viewport()->logicalDpiY(), w.账页表格->zoom()));
            QImage paper(10, 10, QImage::Format_RGB32);
            // 600 dpi as dots per metre is about 23622. The image is only a device to measure
            // against, so 10 by 10 pixels is enough.
            paper.setDotsPerMeterX(int(std::lround(600 / 0.0254)));
            paper.setDotsPerMeterY(int(std::lround(600 / 0.0254)));
            const double unit = platform::grid::unit_for(paper.logicalDpiY(), 100);
            // On paper the cell is its grid width and height scaled by the 100 % unit, with its
            // origin at 0,0.
            check(&paper, QRectF(0, 0, ds.column_width(6) * unit, ds.row_height(r) * unit), unit);
        }
    }
}

TEST_F(LedgerBooksWindowTest, PrintSettingsOfTheLedgerPages) {
    // Each case gives the 账页 keys to write, the page setup read back (paper, orientation, left
    // margin), and the scale and target of the print job.
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        int paper, orientation, left, scale;
        platform::grid::PrintTarget target;
    } cases[] = {
        {{}, 0, 0, 0, 100, platform::grid::PrintTarget::preview},
        {{{"纸张", "2: #A4纸: (210x297毫米)"}, {"左边距", "12.5"}, {"方向", "#横向"}, {"不预览直接打印", "1"}},
         2, 1, 125, 100, platform::grid::PrintTarget::printer},
        {{{"纸张", "2: #A4纸: (210x297毫米)"}, {"左边距", "12,5"}, {"打印缩放比", "80"}, {"不预览直接打印", "真"}},
         2, 0, 120, 80, platform::grid::PrintTarget::preview},
        {{{"方向", "#纵向"}, {"打印缩放比", "0"}, {"不预览直接打印", "0"}}, 0, 0, 0, 100,
         platform::grid::PrintTarget::preview},
    };
    put("2015-1-9", 3, "付货款", kBank, 0, 1500);
    g_ledger_mode = "日记账";
    明细账窗口 w;
    query(w, kBank, QDate(2015, 1, 1), QDate(2015, 1, 31));
    for (const Case& k : cases) {
        // The section is cleared first so no key is left over from the previous case.
        shell::delete_setting_section("账页");
        for (auto [key, value] : k.keys) shell::write_setting("账页", key, value);
        const platform::grid::PageSetup s = books::ledger_page_setup();
        EXPECT_EQ(s.paper, k.paper);
        EXPECT_EQ(s.orientation, k.orientation);
        EXPECT_EQ(s.margin_left, k.left);
        // A fresh capture each time, so jobs() holds only this click's job.
        platform::grid::CapturePrinting capture;
        w.ledger_print_clicked();
        ASSERT_EQ(capture.jobs().size(), 1u);
        EXPECT_EQ(capture.jobs()[0].target, k.target);
        EXPECT_EQ(capture.jobs()[0].scale, k.scale);
    }
    // Printing leaves the data source's title merge and its four heading rows as they were.
    EXPECT_EQ(w.账页数据源.merge_at(1, 1), (platform::grid::Block{1, 1, 1, 10}));
    EXPECT_EQ(w.账页数据源.heading_rows(), 4);
    EXPECT_TRUE(ui.boxes().empty());

    // Margins that leave no room on the paper: refused, nothing printed.
    shell::write_setting("账页", "左边距", "150");
    shell::write_setting("账页", "右边距", "150");
    platform::grid::CapturePrinting capture;
    w.ledger_print_clicked();
    EXPECT_TRUE(capture.jobs().empty());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打印机纸张设置失败!");

    // 页面设置 opens 打印设置 on the ledger pages.
    QString section;
    // The opener is swapped to record which section 打印设置 was told to edit, without opening a
    // window.
    shell::set_window_opener("打印设置", [&](QWidget*) { section = g_print_settings_section; });
    w.ledger_page_setup_clicked();
    EXPECT_EQ(section, "账页");
}

// Printing straight to the printer says at once when the machine has none or
// the printer refuses the job; nothing is printed then.
TEST_F(LedgerBooksWindowTest, PrintingWithoutAPrinterSaysSo) {
    put("2015-1-9", 3, "付货款", kBank, 0, 1500);
    shell::write_setting("账页", "不预览直接打印", "1");
    g_ledger_mode = "日记账";
    明细账窗口 w;
    query(w, kBank, QDate(2015, 1, 1), QDate(2015, 1, 31));
    const struct {
        bool available;
        const char* refuses;
        size_t jobs;
        const char* message;
    } cases[] = {
        {true, "", 1, nullptr},
        {false, "", 0, "没有可用的打印机，账页未打印！请先在系统中安装打印机并设为默认打印机。"},
        {true, "卡纸", 0, "账页打印失败：卡纸"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message ? k.message : "printed");
        platform::grid::CapturePrinting capture;
        capture.set_printer_available(k.available);
        capture.set_printer_refuses(k.refuses);
        // The script keeps every earlier box, so each case counts from what was there before its
        // click.
        const size_t boxes = ui.boxes().size();
        w.ledger_print_clicked();
        EXPECT_EQ(capture.jobs().size(), k.jobs);
        if (!k.message) {
            EXPECT_EQ(ui.boxes().size(), boxes);
            continue;
        }
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        EXPECT_EQ(ui.boxes().back().text, k.message);
    }
}

// With no orientation set a book prints as its template is laid out
// (landscape): a short journal or ledger is one sheet with its title and every
// column. An orientation the user chose is kept.
TEST_F(LedgerBooksWindowTest, BooksPrintInTheirTemplatesOrientationUnlessOneIsSet) {
    put("2015-1-9", 3, "付货款", kBank, 0, 1500);
    const struct {
        const char* setting;
        QPageLayout::Orientation orientation;
    } cases[] = {{"", QPageLayout::Landscape}, {"#纵向", QPageLayout::Portrait}, {"#横向", QPageLayout::Landscape}};
    for (const char* mode : {"日记账", "明细账"}) {
        g_ledger_mode = mode;
        明细账窗口 w;
        query(w, kBank, QDate(2015, 1, 1), QDate(2015, 1, 31));
        const int columns = w.账页数据源.column_count();
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(mode) + " " + k.setting);
            shell::delete_setting_section("账页");
            // An empty case writes no key at all, which tests the template's own landscape layout.
            if (*k.setting) shell::write_setting("账页", "方向", k.setting);
            platform::grid::CapturePrinting capture;
            w.ledger_print_clicked();
            ASSERT_EQ(capture.jobs().size(), 1u);
            const platform::grid::PrintJob& job = capture.jobs()[0];
            EXPECT_EQ(job.orientation, k.orientation);
            // A portrait page may split the columns, so page checks are made only for landscape.
            if (k.orientation == QPageLayout::Portrait) continue;
            ASSERT_EQ(job.page_count(), 1);
            const auto& cells = job.pages[0].cells;
            EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const auto& c) { return c.row == 1 && c.column == 1; }));
            EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const auto& c) {
                return c.row >= 5 && c.column == columns && c.text == "1,500.00";
            })) << "the balance column on the sheet";
        }
        // The last case wrote "#横向" itself; reading it back shows printing did not rewrite the
        // setting.
        EXPECT_EQ(shell::read_setting("账页", "方向"), "#横向") << "the setting is not touched";
    }
}

TEST_F(LedgerBooksWindowTest, AJournalOf120RowsRepeatsItsHeadingOnEveryPage) {
    for (int i = 1; i <= 120; ++i) put("2015-1-9", i, "收款", kBank, 10, 0);
    shell::write_setting("账页", "纸张", "2: #A4纸: (210x297毫米)");
    shell::write_setting("账页", "方向", "#横向");
    shell::write_setting("账页", "不预览直接打印", "1");
    g_ledger_mode = "日记账";
    明细账窗口 w;
    query(w, kBank, QDate(2015, 1, 1), QDate(2015, 1, 31));
    // Four heading rows, one row per posting, then the 核算单位 line at the foot.
    ASSERT_EQ(w.账页数据源.row_count(), 4 + 120 + 1);
    platform::grid::CapturePrinting capture;
    w.ledger_print_clicked();
    ASSERT_EQ(capture.jobs().size(), 1u);
    const platform::grid::PrintJob& job = capture.jobs()[0];
    EXPECT_EQ(job.paper, 2);
    EXPECT_EQ(job.orientation, QPageLayout::Landscape);
    ASSERT_GT(job.page_count(), 1);
    int lines = 0;
    for (const auto& page : job.pages) {
        ASSERT_FALSE(page.cells.empty());
        // Each page starts with the title cell, and rows 1 to 3 appear on it too.
        EXPECT_EQ(page.cells[0], (platform::grid::PrintedCell{1, 1, "银行存款日记账", {}}));
        std::set<int> rows;
        for (const auto& cell : page.cells) rows.insert(cell.row);
        for (int r : {1, 2, 3}) EXPECT_TRUE(rows.count(r)) << r;
        for (const auto& cell : page.cells)
            if (cell.column == 5 && cell.text == "收款") ++lines;
    }
    // Counting the summary cells across all pages shows each posting printed once: none lost at a
    // page break and none repeated.
    EXPECT_EQ(lines, 120);
}

// The sheet's cells as name → (type, text) from the saved workbook.
std::map<QString, QString> sheet_cells(const QString& xlsx, const QString& scratch) {
    // Unzips the workbook and reads the first sheet and the shared-string table. Each <si> becomes
    // one plain string with its inner tags removed, indexed from 0.
    std::string error;
    EXPECT_TRUE(platform::zip::extract_to_folder(xlsx.toStdString(), scratch.toStdString(), &error)) << error;
    QFile sheet(scratch + "/xl/worksheets/sheet1.xml"), strings(scratch + "/xl/sharedStrings.xml");
    EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(strings.open(QIODevice::ReadOnly));
    const QString sxml = QString::fromUtf8(strings.readAll());
    QStringList shared;
    static const QRegularExpression si("<si>(.*?)</si>", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag("<[^>]*>");
    for (auto m = si.globalMatch(sxml); m.hasNext();) shared << QString(m.next().captured(1)).remove(tag);
    std::map<QString, QString> out;
    static const QRegularExpression cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)",
                                         QRegularExpression::DotMatchesEverythingOption);
    // A cell with <f> is reported as "formula" and one marked t="s" as the shared string its <v>
    // points to. Any other non-empty body is kept raw after "other:"; empty self-closing cells are
    // left out.
    for (auto m = cell.globalMatch(QString::fromUtf8(sheet.readAll())); m.hasNext();) {
        const auto c = m.next();
        const QString body = c.captured(4);
        if (body.contains("<f>")) {
            out[c.captured(1)] = "formula";
        } else if (c.captured(2).contains("t=\"s\"")) {
            static const QRegularExpression v("<v>(\\d+)</v>");
            out[c.captured(1)] = shared.value(v.match(body).captured(1).toInt());
        } else if (!body.isEmpty()) {
            out[c.captured(1)] = "other:" + body;
        }
    }
    return out;
}

TEST_F(LedgerBooksWindowTest, ExportWritesEveryColumnAsText) {
    // The limit is raised to 70 so 60 children stay in one multi-column ledger: 5 fixed columns,
    // 60 child columns, direction and balance give 67.
    shell::write_setting("账页", "多栏账允许查询最多科目数", "70");
    const QString parent = QStringLiteral("应付职工薪酬");
    sub_accounts(parent, 60);
    put("2015-1-6", 1, "=1+1", parent + "\\明细059", 0, 1234567.5);
    g_ledger_mode = "明细账";
    明细账窗口 w;
    query(w, parent, QDate(2015, 1, 1), QDate(2015, 1, 31));
    ASSERT_EQ(w.账页数据源.column_count(), 67);
    w.ledger_export_excel_clicked();
    EXPECT_TRUE(ui.boxes().empty());
    ASSERT_EQ(ui.documents().size(), 1u);
    const QString file = ui.documents()[0].toLocalFile();
    EXPECT_TRUE(file.endsWith(".xlsx"));
    const auto cells = sheet_cells(file, run_dir_.path() + "xlsx");
    QFile::remove(file);
    EXPECT_EQ(cells.at("A1"), "应付职工薪酬多栏明细分类账");
    EXPECT_EQ(cells.at("E5"), "=1+1") << "a summary that looks like a formula stays text";
    // Column BM is 2 × 26 + 13 = 65, the last of the child columns 6 to 65. BN, column 66, is the
    // direction and BO, column 67, the balance.
    EXPECT_EQ(cells.at("BM4"), "明细059");  // column 65, the last sub-account
    // Amounts are numbers a sheet adds up (shown "1,234,567.50").
    EXPECT_EQ(cells.at("BM5"), "other:<v>1234567.5</v>");
    EXPECT_EQ(cells.at("BN5"), "贷");
    EXPECT_EQ(cells.at("BO5"), "other:<v>1234567.5</v>");  // column 67

    // With external programs failing, the export still writes the file, and the script still
    // records the document it tried to open.
    ui.fail_external_programs();
    w.ledger_export_excel_clicked();
    ASSERT_EQ(ui.boxes().size(), 1u);
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui.documents().back().toLocalFile())))
        << ui.boxes().back().text.toStdString();
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    if (!ui.documents().empty()) QFile::remove(ui.documents().back().toLocalFile());
}

}  // namespace
