/*
 * Drives the entry of a new set's opening figures. rows_ holds the list's texts, and the tree only
 * shows them through show_rows and show_row. Loading connects to g_set_folder, reads the rows,
 * shows them, runs the balance test and locks entry until the chart is confirmed. A row click
 * passes that row's figures to 初始化录入窗口 through the g_opening_entry_* values, writes what comes
 * back into rows_ and tests again. Saving, the chart settings and enabling all go through
 * save_opening_list, and release runs once, from done or from the destructor.
 */
#include "accounts/windows/opening_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "accounts/windows/chart_window.h"
#include "accounts/enable_set.h"
#include "accounts/windows/opening_controls.h"
#include "accounts/windows/opening_entry_dialog.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/windows/account_set_close.h"
#include "shell/windows/backup_window.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/messages.h"
#include "shell/windows/params_window.h"
#include "shell/windows/progress_window.h"
#include "shell/windows/workbook_export.h"

namespace accounts {

namespace {

const QString kHelpText = QStringLiteral(
    "    新建账套后首先打开的就是本窗口，这时录入区是灰色的，因为要先设置好各级明细科目：初始化数据只能录入在末级（明细）科目上。\n"
    "    录入工作需要中断时，点击\"保存修改\"可以保存已录入的数据，下次登录后继续录入。\n"
    "    账务初始化工作只需做一次，完成后日常只需录入凭证，账簿和报表都由软件自动生成。\n"
    "    点击\"科目设置\"打开会计科目窗口，可以增加一级科目和各级明细科目，删除以后不会用到的科目；"
    "设置完成后点击会计科目窗口的\"确认科目\"按钮，录入区就会变成白色，可以录入初始化数据了。\n"
    "    数据录入完成后，当显示\"借贷平\"时，点击\"启用套账\"即可结束初始化工作，开始录入凭证。");

const QString kChartTip = QStringLiteral(
    "请注意：在刚使用本软件时首先要做的就是完成会计科目的设置。<br>包括：<br>1、各级明细科目的增加<br>"
    "2、要进行数量核算的科目的确认，确认数量核算后录入凭证时要提供数量、金额<br>"
    "以上请认真设置，设置完成后点击科目列表窗口的确认科目按钮，接下来才可录入初始化数据");

// The totals come from opening_window_check_balance and are not typed, so each box is read-only.
QLineEdit* add_total_box(QWidget* parent, const char* name, const QRect& where) {
    auto* box = shell::place<QLineEdit>(parent, name, where);
    box->setReadOnly(true);
    return box;
}

// The account-set selection window has done its part once a set is open.
void hide_set_selection_window() {
    // The window is only hidden, not closed, so it stays among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"选择套账") w->hide();
}

}  // namespace

// The controls must exist before the load, because the load fills list_, the total boxes and the
// label.
账务初始化窗口::账务初始化窗口(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("账务初始化窗口"), {900, 551});
    build_controls();
    opening_window_load();
}

// When done has already run, released_ makes this call do nothing.
账务初始化窗口::~账务初始化窗口() { release(); }

