#pragma once
// 明细账窗口: the one window that shows every book: the three-column detail
// ledger and the general ledger, the quantity and multi-column ledgers, the
// cash and bank journal and the goods in/out report. The opener picks the
// book family in g_ledger_mode; the window reads it and its settings while
// it is created, and its query reads the mode again each time it runs. A
// double press on a voucher row opens that voucher in 凭证窗口.
#include <QDialog>

#include <vector>

#include "books/ledger_books.h"
#include "books/windows/ledger_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/data_source.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QFrame;

namespace platform::grid {
class GridView;
}
namespace shell {
class DateBox;
}

namespace books {

struct PageLook;

class 明细账窗口 : public QDialog {
public:
    explicit 明细账窗口(QWidget* owner = nullptr);
    ~明细账窗口() override;

    // 列出 ("查询"): the date checks, the account, then the book of the mode.
    void ledger_query_clicked();
    // A press in the account box: the picker of the mode, then the siblings.
    void choose_account();
    // 按钮3: fills and shows the sibling list.
    void fill_sibling_list();
    // 按钮1 and 按钮2.
    void previous_account();
    void next_account();
    // A double click on a row of the sibling list.
    void sibling_double_clicked(int row);
    // A left press on the grid at `row` (the drill-down to a voucher).
    void grid_pressed(int row);
    // The books of the query: the journal, the quantity and multi-column
    // ledgers and the goods in/out report of the month of 起始日期框.
    void build_journal_ledger();
    void build_quantity_ledger();
    void build_multi_column_ledger();
    void build_goods_monthly_report();
    // 打印, 页面 and 导出: the book on screen printed or previewed with the
    // [账页] print settings, those settings in 打印设置, the book as a workbook.
    void ledger_print_clicked();
    void ledger_page_setup_clicked();
    void ledger_export_excel_clicked();
    // 时钟1's tick.
    void clock_tick();
    // 冻结选择框 and 选择框1 clicked (their state already changed).
    void freeze_clicked();
    void layout_editing_clicked();
    // The mouse over the account box, and over the grid or the free surface.
    void mouse_over_account_box();
    void mouse_elsewhere();

    QFrame* 图片框1 = nullptr;
    QLabel* 图片框3 = nullptr;
    QLineEdit* 选择科目编辑框 = nullptr;
    shell::DateBox* 起始日期框 = nullptr;
    shell::DateBox* 截至日期框 = nullptr;
    QPushButton* 列出 = nullptr;
    QPushButton* 导出 = nullptr;
    QPushButton* 打印 = nullptr;
    QPushButton* 页面 = nullptr;
    QPushButton* 关闭 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QPushButton* 按钮3 = nullptr;
    QListWidget* 兄弟列表框1 = nullptr;
    QLineEdit* 编辑框1 = nullptr;
    QLineEdit* 编辑框2 = nullptr;
    QLabel* 标签1 = nullptr;
    QLabel* 标签2 = nullptr;
    QLabel* 标签3 = nullptr;
    QLabel* 标签5 = nullptr;
    QLabel* 标签6 = nullptr;
    QLabel* 标签7 = nullptr;
    QComboBox* 组合框1 = nullptr;
    QCheckBox* 选择框1 = nullptr;
    QCheckBox* 冻结选择框 = nullptr;
    QPushButton* 颜色选择器1 = nullptr;
    QPushButton* 颜色选择器2 = nullptr;
    QLineEdit* 科目宽编辑框 = nullptr;
    QLineEdit* 金额宽编辑框 = nullptr;
    QCheckBox* 收发存隐藏无发生额栏选择框 = nullptr;
    QTimer* 时钟1 = nullptr;
    platform::grid::GridView* 账页表格 = nullptr;
    platform::grid::DataSource 账页数据源;
    platform::db::Connection 数据库连接1;

    // The colours of the two pickers (Windows RGB).
    platform::grid::Rgb line_colour() const { return line_colour_; }
    platform::grid::Rgb totals_colour() const { return totals_colour_; }
    void set_line_colour(platform::grid::Rgb colour);
    void set_totals_colour(platform::grid::Rgb colour);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void create();
    // Widens the window from its default width until every column of the
    // book it opened with shows at the zoom set, as far as the screen allows.
    void fit_width_to_book();
    void build_controls();
    void read_settings();
    void apply_line_colour();
    void show_width_controls(bool account_width);
    void build_three_column(bool general);
    BookRequest book_request() const;
    PageLook page_look() const;
    void step_sibling(int step);
    QString account() const;
    bool layout_editing() const;

    platform::grid::Rgb line_colour_ = 8388608;
    platform::grid::Rgb totals_colour_ = kDefaultTotalsColour;
    // Layout editing: the rows of the template as loaded, and whether the
    // ways to a book were enabled before it began.
    int template_rows_ = 0;
    std::vector<bool> entries_enabled_;
};

// Opens 明细账窗口 (modally when the command asked for it).
void open_ledger_window(QWidget* owner);

}  // namespace books
