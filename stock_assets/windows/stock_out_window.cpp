/*
 * Edits one stock-out note at a time in a window that has its own connection, 数据库连接1, opened on
 * the set folder. The list on the left holds the open month's note numbers. Clicking a number
 * loads that note into the grid, while 新建 proposes the next number and asks for a day through
 * 出库日期窗口. Saving builds a Note from the screen and passes it to save_note, replacing the stored
 * rows unless g_stockout_new_note says the note is new. The window treats a note as open whenever
 * the preparer box is not empty. The month-end button runs voucher generation for the whole month
 * and reports the result. The day dialog hands its day back in g_picked_day.
 */
#include "stock_assets/windows/stock_out_window.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "accounts/opening_balances.h"
#include "accounts/windows/chart_window.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/grid/cell_format.h"
#include "platform/grid/entry_grid.h"
#include "platform/grid/grid_view.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/parameter_form.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/date_box.h"
#include "shell/windows/messages.h"
#include "shell/windows/window_openers.h"
#include "stock_assets/stock_out_notes.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/window_openers.h"

namespace stock_assets {

using namespace platform::text;
namespace align = platform::grid::alignment;

namespace {

// Grid columns are row number, 摘要, stock account (credited), quantity and counter account
// (debited). Grid row 0 holds the headings, so note lines start at row 1.
constexpr int kColumns = 5;
const char* const kHeadings[kColumns] = {"", "           摘     要", "          存货科目名称（贷方）", "    出库数量",
                                         "              对应科目（借方）"};
constexpr int kWidths[kColumns] = {20, 200, 250, 100, 250};

const QString kHint = QStringLiteral(
    "1、月末生成出库凭证需要在当前月全部入库凭证都录入结束后进行。  2、不允许在没有库存的情况下填制出库单，"
    "所以有时需要暂估入库   3、双击科目栏弹出科目窗口，双击摘要栏弹出摘要窗口  "
    "4、选好对应科目后，如果需要再添加下一行，可以在最后一行对应科目列上按回车键");

// The [凭证] option of the parameters window whose check box is `control`.
bool option_on(const char* control) {
    // The option is found by the name of its check box. An option that is missing, or not set in
    // the settings, counts as on.
    for (const shell::OptionBox& box : shell::kOptionBoxes)
        if (QByteArray(box.control) == control)
            return shell::read_setting_bool(QString::fromUtf8(box.section), QString::fromUtf8(box.key), true);
    return true;
}

// Year, month and day without padding. The day dialog and note_on_screen are given dates in this
// form.
QString date_text(int year, int month, int day) {
    return QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(day);
}

}  // namespace

出库::出库(QWidget* owner) : QWidget(owner, shell::kOwnedWindow) {
    // Each call to open_stock_out_window builds a new window, and the window is deleted when it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    stock_out_window_created();
}

void 出库::build() {
    shell::name_window(this, QStringLiteral("出库"), {1000, 560});
    auto* title = shell::place_label(this, QStringLiteral("标题标签"), QStringLiteral("  存  货  出  库  单  "),
                                     {300, 8, 400, 34});
    QFont big = title->font();
    big.setPixelSize(24);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = shell::place_label(this, QStringLiteral("副标题标签"), QStringLiteral("（用于月末一次加权平均法）"),
                                        {300, 42, 400, 20});
    subtitle->setAlignment(Qt::AlignCenter);

    shell::place_label(this, QStringLiteral("出库单号："), {10, 70, 110, 20});
    列表框1 = shell::place<QListWidget>(this, QStringLiteral("列表框1"), {10, 92, 110, 370});

    shell::place_label(this, QStringLiteral("编号："), {140, 70, 40, 22});
    月编号编辑框 = shell::place<QLineEdit>(this, QStringLiteral("月编号编辑框"), {180, 68, 60, 24});
    // The number cannot be typed, and the date is set only through the day dialog, which a click
    // opens through eventFilter.
    月编号编辑框->setReadOnly(true);
    日期编辑框 = shell::place<QLineEdit>(this, QStringLiteral("日期编辑框"), {420, 68, 160, 24});
    日期编辑框->setReadOnly(true);
    日期编辑框->installEventFilter(this);
    带出选择框 = shell::place<QCheckBox>(this, QStringLiteral("带出选择框"), {760, 68, 200, 24});
    带出选择框->setText(QStringLiteral("新行带出上行数据"));

    高级表格1 = new platform::grid::EntryGrid(kColumns, this);
    高级表格1->setObjectName(QStringLiteral("高级表格1"));
    高级表格1->setGeometry(140, 96, 840, 300);

    图片框1 = shell::place<QLabel>(this, QStringLiteral("图片框1"), {800, 300, 150, 60});
    图片框1->setText(QStringLiteral("已生成凭证"));
    图片框1->setAlignment(Qt::AlignCenter);
    图片框1->setStyleSheet(QStringLiteral("color: #c00000; border: 3px solid #c00000; font-size: 20px; font-weight: bold;"));
    // The stamp stays hidden until a note whose voucher has been generated is shown.
    图片框1->hide();

    shell::place_label(this, QStringLiteral("制单："), {140, 404, 40, 22});
    制单编辑框 = shell::place<QLineEdit>(this, QStringLiteral("制单编辑框"), {180, 402, 100, 24});
    制单编辑框->setReadOnly(true);
    shell::place_label(this, QStringLiteral("附单据      张"), {800, 404, 120, 22});
    编辑框1 = shell::place<QLineEdit>(this, QStringLiteral("编辑框1"), {846, 402, 36, 24});

    新增按钮 = shell::place_button(this, QStringLiteral("新增按钮"), QStringLiteral("新建"), {140, 440, 70, 28});
    保存按钮 = shell::place_button(this, QStringLiteral("保存按钮"), QStringLiteral("保存"), {215, 440, 70, 28});
    打印按钮 = shell::place_button(this, QStringLiteral("打印按钮"), QStringLiteral("打印"), {290, 440, 70, 28});
    删除按钮 = shell::place_button(this, QStringLiteral("删除按钮"), QStringLiteral("删除"), {365, 440, 70, 28});
    按钮2 = shell::place_button(this, QStringLiteral("按钮2"), QStringLiteral("删除行"), {440, 440, 70, 28});
    按钮3 = shell::place_button(this, QStringLiteral("按钮3"), QStringLiteral("上插行"), {515, 440, 70, 28});
    生成凭证按钮 =
        shell::place_button(this, QStringLiteral("生成凭证按钮"), QStringLiteral("月末生成出库凭证"), {620, 440, 150, 28});
    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("关闭"), {900, 440, 70, 28});

