#pragma once
// The VAT figures of one year of the analysis: 增值税明细表 lists the year's
// VAT return table one line per month; a double-click shows the month in the
// simple return 简易增值税申报表. Neither changes any data.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_view.h"

namespace statements {

class VatListWindow : public QDialog {
public:
    explicit VatListWindow(QWidget* owner = nullptr);

    void vat_list_window_created();
    void vat_list_double_clicked();
    void vat_list_close_clicked();

    QTreeWidget* 明细表超级列表框;
    QLabel* 标签1;
    QPushButton* 按钮1;
};

class SimpleVatReturnWindow : public QDialog {
public:
    explicit SimpleVatReturnWindow(QWidget* owner = nullptr);

    void simple_vat_return_created();

    platform::grid::DataSource* 简易增值税申报表数据源;
    platform::grid::GridView* 简易增值税申报表表格;
};

// Whether `year` names a year data set of the chain: four digits from
// g_first_chain_year to g_set_year.
bool is_chain_year(const QString& year);

}  // namespace statements