void 账务初始化窗口::build_controls() {
    auto* chart = shell::place_button(this, "科目设置", QStringLiteral("科目设置"), {10, 7, 63, 22});
    chart->setToolTip(kChartTip);  // 气球提示框1
    save_button_ = shell::place_button(this, "保存修改", QStringLiteral("保存修改"), {84, 7, 63, 22});
    enable_button_ = shell::place_button(this, "启用套账", QStringLiteral("启用套账"), {158, 7, 63, 22});
    auto* export_button = shell::place_button(this, "按钮2", QStringLiteral("导出Excel"), {253, 7, 63, 22});
    auto* close_button = shell::place_button(this, "按钮1", QStringLiteral("关闭"), {324, 7, 63, 22});
    auto* help = shell::place_button(this, "帮助", QStringLiteral("帮助"), {396, 7, 63, 22});
    connect(chart, &QPushButton::clicked, this, [this] { chart_settings_clicked(); });
    connect(save_button_, &QPushButton::clicked, this, [this] { save_clicked(); });
    connect(enable_button_, &QPushButton::clicked, this, [this] { enable_clicked(); });
    connect(export_button, &QPushButton::clicked, this, [this] { export_clicked(); });
    connect(close_button, &QPushButton::clicked, this, [this] { close_clicked(); });

    balance_label_ = shell::place_label(this, "是否平标签", QString(), {480, 6, 327, 45});
    balance_label_->setWordWrap(true);
    shell::place_label(this, "标签1", QStringLiteral("初始化前,务必把现有的末级科目设好。科目下有了数据后就无法再增加下级科目。"),
              {10, 33, 986, 18});

    list_ = shell::place<QTreeWidget>(this, "超级列表框", {5, 54, 883, 432});
    shell::configure_list_view(list_);
    // Column 0 of each row is the account, and the rest hold the six figures and the direction.
    // There are eight header labels, and they must match kOpeningColumnCount.
    list_->setHeaderLabels({QString(17, u' ') + "会计科目", QStringLiteral("年初数量"), QStringLiteral("年初余额   "),
                            QStringLiteral("方向"), QStringLiteral("借方累计数量"), QStringLiteral("本年借方累计 "),
                            QStringLiteral("贷方累计数量"), QStringLiteral("本年贷方累计 ")});
    const int widths[kOpeningColumnCount] = {268, 70, 80, 37, 100, 100, 100, 100};
    for (int c = 0; c < kOpeningColumnCount; ++c) list_->setColumnWidth(c, widths[c]);
    connect(list_, &QTreeWidget::itemClicked, this, [this] { row_clicked(); });

    shell::place_label(this, "标签2", QStringLiteral("借方年初余额合计："), {12, 498, 105, 16});
    debit_opening_ = add_total_box(this, "借方年初合计编辑框", {117, 498, 87, 16});
    shell::place_label(this, "标签3", QStringLiteral("贷方年初余额合计："), {210, 498, 105, 16});
    credit_opening_ = add_total_box(this, "贷方年初合计编辑框", {315, 498, 87, 16});
    shell::place_label(this, "借方合计标签", QStringLiteral("借方本年累计合计："), {405, 498, 105, 16});
    debit_total_ = add_total_box(this, "借方合计框", {512, 498, 87, 16});
    shell::place_label(this, "贷方合计标签", QStringLiteral("贷方本年累计合计："), {609, 498, 111, 16});
    credit_total_ = add_total_box(this, "贷方合计框", {715, 498, 87, 16});

    help_box_ = shell::place<QPlainTextEdit>(this, "帮助编辑框", {375, 102, 516, 384});
    help_box_->setReadOnly(true);
    help_box_->setPlainText(kHelpText);
    install_hover_help(this, help, help_box_);
}

void 账务初始化窗口::opening_window_load() {
    hide_set_selection_window();
    help_box_->hide();
    const platform::ui::WaitCursor wait;
    // g_set_enabled_this_run goes back to 0 so that release closes the set unless enabling
    // succeeds in this run.
    g_opening_window_open = 1;
    g_set_enabled_this_run = 0;
    g_set_folder_copy = g_set_folder;
    // Reloads from the chart window find the connection open and reuse it. If the connection
    // fails, the program ends, and the return keeps the rows from being read.
    if (!connection_.is_open() && !shell::connect_data_set(connection_, g_set_folder)) {
        shell::store_and_inform(this, QStringLiteral("csh无法连接数据库，请与系统管理员联系！"));
        platform::ui::end_program();
        return;
    }
    rows_ = load_opening_rows(connection_);
    show_rows();
    // The balance test already turns off 保存修改 and 启用套账 for an unconfirmed chart. set_entry_locked
    // also disables the list, so no row can be clicked.
    opening_window_check_balance();
    set_entry_locked();
}

void 账务初始化窗口::show_rows() {
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows_.size()));
    // Each row becomes one top-level item in the same order, so a row index in rows_ is also the
    // item index that show_row and row_clicked use.
    for (const OpeningRow& row : rows_) items.append(new QTreeWidgetItem(QStringList(row.begin(), row.end())));
    list_->addTopLevelItems(items);
}

