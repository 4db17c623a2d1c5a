#pragma once
// 凭证窗口: one page of one voucher at a time, seven lines, with the header
// (date, number, page) and the footer (totals, attachments, status marks).
// It opens in one of its modes (new entry, the period's first voucher, the
// first unaudited one, one requested voucher, possibly of another year,
// read-only), pages through the voucher, adds and deletes pages, saves,
// starts new vouchers and steps to the next and previous voucher. Its pages
// live in the page buffer of its own connection (vouchers/voucher_book.h).
#include <QWidget>
#include <array>

#include "platform/db/connection.h"
#include "shell/windows/elided_label.h"
#include "vouchers/voucher_book.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vouchers {

class VoucherLineCells;

class 凭证窗口 : public QWidget {
public:
    explicit 凭证窗口(QWidget* owner);
    ~凭证窗口() override;

    // The line cells, line n at index n - 1.
    std::array<QLineEdit*, kLinesPerPage> 摘要{}, 科目{}, 借方金额{}, 贷方金额{}, 数量{};
    QLineEdit *日期编辑框 = nullptr, *月编号编辑框 = nullptr, *附件数编辑框 = nullptr;
    QLineEdit *借方金额合计编辑框 = nullptr, *贷方金额合计编辑框 = nullptr;
    QLineEdit *编制编辑框 = nullptr, *审核编辑框 = nullptr, *登账编辑框 = nullptr, *打印日期编辑框 = nullptr;
    QLabel *标签4 = nullptr, *标签6 = nullptr, *透明标签1 = nullptr;
    // The company, shortened in the middle when it does not fit before the
    // title (whole in its tooltip and in whole_text()).
    shell::ElidedLabel* 单位标签 = nullptr;
    QLabel *图片框sh = nullptr, *图片框dz = nullptr;
    QPlainTextEdit* 帮助编辑框 = nullptr;
    QFrame* 外形框1 = nullptr;
    QCheckBox* 数字全选选择框 = nullptr;
    QPushButton *新建凭证 = nullptr, *添加页 = nullptr, *翻到上张 = nullptr, *翻到下张 = nullptr;
    QPushButton *上一页 = nullptr, *下一页 = nullptr, *按钮1 = nullptr, *按钮3 = nullptr, *删除页按钮 = nullptr;
    QPushButton *保存 = nullptr, *删除凭证 = nullptr, *打印预览 = nullptr, *打印当前 = nullptr, *打印设置 = nullptr;
    QPushButton *审核或撤销 = nullptr, *审撤全部 = nullptr, *按日期排序本月凭证 = nullptr, *导出按钮 = nullptr;
    QPushButton *计算器 = nullptr, *按钮2 = nullptr, *帮助 = nullptr;
    QTimer* 时钟1 = nullptr;  // the cell refresh, 300 ms
    QTimer* 时钟2 = nullptr;  // the running totals, 500 ms
    VoucherLineCells* line_cells = nullptr;  // what the line cells do when worked in

    // The commands (the buttons' handlers).
    void previous_page_clicked();
    void next_page_clicked();
    void delete_page_clicked();
    void save_clicked();
    void new_voucher_clicked();
    void add_page_clicked();
    void next_voucher_clicked();
    void voucher_previous_voucher_clicked();
    void close_clicked();
    void delete_voucher_clicked();
    void audit_one_clicked();
    void audit_all_clicked();
    void renumber_clicked();
    // Puts line `line`'s quantity box over its debit or credit amount cell.
    void place_quantity(int line, bool debit);
    // One tick of each timer.
    void clock1_tick();
    void clock2_tick();

    // The shown page as its cells hold it.
    PageTexts shown_page() const;
    // Empties the 35 line cells, nothing else.
    void clear_voucher_line_cells();
    // One blank page of the prepared voucher: no lines, no totals, page 1 of 1,
    // prepared by the operator, neither audited nor posted.
    void show_blank_voucher();
    // The connection the pages are read from and buffered on.
    Connection& pages() { return *pages_; }
    bool read_only_view() const { return other_year_; }
    // For printing: shows page `page` of the buffer as the page buttons do,
    // writes the shown page back into the buffer, and tells whether the
    // window shows a stored voucher.
    void show_buffer_page(int page) { load_page(page); }
    // False (the failure shown) when the page could not be written back.
    bool write_shown_page_back() { return write_back(); }
    bool shows_stored_voucher() const { return voucher_stored_; }
    // Why the window could not open, with the cause when one is known ("" when
    // it opened): its page buffer could not be made (the year's writes
    // refused, its hold lost to another program). Such a window would show
    // empty cells that lead nowhere, and is not to be shown.
    const QString& opening_refusal() const { return opening_refusal_; }

private:
    void build();
    void open_in_mode();
    // Records why the window cannot open (opening_refusal).
    void refuse_opening();
    void show_page(const PageTexts& page);
    // Copies the voucher into the buffer and shows its page; false when the copy failed.
    bool show_voucher(const VoucherKey& key);
    void load_page(int page);
    // Writes the shown page into the buffer; on failure shows it and returns
    // false, and the command stops.
    bool write_back();
    void apply_paging_rule();
    void apply_stamp_rule();
    void take_state_from_cells();
    void set_changing_buttons_for_shown_voucher();
    void disable_for_read_only();
    void info(const QString& text);
    bool in_period() const;
    bool line7_complete() const;
    void step_voucher(int step);
    // After a change of the stored voucher's marks: the window's copy of
    // what it loaded follows, so a later save is not taken for another's.
    void reload_signature();
    // Ends a command that changed the audit marks of the shown voucher.
    void after_audit(bool audited);
    // A renumbering of the month, whoever ran it: the shown voucher is
    // reloaded under its new number.
    void follow_renumbering(int year, int month, const struct RenumberResult& r);

    platform::db::Connection 数据库连接1;
    platform::db::Connection 账龄分析库连接;
    Connection* pages_ = &数据库连接1;
    bool other_year_ = false;
    bool voucher_stored_ = false;   // the shown voucher is in 凭证库 (not a new one)
    bool after_deletion_ = false;   // "凭证已经删除！": no voucher shown since
    QByteArray loaded_;             // what the window loaded of it
    int renumber_listener_ = 0;
    QString opening_refusal_;
};

// Opens 凭证窗口 without waiting (its opener). A window that could not open
// is not shown: its owner tells why in a box (printing one voucher and
// closing, as a failed print).
void open_voucher_window(QWidget* owner);

}  // namespace vouchers
