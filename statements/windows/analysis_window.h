#pragma once
// The financial analysis window 财务分析: the supervisor's view over every
// year of the account set. Seven tabs: trend curves, the indicator table,
// the product margin lists, prepayments and advances and the unit-price
// curve; the special-accounts panel naming the production electricity and
// wage accounts; the six curve colours.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/curve_chart.h"
#include "shell/db_access.h"

namespace statements {

class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisWindow(QWidget* owner = nullptr);
    ~AnalysisWindow() override;

    // The handlers, public so that tests drive them as the controls do.
    void analysis_window_created();
    void analysis_window_resized();
    void analysis_formula_help_clicked();
    void analysis_indicators_clicked();
    void analysis_panel_opened();
    void analysis_panel_saved();
    void analysis_panel_closed();
    void analysis_colour_changed(int picker, int colour);  // picker 1–6
    void analysis_indicator_cell_clicked(int row, int column);
    // The trend curves of tab 0 and the unit-price curve of tab 6.
    void analysis_curves_clicked();
    void analysis_price_curve_clicked();
    void analysis_previous_item_clicked();
    void analysis_next_item_clicked();
    void analysis_scroll1_changed(int position);
    void analysis_scroll2_changed(int position);

    // Gives a chart the width its points need and its scroll bar the range
    // beyond the page; a chart wider than its page keeps that width when the
    // window is resized and is scrolled instead.
    void widen_chart(platform::ui::CurveChart* chart, int width);

    // The colour a picker holds, as the settings file keeps it (0 black): the
    // one picked, else the curve's own default.
    int picker_colour(int picker) const { return colours_[picker - 1]; }

    // The list tabs and the export (analysis_tabs.cpp).
    void analysis_tab_changed(int index);
    void analysis_export_clicked();
    void set_list_columns();

    QLabel *标签2, *标签6, *图片框3;
    QPushButton *关闭按钮, *按钮4;
    QTabWidget* 选择夹1;
    // tab 0
    QLabel* 标签1;
    QComboBox* 组合框1;
    QPushButton *生成曲线按钮, *按钮1;
    QPushButton* 颜色选择器[6];
    QLineEdit* 系数编辑框;
    platform::ui::CurveChart* 财务曲线图;
    QScrollBar* 横向滚动条1;
    QPlainTextEdit* 编辑框1;
    // tab 1
    QPushButton *生成指标按钮, *公式说明按钮;
    QLabel* 标签3;
    platform::grid::DataSource* 指标数据源;
    platform::grid::GridView* 财务指标表格;
    // tabs 2–5
    QTreeWidget *毛利率超级列表框, *毛利润超级列表框, *预付款超级列表框, *预收款超级列表框;
    // tab 6
    QLabel *标签4, *标签5;
    QComboBox* 组合框2;
    QPushButton *生成曲线按钮1, *按钮5, *按钮6;
    platform::ui::CurveChart* 存货曲线图;
    QScrollBar* 横向滚动条2;
    // the special-accounts panel
    QFrame* 图片框4;
    QLabel *标签15, *透明标签1;
    QGroupBox *分组框1, *分组框2;
    QListWidget *选择列表框1, *选择列表框2;
    QPushButton *按钮2, *按钮3;

    shell::Connection 数据库连接1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_picker_colour(int picker);
    int colours_[6] = {};
};

// Opens 财务分析 (one at a time) over `owner`; the supervisor's only.
void open_analysis_window(QWidget* owner);

}  // namespace statements