// The list must already hold an item at row, which means show_rows has run since rows_ last
// changed size.
void 账务初始化窗口::show_row(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    for (int c = 0; c < kOpeningColumnCount; ++c) item->setText(c, rows_[row][c]);
}

void 账务初始化窗口::set_entry_locked() {
    const bool confirmed = g_accounts_confirmed == 1;
    save_button_->setEnabled(confirmed);
    list_->setEnabled(confirmed);
    if (!confirmed) enable_button_->setEnabled(false);
}

void 账务初始化窗口::opening_window_check_balance() {
    // The test can rewrite some rows of rows_. It returns their indices, and only those rows are
    // shown again.
    std::vector<int> changed;
    const BalanceTest test = test_opening_balance(rows_, &changed);
    for (int row : changed) show_row(row);
    debit_total_->setText(test.debit_total);
    credit_total_->setText(test.credit_total);
    debit_opening_->setText(test.debit_opening);
    credit_opening_->setText(test.credit_opening);
    enable_button_->setEnabled(test.balanced);
    balance_label_->setText(test.label);
    // A balanced list still leaves both buttons off while the chart is unconfirmed.
    if (g_accounts_confirmed != 1) {
        save_button_->setEnabled(false);
        enable_button_->setEnabled(false);
    }
}

void 账务初始化窗口::row_clicked() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    // The item count is an upper bound, and the loop keeps the lowest selected index. With items 5
    // and 2 selected, the result is row 2.
    int row = list_->topLevelItemCount();
    for (QTreeWidgetItem* item : selected) row = std::min(row, list_->indexOfTopLevelItem(item));
    const QString account = rows_[row][kAccountColumn];
    const OpeningFigures f = figures_of_row(rows_[row]);
    // The request values are filled before the checks. After a refusal they hold this row's
    // figures, but nothing is written back because of the early return.
    g_opening_entry_account = account;
    g_opening_entry_opening_quantity = f.opening_quantity;
    g_opening_entry_opening_balance = f.opening_balance;
    g_opening_entry_opening_direction = f.direction;
    g_opening_entry_debit_quantity = f.debit_quantity;
    g_opening_entry_debit_total = f.debit_total;
    g_opening_entry_credit_quantity = f.credit_quantity;
    g_opening_entry_credit_total = f.credit_total;
    // The list-based check runs first, without the database. The quantity flag has to be set
    // before the dialog opens, because the dialog reads it then.
    if (list_has_sub_accounts(rows_, account)) {
        shell::store_and_inform(this, QStringLiteral("本科目无需设置金额，如需请在其下级科目添加！"));
        return;
    }
    g_scratch_quantity_flag = account_keeps_quantities(connection_, account) ? 1 : 0;
    if (!opening_account_is_leaf(connection_, account)) {
        shell::store_and_inform(this, QStringLiteral("只有明细科目才可设置金额！"));
        return;
    }
    // The dialog is modal. After 取消 the request values are unchanged, so put_figures writes back
    // the figures the row already had.
    open_opening_entry_dialog(this);
    put_figures(rows_[row],
                {g_opening_entry_opening_quantity, g_opening_entry_opening_balance, g_opening_entry_opening_direction,
                 g_opening_entry_debit_quantity, g_opening_entry_debit_total, g_opening_entry_credit_quantity,
                 g_opening_entry_credit_total},
                2);
    show_row(row);
    opening_window_check_balance();
}

bool 账务初始化窗口::save_opening_list() {
    bool saved = false;
    {
        // The progress window lives only in this scope, so it has closed before any message
        // appears. The bar starts at 1, and each row the save reports adds one.
        shell::进度窗口 progress(this);
        QProgressBar* bar = progress.bar();
        bar->setRange(0, static_cast<int>(rows_.size()));
        bar->setValue(1);
        // The failure words are cleared here so that the message reports only this save's failure.
        platform::db::clear_sql_failure_words();
        saved = save_opening_rows(connection_, rows_, [bar] { bar->setValue(bar->value() + 1); });
    }
    // Every row is shown again after the save, whether it succeeded or not.
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) show_row(row);
    if (!saved)
        shell::store_and_inform(this, platform::db::with_last_failure_words(QStringLiteral("保存失败，初始化数据未作改动！")));
    else if (g_opening_save_announce == 1) shell::store_and_inform(this, QStringLiteral("保存成功!"));
    return saved;
}

