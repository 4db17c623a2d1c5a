#pragma once
// The statements window 资产负债表: a statement template chosen from
// Kvdata/report/自定义, generated for a closed month from the trial balance,
// the trial-balance listing "3.科目余额表" with its filter and drill-down
// into the ledgers, the supervisor's formula editing, printing, page setup
// and the export to a workbook.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/grid/data_source.h"
#include "platform/grid/grid_view.h"

namespace statements {

class StatementsWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatementsWindow(QWidget* owner = nullptr);
    ~StatementsWindow() override;

    // The handlers, public so that tests drive them as the controls do.
    void statements_window_created();
    void statements_report_selected(const QString& name);
    void statements_generate_clicked();
    void statements_grid_pressed(int row, int column);
    void statements_edit_mode_clicked();
    void statements_window_resized();
    void statements_print_clicked();
    void statements_page_clicked();
    void statements_export_clicked();
    void statements_colour_changed(int colour);
    void statements_click_timer_ticked();

    // Blanks every formula cell of the statement shown (the balance filter
    // window calls it by name when it is cancelled).
    Q_INVOKABLE void clear_formula_cells();

    // The path of a template of the list.
    static QString template_path(const QString& name);

    QFrame *图片框1, *图片框2;
    QLabel* 图片框3;
    QTimer* 时钟1;
    QLabel *标签1, *透明标签1, *透明标签2, *标签2, *标签7, *标签3, *标签4;
    QLineEdit *年份编辑框, *月份编辑框, *编辑框1, *编辑框2;
    QComboBox* 组合框1;
    QPushButton *计算按钮, *打印按钮, *页面, *按钮1, *关闭按钮, *按钮2, *颜色选择器1;
    QCheckBox* 选择框1;
    platform::grid::DataSource *报表数据源, *报表公式数据源;
    platform::grid::GridView *报表表格, *报表公式表格;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load_template(const QString& name);
    void set_listing_controls(bool listing);
    void fill_listing();
    void append_trial_balance_footer();
    void set_colour_button(int colour);
    int detail_colour_ = 0;
};

// Opens the statements window (one at a time) over `owner`.
void open_statements_window(QWidget* owner);

}  // namespace statements
