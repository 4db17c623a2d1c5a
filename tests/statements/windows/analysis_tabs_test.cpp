// The financial analysis window's list tabs and 导出: lists filled on the
// tab change over the current year data set, the margin lists and the
// chooser computed once per opening, 标签6 on the two balance tabs, and the
// exports read back from the workbook.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QXmlStreamReader>

#include <map>

#include "../analysis_books.h"
#include "platform/grid/data_source.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "statements/windows/analysis_window.h"
#include "support/workbook_cells.h"

using namespace analysistest;
using statements::AnalysisWindow;

namespace {

using testsupport::sheet_cells;

// Collects the text of every column of top-level row `row`; a row past the end gives an empty
// list, because the loop stops as soon as `item` is null.
QStringList line(const QTreeWidget* list, int row) {
    QStringList out;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int k = 0; item && k < list->columnCount(); ++k) out << item->text(k);
    return out;
}

// Each test opens at most one window through open(). TearDown deletes it through the QPointer,
// which is still null if no window was opened, so the delete then does nothing.
class AnalysisTabsTest : public AnalysisBooks {
protected:
    // The base SetUp runs first, then role 1 and two amount decimals are set. The second setting
    // is why every amount in the lists and exports reads like "300.00".
    void SetUp() override {
        AnalysisBooks::SetUp();
        g_user_role = 1;
        g_amount_decimals = 2;
    }
    void TearDown() override { delete window_; }

    AnalysisWindow& open() {
        window_ = new AnalysisWindow;
        window_->resize(1000, 700);
        return *window_;
    }
    // February year-to-date figures for two goods, checked below on tab 2. 甲 has revenue 1000,
    // cost 600 and quantity 50, which gives gross profit 400, margin 40.00%, unit price 20.00 and
    // unit cost 12.00. 乙 has revenue 300, no cost and quantity 10, which gives 300, 100.00%, 30.00
    // and 0.00.
    void margin_books() {
        const QString feb = QStringLiteral("2015-02-28");
        write({year_to_date(feb, QStringLiteral("主营业务收入\\甲"), 0, 1000, 50),
               year_to_date(feb, QStringLiteral("主营业务成本\\甲"), 600, 0),
               year_to_date(feb, QStringLiteral("主营业务收入\\乙"), 0, 300, 10),
               sale(feb, QStringLiteral("主营业务收入\\甲"), 1000, 50), sale(feb, QStringLiteral("主营业务收入\\乙"), 300, 10)});
    }
    // Exports the current tab; the cells of the workbook opened, or none.
    std::map<QString, QString> exported(const char* scratch) {
        // The document count is taken before the click, so a tab that exports nothing returns an
        // empty map instead of re-reading an earlier export's workbook.
        const size_t before = ui.documents().size();
        window_->按钮4->click();
        if (ui.documents().size() == before) return {};
        const QString file = ui.documents().back().toLocalFile();
        // `scratch` names the folder under the run directory that sheet_cells uses. The exported
        // file is removed after reading, so each test leaves nothing behind.
        auto cells = sheet_cells(file, run_dir_.path() + scratch);
        QFile::remove(file);
        return cells;
    }

    // Records the documents and message boxes the window shows, so the tests can inspect them.
    platform::ui::Script ui;
    QPointer<AnalysisWindow> window_;
};

// The heading texts keep their padding spaces and the ▼ mark on the sorted column, so they are
// compared exactly, together with width and alignment.
TEST_F(AnalysisTabsTest, ListColumnsAsDesigned) {
    AnalysisWindow& w = open();
    struct Heading {
        QTreeWidget* list;
        int column;
        const char* text;
        int width;
        Qt::Alignment align;
    };
    const Heading headings[] = {
        {w.毛利率超级列表框, 1, "     商  品  名  称", 150, Qt::AlignLeft | Qt::AlignVCenter},
        {w.毛利率超级列表框, 4, "毛利润   ", 80, Qt::AlignRight | Qt::AlignVCenter},
        {w.毛利率超级列表框, 5, "▼毛利率", 60, Qt::AlignCenter},
        {w.毛利率超级列表框, 10, "销售数量 ", 70, Qt::AlignRight | Qt::AlignVCenter},
        {w.毛利润超级列表框, 4, "▼毛利润   ", 80, Qt::AlignRight | Qt::AlignVCenter},
        {w.毛利润超级列表框, 5, "毛利率", 60, Qt::AlignCenter},
        {w.预付款超级列表框, 1, "             供 应 商 名 称", 250, Qt::AlignLeft | Qt::AlignVCenter},
        {w.预收款超级列表框, 1, "             客  户  名  称", 250, Qt::AlignLeft | Qt::AlignVCenter},
        {w.预收款超级列表框, 6, "方向", 50, Qt::AlignCenter},
    };
    for (const Heading& h : headings) {
        // Names the list and column, so a failing row of the table shows which heading it was.
        SCOPED_TRACE(h.list->objectName().toStdString() + " " + std::to_string(h.column));
        EXPECT_EQ(h.list->headerItem()->text(h.column), QString::fromUtf8(h.text));
        EXPECT_EQ(h.list->columnWidth(h.column), h.width);
        EXPECT_EQ(Qt::Alignment(h.list->headerItem()->textAlignment(h.column)), h.align);
    }
    EXPECT_EQ(w.毛利率超级列表框->columnCount(), 11);
    EXPECT_EQ(w.预付款超级列表框->columnCount(), 7);
}

