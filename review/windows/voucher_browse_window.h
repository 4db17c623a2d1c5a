#pragma once
// 查阅凭证: the voucher browser. The user sets a date range and the search
// conditions, lists the vouchers found line by line (with their totals) and
// opens one in 凭证窗口 by a double click. The browser keeps its own
// connection; its search works on the file's 凭证临时 (review/voucher_search.h).
#include <QPushButton>
#include <functional>
#include <QWidget>

#include "platform/db/connection.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QTreeWidget;

namespace review {

// A colour picker: a button that shows its colour and changes it through the
// colour dialog; `changed` runs after the user chose one.
class ColourButton : public QPushButton {
public:
    explicit ColourButton(QWidget* parent);
    QColor colour() const { return colour_; }
    void set_colour(const QColor& colour);
    std::function<void()> changed;

private:
    QColor colour_;
};

class 查阅凭证 : public QWidget {
public:
    explicit 查阅凭证(QWidget* owner);
    ~查阅凭证() override;

    QFrame *外形框1 = nullptr, *外形框6 = nullptr, *外形框8 = nullptr, *外形框11 = nullptr;
    QDateEdit *起始日期框 = nullptr, *截至日期框 = nullptr;
    QLineEdit *借方科目包括编辑框 = nullptr, *贷方科目包括编辑框 = nullptr, *摘要编辑框 = nullptr;
    QCheckBox *借方科目任意选择框 = nullptr, *贷方科目任意选择框 = nullptr;
    QGroupBox *分组框1 = nullptr, *分组框2 = nullptr;
    QRadioButton *单选框1 = nullptr, *单选框2 = nullptr, *单选框3 = nullptr, *单选框4 = nullptr;
    QCheckBox *登账选择框 = nullptr, *审核选择框 = nullptr, *符号选择框 = nullptr;
    QPushButton *按条件查找 = nullptr, *科目汇总表 = nullptr, *按钮2 = nullptr, *按钮1 = nullptr;
    QPushButton *页面设置 = nullptr, *打印全部 = nullptr, *关闭 = nullptr;
    ColourButton *颜色选择器1 = nullptr, *颜色选择器2 = nullptr;
    QSlider* 滑块条1 = nullptr;
    QTreeWidget *查找凭证超级列表框 = nullptr, *科目汇总超级列表框 = nullptr;

    // The handlers.
    void voucher_browse_search_clicked();
    void voucher_browse_debit_account_box_pressed();
    void voucher_browse_credit_account_box_pressed();
    // `was_ticked`: the tick the 任意 box had before the click.
    void voucher_browse_debit_any_box_released(bool was_ticked);
    void voucher_browse_credit_any_box_released(bool was_ticked);
    void voucher_browse_account_or_clicked();
    void voucher_browse_account_and_clicked();
    void voucher_browse_summary_or_clicked();
    void voucher_browse_summary_and_clicked();
    void voucher_browse_text_colour_changed();
    void voucher_browse_background_colour_changed();
    void voucher_browse_row_height_changed();
    void voucher_browse_size_changed();
    // `row`: the row double-clicked (the selected row), -1 for none.
    void voucher_browse_list_double_clicked(int row);
    void voucher_browse_print_setup_clicked();
    // The account summary of the date range, per account or per top-level account.
    void voucher_browse_account_summary_clicked();
    void voucher_browse_account_summary_level1_clicked();
    // The list shown, into a new workbook opened for the user.
    void voucher_browse_export_excel_clicked();
    // Prints every voucher of the voucher list: two pages to an A4 sheet
    // when the 凭证 print settings ask for it, else one voucher at a time
    // through 凭证窗口.
    void voucher_browse_print_all_clicked();
    void voucher_browse_close_clicked();

    // The row height both lists show, in pixels.
    static int list_row_height(QTreeWidget* list);
    platform::db::Connection& connection() { return 数据库连接1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void voucher_browse_created();
    void voucher_browse_destroyed();
    // The account picker for an account box and its 任意 box. A choice sets
    // them (the blank choice: "[任意]", ticked); a cancelled picker leaves
    // the box's text and the 任意 box's tick `any_was_ticked`.
    void pick_account(QLineEdit* box, QCheckBox* any, bool any_was_ticked);
    void recolour_first_rows();
    void show_account_summary(bool top_level);
    void print_one_by_one(QProgressBar* bar);
    void print_two_per_sheet(QProgressBar* bar);
    static void set_row_height(QTreeWidget* list, int height);

    platform::db::Connection 数据库连接1;
    bool printing_ = false;  // a print run lets window events through; the window stays open meanwhile
};

// Opens 查阅凭证 without waiting (its opener).
void open_voucher_browser(QWidget* owner);

}  // namespace review
