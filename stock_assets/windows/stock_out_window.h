#pragma once
// 出库: the stock-out notes of the open month under the month-end weighted
// average. A note is typed line by line in the entry grid (summary, inventory
// account credited, quantity, counter account debited), checked against
// stock and saved; notes are shown from the list, changed, deleted with or
// without their voucher and printed; 月末生成出库凭证 prices the month's
// notes and writes their vouchers. The work on the books is in
// stock_assets/stock_out_notes.h; this window holds the screen.
#include <QDialog>
#include <QWidget>

#include "platform/db/connection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform::grid {
class EntryGrid;
}

namespace shell {
class DateBox;
}

namespace stock_assets {

struct Note;

class 出库 : public QWidget {
public:
    explicit 出库(QWidget* owner = nullptr);

    // Handlers.
    void stock_out_window_created();
    void stock_out_new_clicked();
    void stock_out_date_box_pressed();
    void stock_out_grid_double_clicked();
    void stock_out_grid_key_pressed(int key);
    void stock_out_delete_row_clicked();
    void stock_out_insert_row_clicked();
    void stock_out_save_clicked();
    void stock_out_note_selected();
    void stock_out_delete_note_clicked();
    void stock_out_print_clicked();
    void stock_out_close_clicked();
    void stock_out_generate_vouchers_clicked();

    // Routines.
    void stock_out_clear_form();
    void stock_out_append_row();
    bool stock_out_has_open_note() const;
    bool stock_out_is_leaf_account(const QString& account);

    QListWidget* 列表框1 = nullptr;
    platform::grid::EntryGrid* 高级表格1 = nullptr;
    QLineEdit* 月编号编辑框 = nullptr;
    QLineEdit* 日期编辑框 = nullptr;
    QLineEdit* 制单编辑框 = nullptr;
    QLineEdit* 编辑框1 = nullptr;
    QCheckBox* 带出选择框 = nullptr;
    QLabel* 图片框1 = nullptr;
    QLabel* 标签2 = nullptr;
    QPushButton* 新增按钮 = nullptr;
    QPushButton* 保存按钮 = nullptr;
    QPushButton* 打印按钮 = nullptr;
    QPushButton* 删除按钮 = nullptr;
    QPushButton* 按钮2 = nullptr;  // 删除行
    QPushButton* 按钮3 = nullptr;  // 上插行
    QPushButton* 按钮1 = nullptr;  // 关闭
    QPushButton* 生成凭证按钮 = nullptr;

    platform::db::Connection 数据库连接1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void prepare_row(int row);
    void renumber_rows();
    void fill_note_list();
    void set_edit_buttons(bool on);  // 保存, 删除行, 上插行
    void pick_summary(int row);
    void pick_account(int row, int column);
    Note note_on_screen() const;
};

// 出库日期窗口: the day of a note's date in the open month. Its box takes a
// day of the month, or a whole date in it, and refuses anything else in front
// of the person (shell::DateBox). The result goes to g_picked_day; 确定 and
// 取消 both hand back the day shown, and so do Esc and the title bar's close
// button.
class 出库日期窗口 : public QDialog {
public:
    // `date_text`: 出库's 日期编辑框.
    出库日期窗口(QWidget* owner, const QString& date_text);

    void stockout_day_dialog_created();
    void stockout_day_ok_clicked();
    void stockout_day_cancel_clicked();

    shell::DateBox* 日期输入框 = nullptr;  // a day of the open month, or a date in it
    QPushButton* 取消 = nullptr;
    QPushButton* 确定 = nullptr;

    // 取消, Esc and the close button.
    void reject() override;

private:
    QString date_text_;
};

// Opens 出库 without modality over `owner`.
void open_stock_out_window(QWidget* owner);

}  // namespace stock_assets