TEST_F(AnalysisTabsTest, TabsFillTheirListsAndShowTheLabel) {
    margin_books();
    balance_books();
    AnalysisWindow& w = open();
    // Tab 2 sorts by margin, highest first: 乙 at 100.00% comes before 甲 at 40.00%. Tab 3 sorts by
    // gross profit, so 甲 at 400.00 comes first there.
    const QStringList first = {"1", "乙", "300.00", "0.00", "300.00", "100.00%", "30.00", "30.00", "30.00", "0.00", "10.00"};
    const QStringList second = {"2", "甲", "1000.00", "600.00", "400.00", "40.00%", "20.00", "20.00", "20.00", "12.00", "50.00"};

    // The connection left on another file (as the curves and the panel
    // leave it) is pointed at the current year again.
    ASSERT_TRUE(run_dir_.make_year_folder(QStringLiteral("测试(2014)")));
    // Points the window's connection at another year's folder before the tab change, so the path
    // check below shows that the tab change reconnects.
    ASSERT_TRUE(shell::connect_data_set(w.数据库连接1, QStringLiteral("测试(2014)")));
    w.选择夹1->setCurrentIndex(2);
    EXPECT_EQ(w.数据库连接1.path(), shell::year_database_path(g_set_folder_copy));
    ASSERT_EQ(w.毛利率超级列表框->topLevelItemCount(), 2);
    EXPECT_EQ(line(w.毛利率超级列表框, 0), first);
    EXPECT_EQ(line(w.毛利率超级列表框, 1), second);
    EXPECT_EQ(w.毛利率超级列表框->topLevelItem(0)->textAlignment(5), int(Qt::AlignCenter));
    EXPECT_TRUE(w.图片框3->isHidden());

    // Books changed while the window is open: tabs 3 and 2 show what the
    // first visit computed, in their own orders.
    write({year_to_date(QStringLiteral("2015-02-28"), QStringLiteral("主营业务收入\\丙"), 0, 5000, 1)});
    w.选择夹1->setCurrentIndex(3);
    ASSERT_EQ(w.毛利润超级列表框->topLevelItemCount(), 2);
    // mid(1) drops the 序号 column, because each list numbers its own rows from 1: 甲 is 1 on tab 3
    // but 2 on tab 2.
    EXPECT_EQ(line(w.毛利润超级列表框, 0).mid(1), second.mid(1));
    EXPECT_EQ(line(w.毛利润超级列表框, 1).mid(1), first.mid(1));
    w.选择夹1->setCurrentIndex(2);
    EXPECT_EQ(w.毛利率超级列表框->topLevelItemCount(), 2);
    EXPECT_EQ(line(w.毛利率超级列表框, 0), first);

    struct Visit {
        int tab;
        bool label;
    };
    // Tab 4 is visited twice, so the 预付款 list is filled a second time before the row count is
    // checked. Only tabs 4 and 5 show 标签6.
    for (const Visit v : {Visit{4, true}, Visit{2, false}, Visit{5, true}, Visit{1, false}, Visit{4, true},
                          Visit{6, false}, Visit{0, false}}) {
        w.选择夹1->setCurrentIndex(v.tab);
        EXPECT_EQ(w.标签6->isVisibleTo(&w), v.label) << v.tab;
    }
    ASSERT_EQ(w.预付款超级列表框->topLevelItemCount(), 2);  // refilled on the second visit, not doubled
    EXPECT_EQ(line(w.预付款超级列表框, 1), (QStringList{"2", "甲厂", "-100.00", "550.00", "0.00", "450.00", "借"}));
    ASSERT_EQ(w.预收款超级列表框->topLevelItemCount(), 2);
    EXPECT_EQ(line(w.预收款超级列表框, 0), (QStringList{"1", "戊", "0.00", "0.00", "730.00", "730.00", "贷"}));
}