    标签2 = shell::place_label(this, QStringLiteral("标签2"), kHint, {10, 480, 980, 60});
    标签2->setWordWrap(true);

    connect(新增按钮, &QPushButton::clicked, this, [this] { stock_out_new_clicked(); });
    connect(保存按钮, &QPushButton::clicked, this, [this] { stock_out_save_clicked(); });
    connect(打印按钮, &QPushButton::clicked, this, [this] { stock_out_print_clicked(); });
    connect(删除按钮, &QPushButton::clicked, this, [this] { stock_out_delete_note_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { stock_out_delete_row_clicked(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { stock_out_insert_row_clicked(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { stock_out_close_clicked(); });
    connect(生成凭证按钮, &QPushButton::clicked, this, [this] { stock_out_generate_vouchers_clicked(); });
    connect(列表框1, &QListWidget::itemClicked, this, [this] { stock_out_note_selected(); });
    // The filter sits on the grid's view, so keys reach eventFilter before the grid handles them.
    高级表格1->view()->installEventFilter(this);
    connect(高级表格1, &platform::grid::EntryGrid::double_clicked, this, [this] { stock_out_grid_double_clicked(); });
    connect(高级表格1, &platform::grid::EntryGrid::key_pressed, this, [this](int key) { stock_out_grid_key_pressed(key); });
}

bool 出库::eventFilter(QObject* watched, QEvent* event) {
    // Typing on the grid edits 摘要 and the quantity of the note on screen;
    // without a note it only tells, as a double click does.
    if (watched == 高级表格1->view() && !stock_out_has_open_note()) {
        // Typing means printable text without Ctrl, Alt or Meta, or a committed input-method
        // string. Navigation keys and shortcuts still reach the grid.
        bool typing = false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            typing = !key->text().isEmpty() && key->text().front().isPrint() &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        } else if (event->type() == QEvent::InputMethod) {
            typing = !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
        }
        if (typing) {
            // Typing is swallowed, so no text can be entered into the grid without an open note.
            shell::store_and_show_info_window(this, kNoNoteMessage);
            return true;
        }
    }
    if (watched == 日期编辑框 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        stock_out_date_box_pressed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void 出库::stock_out_window_created() {
    // The edit buttons stay off until 新建 or a loaded note turns them on.
    set_edit_buttons(false);
    删除按钮->setEnabled(false);
    新增按钮->setEnabled(true);
    shell::connect_data_set(数据库连接1, g_set_folder);
    for (int c = 0; c < kColumns; ++c) 高级表格1->set_heading(c, QString::fromUtf8(kHeadings[c]), kWidths[c]);
    高级表格1->set_number_column(3, g_quantity_decimals);
    // Two rows are the heading row and one empty line.
    高级表格1->set_row_count(2);
    prepare_row(1);
    fill_note_list();
    // The options are read only when the window is created; the delete and generate handlers use
    // these stored values.
    g_stockout_delete_voucher_with_note = option_on("删除出库单后自动删除对应凭证") ? 1 : 0;
    g_stockout_renumber_after_generate = option_on("出库单窗口月末生成出库凭证后自动按日期重排本月凭证号") ? 1 : 0;
}

void 出库::set_edit_buttons(bool on) {
    保存按钮->setEnabled(on);
    按钮2->setEnabled(on);
    按钮3->setEnabled(on);
}

// The number and both account columns are read-only, so accounts come only from the chart picker.
// 摘要 and the quantity can be typed.
void 出库::prepare_row(int row) {
    高级表格1->set_text(row, 0, QString::number(row));
    高级表格1->set_read_only(row, 0, 1, 1, true);
    高级表格1->set_read_only(row, 2, 1, 1, true);
    高级表格1->set_read_only(row, 4, 1, 1, true);
    高级表格1->set_read_only(row, 1, 1, 1, false);
    高级表格1->set_read_only(row, 3, 1, 1, false);
    // The three-column span starting at column 1 covers columns 1 and 2.
    高级表格1->set_alignment(row, 1, 1, 2, align::kMiddleLeft);
    高级表格1->set_alignment(row, 3, 1, 1, align::kMiddleRight);
    高级表格1->set_alignment(row, 4, 1, 1, align::kMiddleLeft);
}

void 出库::renumber_rows() {
    // Lines are renumbered from 1 after a row is deleted or inserted.
    for (int r = 1; r < 高级表格1->row_count(); ++r) 高级表格1->set_text(r, 0, QString::number(r));
}

void 出库::fill_note_list() {
    列表框1->clear();
    for (const int n : note_numbers(数据库连接1, stock_month(g_current_period))) 列表框1->addItem(QString::number(n));
}

void 出库::stock_out_clear_form() {
    // Back to one empty line. Emptying the preparer box also makes stock_out_has_open_note false.
    高级表格1->set_row_count(2);
    for (int c = 1; c < kColumns; ++c) 高级表格1->set_text(1, c, QString());
    prepare_row(1);
    制单编辑框->clear();
    日期编辑框->clear();
    月编号编辑框->clear();
    编辑框1->setText(QStringLiteral("0"));
    图片框1->hide();
}

bool 出库::stock_out_has_open_note() const { return !制单编辑框->text().isEmpty(); }

void 出库::stock_out_new_clicked() {
    // Refused in a carried-forward year before anything on screen changes.
    if (shell::refuse_in_carried_forward_year(this, 数据库连接1)) return;
    stock_out_clear_form();
    // Marks the note as new, so the save inserts it instead of replacing stored rows.
    g_stockout_new_note = 1;
    const StockMonth m = stock_month(g_current_period);
    月编号编辑框->setText(QString::number(next_note_number(数据库连接1, m)));
    制单编辑框->setText(g_operator_name);
    // The date box was just cleared, so the dialog proposes the last day of the month. Cancelling
    // still sets g_picked_day, so a date is always written.
    出库日期窗口 day(this, 日期编辑框->text());
    platform::ui::exec_dialog(day);
    日期编辑框->setText(date_text(m.year, m.month, g_picked_day));
    编辑框1->setText(QStringLiteral("0"));
    新增按钮->setEnabled(true);
    set_edit_buttons(true);
    删除按钮->setEnabled(false);
}

// Only the day can change: the text up to 月 is kept and a new day is put after it. Text without 月
// is left as it is.
void 出库::stock_out_date_box_pressed() {
    if (!stock_out_has_open_note()) {
        shell::store_and_show_info_window(this, kNoNoteMessage);
        return;
    }
    出库日期窗口 day(this, 日期编辑框->text());
    platform::ui::exec_dialog(day);
    const QString text = 日期编辑框->text();
    const int month_at = text.indexOf(u'月');
    if (month_at < 0) return;
    日期编辑框->setText(text.left(month_at + 1) + QString::number(g_picked_day) + u'日');
}

void 出库::stock_out_grid_double_clicked() {
    if (!stock_out_has_open_note()) {
        shell::store_and_show_info_window(this, kNoNoteMessage);
        return;
    }
    const int row = 高级表格1->cursor_row(), column = 高级表格1->cursor_column();
    // Row 0 is the heading row and takes no double click.
    if (row < 1) return;
    switch (column) {
    case 1: pick_summary(row); break;
    case 2:
    case 4: pick_account(row, column); break;
    // The quantity is the only column edited in place. The other columns open a picker.
    case 3: 高级表格1->start_editing(row, column); break;
    default: break;
    }
}

void 出库::pick_summary(int row) {
    shell::open_window(QStringLiteral("摘要窗口"), this, shell::Modality::modal);
    // The summary is written only when the summary window reports that a choice was made.
    if (g_summary_picked == 1) 高级表格1->set_text(row, 1, g_picked_summary);
}

void 出库::pick_account(int row, int column) {
    accounts::open_chart_window(this);
    // A blank choice empties the cell. A non-leaf account is refused with a message, and the cell
    // keeps its old text.
    if (g_account_pick_blank == 1) {
        高级表格1->set_text(row, column, QString());
    } else if (g_account_picked == 1) {
        if (stock_out_is_leaf_account(g_picked_account))
            高级表格1->set_text(row, column, g_picked_account);
        else
            shell::store_and_show_info_window(this, QStringLiteral("只能选择末级科目！"));
    }
}

bool 出库::stock_out_is_leaf_account(const QString& account) {
    return accounts::opening_account_is_leaf(数据库连接1, account);
}

void 出库::stock_out_grid_key_pressed(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    const int row = 高级表格1->cursor_row();
    // Enter adds a line only from a row whose counter account is filled.
    if (row < 1 || 高级表格1->text(row, 4).isEmpty()) return;
    stock_out_append_row();
    // With the box ticked, the row below takes the summary and both accounts but not the quantity.
    // The size check keeps the copy inside the grid when no row was appended.
    if (带出选择框->isChecked() && row + 1 < 高级表格1->row_count())
        for (const int c : {1, 2, 4}) 高级表格1->set_text(row + 1, c, 高级表格1->text(row, c));
    if (row + 1 < 高级表格1->row_count()) 高级表格1->set_cursor(row + 1, 1);
}

void 出库::stock_out_append_row() {
    // A row is appended only when the cursor is in the counter account column of the last row.
    // end_editing runs first so the text being typed is committed.
    if (高级表格1->cursor_column() != 4) return;
    高级表格1->end_editing();
    if (高级表格1->cursor_row() != 高级表格1->row_count() - 1) return;
    prepare_row(高级表格1->append_row());
}

void 出库::stock_out_delete_row_clicked() {
    // Rows are renumbered only when a row was actually deleted.
    if (高级表格1->delete_row()) renumber_rows();
}

void 出库::stock_out_insert_row_clicked() {
    prepare_row(高级表格1->insert_row());
    renumber_rows();
}

Note 出库::note_on_screen() const {
    Note note;
    // An empty number box gives 0.
    note.number = 月编号编辑框->text().toInt();
    if (!date_text_to_ole(日期编辑框->text(), note.date)) note.date = 0;  // refused by the save
    note.preparer = 制单编辑框->text();
    // The leading number is cut to a whole count: a leading 2.9 gives 2 attachments.
    note.attachments = int(std::trunc(leading_number(编辑框1->text())));
    // Every grid line goes into the note, empty ones included; save_note reports an empty cell as
    // incomplete.
    for (int r = 1; r < 高级表格1->row_count(); ++r)
        note.lines.push_back({高级表格1->text(r, 1), 高级表格1->text(r, 2), 高级表格1->text(r, 3), 高级表格1->text(r, 4)});
    return note;
}

void 出库::stock_out_save_clicked() {
    // Text still being typed is committed before the note is read.
    高级表格1->end_editing();
    if (编辑框1->text().trimmed().isEmpty()) 编辑框1->setText(QStringLiteral("0"));
    const bool is_new = g_stockout_new_note == 1;
    platform::db::clear_sql_failure_words();
    // A note that is not new replaces its stored rows.
    const SaveResult r = save_note(数据库连接1, stock_month(g_current_period), note_on_screen(), !is_new);
    switch (r.outcome) {
    case SaveOutcome::incomplete:
        platform::ui::message_box(this, {kIncompleteMessage, QStringLiteral("友情提示"), platform::ui::Icon::question});
        return;
    case SaveOutcome::short_of_stock:
        platform::ui::show_plain(this, short_of_stock_message(r.available));
        return;
    case SaveOutcome::outside_month:
        platform::ui::show_plain(this, outside_month_message(stock_month(g_current_period)));
        return;
    case SaveOutcome::failed:
        platform::ui::show_plain(this, platform::db::with_last_failure_words(QStringLiteral("保存出库单失败，出库单未作改动！")));
        return;
    case SaveOutcome::year_closed:
        shell::store_and_inform(this, shell::kYearCarriedForwardMessage);
        return;
    case SaveOutcome::saved: break;
    }
    // Only a new note adds a number to the list, so the list is refilled only then.
    if (is_new) {
        fill_note_list();
        platform::ui::show_plain(this, QStringLiteral("保存新建出库单成功！"));
    } else {
        platform::ui::show_plain(this, QStringLiteral("修改出库单成功！"));
    }
    新增按钮->setEnabled(true);
    删除按钮->setEnabled(true);
    set_edit_buttons(true);
    // From now on the note counts as stored, so a further save replaces its rows.
    g_stockout_new_note = 0;
}

void 出库::stock_out_note_selected() {
    g_stockout_new_note = 0;
    stock_out_clear_form();
    // Only the heading row remains; one row is appended for each stored line.
    高级表格1->set_row_count(1);
    QListWidgetItem* item = 列表框1->currentItem();
    if (!item) return;
    const StockMonth m = stock_month(g_current_period);
    Note note;
    // The result is not checked. A note with no row loads no lines, and the form stays cleared.
    load_note(数据库连接1, m, item->text().toInt(), note);
    for (const NoteLine& l : note.lines) {
        const int row = 高级表格1->append_row();
        prepare_row(row);
        高级表格1->set_text(row, 1, l.summary);
        高级表格1->set_text(row, 2, l.stock_account);
        高级表格1->set_text(row, 3, l.quantity);
        高级表格1->set_text(row, 4, l.counter_account);
        // Delete is enabled only when at least one line was loaded.
        删除按钮->setEnabled(true);
    }
    if (!note.lines.empty()) {
        int y = 0, mo = 0, d = 0;
        ymd_from_ole(note.date, y, mo, d);
        月编号编辑框->setText(QString::number(note.number));
        制单编辑框->setText(note.preparer);
        日期编辑框->setText(date_text(y, mo, d));
        编辑框1->setText(QString::number(note.attachments));
        图片框1->setVisible(note.generated);
    }
    // The generate and edit buttons are enabled only for a note without a voucher; generation
    // itself still covers every open note of the month.
    const bool open = !note.generated;
    生成凭证按钮->setEnabled(open);
    set_edit_buttons(open);
}

void 出库::stock_out_delete_note_clicked() {
    if (shell::refuse_in_carried_forward_year(this, 数据库连接1)) return;
    if (!stock_out_has_open_note()) {
        shell::store_and_show_info_window(this, kNoNoteMessage);
        return;
    }
    const StockMonth m = stock_month(g_current_period);
    const int n = 月编号编辑框->text().toInt();
    DeleteMode mode = DeleteMode::note_only;
    QString done = QStringLiteral("出库单已删除！");
    // A visible stamp means the note has a voucher. An audited or posted voucher is refused before
    // the user is asked anything.
    if (!图片框1->isHidden()) {
        const NoteVoucher v = voucher_of_note(数据库连接1, m, n);
        if (v.audited_or_posted) {
            platform::ui::show_plain(this, kRefusedDeleteMessage);
            return;
        }
        const QString which = QStringLiteral("【%1年%2月第%3号】").arg(m.year).arg(m.month).arg(v.number);
        // The option read when the window opened decides whether the voucher is deleted with the
        // note or left unlinked.
        if (g_stockout_delete_voucher_with_note == 1) {
            if (!shell::store_and_ask(this, QStringLiteral("该出库单已经生成过凭证") + which +
                                                QStringLiteral(" ！若要删除该出库单将同时删除了记账凭证（可在套帐参数设置菜单修改），真的要删除吗？")))
                return;
            mode = DeleteMode::with_voucher;
            done = QStringLiteral("出库单和对应的凭证已删除！");
        } else {
            if (!shell::store_and_ask(this, QStringLiteral("该出库单已经生成过凭证") + which +
                                                QStringLiteral(" ！如果要删除对应的凭证需要你手工去删除（可在套帐参数设置菜单修改），真的要删除该出库单吗？")))
                return;
            mode = DeleteMode::unlink_voucher;
            done = QStringLiteral("出库单已删除！对应的凭证未删。");
        }
    } else if (!shell::store_and_ask(this, QStringLiteral("真的要删除该出库单吗？"))) {
        return;
    }
    platform::db::clear_sql_failure_words();
    // delete_note checks the voucher again and can still refuse; only deleted clears the form.
    switch (delete_note(数据库连接1, m, n, mode)) {
    case DeleteOutcome::refused: platform::ui::show_plain(this, kRefusedDeleteMessage); return;
    case DeleteOutcome::failed:
        platform::ui::show_plain(this, platform::db::with_last_failure_words(QStringLiteral("删除出库单失败，出库单未作改动！")));
        return;
    case DeleteOutcome::year_closed: shell::store_and_inform(this, shell::kYearCarriedForwardMessage); return;
    case DeleteOutcome::deleted: break;
    }
    platform::ui::show_plain(this, done);
    fill_note_list();
    stock_out_clear_form();
}

void 出库::stock_out_print_clicked() {
    高级表格1->set_print_title(QStringLiteral(" 出   库   单 "), QStringLiteral("华文中宋"), 25);
    高级表格1->set_print_margins(30, 80, 80);
    高级表格1->set_footer_height(50);
    高级表格1->open_print_preview(QStringLiteral("出库单"));
}

void 出库::stock_out_close_clicked() { close(); }

void 出库::stock_out_generate_vouchers_clicked() {
    // The button stays disabled after the run. It is enabled again only when a note without a
    // voucher is loaded.
    生成凭证按钮->setEnabled(false);
    const StockMonth m = stock_month(g_current_period);
    GenerationResult r;
    {
        platform::ui::WaitCursor wait;
        platform::db::clear_sql_failure_words();
        r = generate_stock_out_vouchers(数据库连接1, m);
    }
    // The outcomes are checked in order: closed year, closed month, failed run, nothing open. Each
    // of these stops with its own message.
    if (r.year_closed) {
        shell::store_and_inform(this, shell::kYearCarriedForwardMessage);
        return;
    }
    if (r.month_closed) {
        shell::store_and_inform(this, shell::month_closed_message(g_current_period));
        return;
    }
    if (r.failed) {
        platform::ui::show_plain(this, platform::db::with_last_failure_words(kGenerationFailedMessage));
        return;
    }
    if (!r.had_open_notes) {
        platform::ui::show_plain(this, kNothingNewMessage);
        return;
    }
    QString message;
    if (!r.failed_notes.isEmpty()) {
        QStringList names;
        for (const int n : r.failed_notes) names << QString::number(n);
        // Names the notes that failed, joined with 、, and puts the count of vouchers written in
        // front when there are any.
        message = QStringLiteral("以下出库单未能生成凭证，出库单与凭证库未作改动：第%1号。").arg(names.join(u'、'));
        if (r.generated > 0) message = QStringLiteral("已生成%1张出库凭证。").arg(r.generated) + message;
        platform::ui::show_plain(this, platform::db::with_last_failure_words(message));
    } else if (g_stockout_renumber_after_generate == 1) {
        platform::ui::show_plain(this, kGeneratedMessage);
    } else {
        platform::ui::show_plain(this, kGeneratedMessage + kRenumberHint);
    }
    // Renumbering runs only when at least one voucher was written and the option is on.
    if (r.generated > 0 && g_stockout_renumber_after_generate == 1) vouchers::renumber_month_vouchers_by_date(this);
    // The note on screen shows its stamp once its voucher exists.
    if (stock_out_has_open_note() && g_stockout_new_note == 0) {
        Note note;
        if (load_note(数据库连接1, m, 月编号编辑框->text().toInt(), note) && note.generated) {
            图片框1->show();
            set_edit_buttons(false);
        }
    }
}

// ---- 出库日期窗口 ----

出库日期窗口::出库日期窗口(QWidget* owner, const QString& date_text)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), date_text_(date_text) {
    // A small frameless dialog that asks only for the day; the month is the open one.
    shell::name_window(this, QStringLiteral("出库日期窗口"), {200, 90});
    setWindowTitle(QString());
    shell::place_label(this, QStringLiteral("出库单日期："), {6, 14, 80, 20});
    日期输入框 = shell::place<shell::DateBox>(this, QStringLiteral("日期输入框"), {86, 12, 56, 22});
    shell::place_label(this, QStringLiteral("日"), {148, 14, 20, 20});
    取消 = shell::place_button(this, QStringLiteral("取消"), QStringLiteral("取消"), {20, 52, 70, 26});
    确定 = shell::place_button(this, QStringLiteral("确定"), QStringLiteral("确定"), {110, 52, 70, 26});
    确定->setDefault(true);
    // The box is set up before the buttons are connected.
    stockout_day_dialog_created();
    connect(确定, &QPushButton::clicked, this, [this] { stockout_day_ok_clicked(); });
    connect(取消, &QPushButton::clicked, this, [this] { stockout_day_cancel_clicked(); });
}

void 出库日期窗口::stockout_day_dialog_created() {
    // A note is dated in the open month: the box takes that month's days.
    int y = 0, m = 0, d = 0;
    ymd_from_ole(g_current_period, y, m, d);
    const QDate first(y, m, 1);
    // An empty date text proposes the last day of the month. Otherwise the day part of the text is
    // read and clamped into the month: 31 in a 30-day month becomes 30, and an unreadable 0
    // becomes 1.
    const int day = date_text_.isEmpty() ? first.daysInMonth()
                                         : int(leading_number(vouchers::day_part_of_date_text(date_text_)));
    日期输入框->keep_to_month(QDate(y, m, std::clamp(day, 1, first.daysInMonth())));
    // Esc is not handled by the box, so it reaches the dialog.
    日期输入框->leave_escape_to_window();  // Esc is 取消, as in any dialog
    日期输入框->setFocus();
    日期输入框->selectAll();
}

void 出库日期窗口::stockout_day_ok_clicked() {
    // A day refused stays in front: the dialog waits for another.
    if (!日期输入框->end_typing()) return;
    // Only the day is handed back; the caller keeps the month it already has.
    g_picked_day = 日期输入框->date().day();
    accept();
}

void 出库日期窗口::stockout_day_cancel_clicked() { reject(); }

// Both 取消 and Esc come through here, and they also store the box's current day. The callers use
// g_picked_day without checking whether the dialog was accepted.
void 出库日期窗口::reject() {
    g_picked_day = 日期输入框->date().day();
    QDialog::reject();
}

void open_stock_out_window(QWidget* owner) {
    // A new window on every call; it deletes itself when it closes.
    auto* window = new 出库(owner);
    window->show();
}

}  // namespace stock_assets
