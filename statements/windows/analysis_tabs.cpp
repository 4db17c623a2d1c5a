// The financial analysis window's list tabs and its export: switching to a
// tab fills its list from the current year data set, 导出 writes the
// indicator table or the list shown into a workbook.
#include <QHeaderView>

#include "platform/grid/grid_export.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/workbook_export.h"
#include "statements/analysis_lists.h"
#include "statements/windows/analysis_window.h"

namespace statements {

namespace {

enum Tab { kCurves = 0, kIndicators = 1, kByRate = 2, kByProfit = 3, kPrepaid = 4, kAdvances = 5, kPrices = 6 };

constexpr int kExportedListColumns = 12;
constexpr int kExportedIndicatorColumns = 18;

using shell::kListCentre;
using shell::kListLeft;
using shell::kListRight;
using shell::ListColumn;

std::vector<ListColumn> margin_columns(bool by_profit) {
    return {{"序号", 37, kListLeft},
            {"     商  品  名  称", 150, kListLeft},
            {"本年销售收入 ", 90, kListRight},
            {"本年销售成本 ", 90, kListRight},
            {by_profit ? "▼毛利润   " : "毛利润   ", 80, kListRight},
            {by_profit ? "毛利率" : "▼毛利率", 60, kListCentre},
            {"平均售价", 65, kListRight},
            {"最高售价", 65, kListRight},
            {"最低售价", 65, kListRight},
            {"成本价  ", 65, kListRight},
            {"销售数量 ", 70, kListRight}};
}

std::vector<ListColumn> balance_columns(const char* name_heading) {
    return {{"序号", 37, kListLeft},
            {name_heading, 250, kListLeft},
            {"年初余额    ", 110, kListRight},
            {"本年累计借方  ", 110, kListRight},
            {"本年累计贷方   ", 110, kListRight},
            {"期末余额    ", 110, kListRight},
            {"方向", 50, kListCentre}};
}

// Empties the list and shows the lines, each cell aligned as its heading.
void show_lines(QTreeWidget* list, const ListLines& lines) {
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(lines.size()));
    for (const QStringList& line : lines) items << shell::list_row(list, line);
    list->addTopLevelItems(items);
}

}  // namespace

void AnalysisWindow::set_list_columns() {
    shell::set_list_columns(毛利率超级列表框, margin_columns(false));
    shell::set_list_columns(毛利润超级列表框, margin_columns(true));
    shell::set_list_columns(预付款超级列表框, balance_columns("             供 应 商 名 称"));
    shell::set_list_columns(预收款超级列表框, balance_columns("             客  户  名  称"));
}

void AnalysisWindow::analysis_tab_changed(int index) {
    图片框3->show();
    图片框3->raise();
    图片框3->repaint();
    // The list tabs read the current year data set, whatever year the
    // indicators, the curves or the panel read last.
    if (index >= kByRate && index <= kPrices) shell::connect_data_set(数据库连接1, g_set_folder_copy);
    标签6->setVisible(index == kPrepaid || index == kAdvances);
    switch (index) {
    case kByRate:
        show_lines(毛利率超级列表框, margin_list(数据库连接1, MarginOrder::Rate));
        break;
    case kByProfit:
        show_lines(毛利润超级列表框, margin_list(数据库连接1, MarginOrder::Profit));
        break;
    case kPrepaid:
        show_lines(预付款超级列表框, balance_list(数据库连接1, BalanceSide::Prepayments));
        break;
    case kAdvances:
        show_lines(预收款超级列表框, balance_list(数据库连接1, BalanceSide::Advances));
        break;
    case kPrices:
        if (g_price_items_loaded == 0) {
            组合框2->addItems(quantity_accounts(数据库连接1));
            g_price_items_loaded = 1;
            组合框2->setCurrentIndex(组合框2->count() > 0 ? 0 : -1);
        }
        break;
    default:
        break;
    }
    图片框3->hide();
}

void AnalysisWindow::analysis_export_clicked() {
    const int tab = 选择夹1->currentIndex();
    if (tab == kCurves || tab == kPrices) return;
    const platform::ui::WaitCursor wait;
    platform::workbook::Workbook book;
    if (tab == kIndicators) {
        // The indicator table as it looks, cut to its first 18 columns.
        platform::grid::DataSource copy;
        copy.reset(0, 0);
        copy.append_rows_of(*指标数据源);
        if (copy.column_count() > kExportedIndicatorColumns)
            copy.delete_columns(kExportedIndicatorColumns + 1, copy.column_count() - kExportedIndicatorColumns);
        platform::grid::export_to_sheet(copy, book);
    } else {
        // Entry N of the lists, counting from 1, is the list of tab index N.
        const auto* list = findChild<QTreeWidget*>(g_analysis_tab_lists.value(tab - 1));
        if (list) {
            auto put = [&book](int row, int column, const QString& text) {
                if (!text.isEmpty()) book.set_text({row, column}, text.toStdString());
            };
            for (int k = 0; k < kExportedListColumns; ++k) put(0, k, list->headerItem()->text(k));
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                for (int k = 0; k < kExportedListColumns; ++k) put(r + 1, k, list->topLevelItem(r)->text(k));
        }
    }
    shell::show_workbook_or_tell(this, book, "财务分析");
}

}  // namespace statements