TEST_F(AnalysisTabsTest, ChooserFilledOnceWithTheFirstItemSelected) {
    write({{"2015-01-05", 1, "购入", "原材料\\钢", 2, 20, 0, 0}, {"2015-01-06", 2, "购入", "库存商品\\甲", 3, 30, 0, 0}});
    AnalysisWindow& w = open();
    // Tab 6 fills 组合框2 from the two purchases written above, and the first item is selected.
    w.选择夹1->setCurrentIndex(6);
    const QStringList items = {"库存商品\\甲", "原材料\\钢"};
    auto chooser = [&] {
        QStringList out;
        for (int i = 0; i < w.组合框2->count(); ++i) out << w.组合框2->itemText(i);
        return out;
    };
    EXPECT_EQ(chooser(), items);
    EXPECT_EQ(w.组合框2->currentIndex(), 0);
    w.组合框2->setCurrentIndex(1);
    // Written after the first fill. The 铜 purchase must not appear after leaving tab 6 and coming
    // back, and the selection at index 1 must survive.
    write({{"2015-01-07", 3, "购入", "原材料\\铜", 2, 20, 0, 0}});
    w.选择夹1->setCurrentIndex(5);
    w.选择夹1->setCurrentIndex(6);
    EXPECT_EQ(chooser(), items);
    EXPECT_EQ(w.组合框2->currentIndex(), 1);
}

TEST_F(AnalysisTabsTest, ExportsTheIndicatorTableAndTheLists) {
    balance_books();
    AnalysisWindow& w = open();
    // Nothing on the curve tabs.
    for (int tab : {0, 6}) {
        w.选择夹1->setCurrentIndex(tab);
        w.按钮4->click();
        EXPECT_TRUE(ui.documents().empty()) << tab;
    }

    // The indicator table: its first 18 columns, whatever it holds beyond.
    w.指标数据源->reset(3, 20);
    for (int c : {1, 2, 18, 19, 20}) w.指标数据源->set_text(2, c, QStringLiteral("列%1").arg(c));
    w.选择夹1->setCurrentIndex(1);
    auto cells = exported("tab1");
    EXPECT_EQ(cells["A2"], "列1");
    EXPECT_EQ(cells["B2"], "列2");
    EXPECT_EQ(cells["R2"], "列18");
    EXPECT_EQ(cells.count("S2"), 0u);
    EXPECT_EQ(cells.count("T2"), 0u);

    // The 预付款 list has 7 columns, so row 1 holds its headings in A to G. Its two lines fill rows 2
    // and 3, and any cell past G or below row 3 is absent.
    w.选择夹1->setCurrentIndex(4);
    cells = exported("tab4");
    EXPECT_EQ(cells["A1"], "序号");
    EXPECT_EQ(cells["B1"], "             供 应 商 名 称");
    EXPECT_EQ(cells["G1"], "方向");
    for (const char* empty : {"H1", "L1", "H2", "M1"}) EXPECT_EQ(cells.count(empty), 0u) << empty;
    EXPECT_EQ(cells["B2"], "丁厂");
    EXPECT_EQ(cells["F3"], "450.00");
    EXPECT_EQ(cells["G3"], "借");
    EXPECT_EQ(cells.count("A4"), 0u);
    // No message box appears when a program opened the exported workbook; the case below shows the
    // box when none did.
    EXPECT_TRUE(ui.boxes().empty());

    // From here on the external open fails, so the window reports the path of the written file in
    // a box instead.
    ui.fail_external_programs();
    w.选择夹1->setCurrentIndex(5);
    w.按钮4->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui.documents().back().toLocalFile())))
        << ui.boxes().back().text.toStdString();
    EXPECT_EQ(g_last_message, ui.boxes()[0].text);
    // Removed only if a document was recorded, because this test does not go through exported().
    if (!ui.documents().empty()) QFile::remove(ui.documents().back().toLocalFile());
}

}  // namespace