void 账务初始化窗口::save_clicked() {
    // Only this button sets the flag to 1, so only this save shows 保存成功!. The other callers save
    // silently.
    g_opening_save_announce = 1;
    save_opening_list();
}

void 账务初始化窗口::chart_settings_clicked() {
    // The typed figures are stored before the chart window can change the accounts. The reload
    // after it reads them back.
    g_opening_save_announce = 0;
    {
        const platform::ui::WaitCursor wait;  // not over the chart window, where the user works
        save_opening_list();
    }
    {
        会计科目窗口 chart(this);
        // After 确认科目 the list reloads while the chart is still open. It reloads once more here
        // after the chart closes.
        chart.set_on_chart_confirmed([this] { opening_window_load(); });
        platform::ui::exec_dialog(chart);
    }
    opening_window_load();
    {
        shell::进度窗口 progress(this);
        progress.bar()->setRange(0, static_cast<int>(rows_.size()));
        // drop_parent_figures returns the indices of the rows it cleared, and only those rows are
        // redrawn.
        for (int row : drop_parent_figures(rows_)) show_row(row);
        progress.bar()->setValue(static_cast<int>(rows_.size()));
    }
    save_opening_list();
    // Figures dropped from accounts that gained sub-accounts change the
    // totals: 启用套账 must follow the figures that are left.
    opening_window_check_balance();
    // The chart and the progress window closed one after the other; the
    // window manager does not always hand the keyboard back by itself.
    activateWindow();
}

// The save runs silently first. If it fails, it has already told the user, and the set is not
// enabled.
void 账务初始化窗口::enable_clicked() {
    g_opening_save_announce = 0;
    if (!save_opening_list()) return;
    if (!shell::store_and_ask(this, QStringLiteral("是否启用当前套账？"))) return;
    {
        const platform::ui::WaitCursor wait;
        platform::db::clear_sql_failure_words();
        if (!enable_account_set(connection_, rows_)) {
            shell::store_and_inform(
                this, platform::db::with_last_failure_words(QStringLiteral("启用套账失败，账套未启用，请查看错误信息！")));
            return;
        }
        // Setting this flag makes release, which accept triggers, skip close_account_set.
        g_set_enabled_this_run = 1;
    }
    // The owner is taken before accept, because the windows that follow open over it after this
    // dialog has closed.
    QWidget* owner = parentWidget();
    accept();
    shell::show_params_window(owner);
    g_backup_window_mode = QStringLiteral("备份");
    shell::show_backup_window(owner);
    shell::store_and_inform(owner, QStringLiteral("账套已正式启用,请重新运行程序并登录！"));
    platform::ui::end_program();
}

// The workbook copies rows_ cell by cell, not the tree: row r, column c goes to cell {r, c}.
void 账务初始化窗口::export_clicked() {
    const platform::ui::WaitCursor wait;
    platform::workbook::Workbook book;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        for (int c = 0; c < kOpeningColumnCount; ++c) book.set_text({r, c}, rows_[r][c].toStdString());
    shell::show_workbook_or_tell(this, book, "账务初始化");
}

// reject runs done, and so release, before the program ends.
void 账务初始化窗口::close_clicked() {
    reject();
    platform::ui::end_program();
}

// Every way of closing (accept, reject, the close box) passes through here, so release runs before
// the dialog closes.
void 账务初始化窗口::done(int result) {
    release();
    QDialog::done(result);
}

void 账务初始化窗口::release() {
    // Release is reached from done and from the destructor. This guard makes the second call do
    // nothing.
    if (released_) return;
    released_ = true;
    g_opening_window_open = 0;
    if (g_set_enabled_this_run == 0) shell::close_account_set();
    connection_.close();
}

// The window lives on the stack. Its destructor calls release again after exec returns, and the
// guard absorbs that call.
void open_opening_window(QWidget* owner) {
    账务初始化窗口 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace accounts
