/*
 * Builds and runs the aging window. The constructor lays out the controls, restores the account
 * and the colour threshold from settings, and connects each control to its handler. Analysing
 * rebuilds the aging table and fills the first list. It then pauses for 300 ms with the controls
 * disabled, and after that builds and fills the per-customer summary; either stage stops with a
 * message if it fails. Opening the third tab builds the statement for the customer of the row
 * selected in the first list. Globals shared with other windows carry the state: g_aging_built,
 * g_aging_account, g_statement_account and the g_open_voucher_* values.
 */
#include "books/windows/aging_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "books/account_statement.h"
#include "books/aging.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/bytes.h"
#include "platform/text/dates.h"
#include "platform/text/names.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/messages.h"
#include "shell/windows/window_openers.h"
#include "shell/windows/workbook_export.h"

namespace books {

namespace {

const QString kCaption = QStringLiteral("说明：为简化核算，发生日为凭证日期");
const QString kSection = QStringLiteral("账龄分析科目");
// Also sizes the tab widget and centres the busy picture in build().
constexpr int kWidth = 1040, kHeight = 640;

using shell::kListCentre;
using shell::kListLeft;
using shell::kListRight;
using shell::ListColumn;

// The open amount is column 5, which is the column recolour tests for this list.
const std::vector<ListColumn> kDebtColumns = {{"凭证日期", 96, kListLeft}, {"凭证编号", 60, kListCentre},
                                              {"摘     要", 165, kListLeft}, {"客        户", 350, kListLeft},
                                              {"距今日天数", 85, kListRight}, {"钱    数", 150, kListRight}};
// Customer, then the total in column 1 (the column the summary is coloured by), then one column
// for each entry of AgingSummaryRow::buckets, in order.
const std::vector<ListColumn> kSummaryColumns = {{"客  户  名  称", 260, kListLeft}, {"总钱数", 115, kListRight},
                                                 {"1月内", 100, kListRight}, {"2-3月", 100, kListRight},
                                                 {"4-6月", 100, kListRight}, {"7-9月", 100, kListRight},
                                                 {"10-12月", 100, kListRight}, {"一年以上", 100, kListRight}};
// The eight headings match, in order, the eight texts that aging_tab_changed writes for each
// LedgerMove.
const std::vector<ListColumn> kStatementColumns = {{"凭证日期", 96, kListLeft}, {"凭证号", 50, kListCentre},
                                                   {"摘     要", 165, kListLeft}, {"客        户", 280, kListLeft},
                                                   {"借方", 96, kListRight}, {"贷方", 96, kListRight},
                                                   {"方向", 40, kListCentre}, {"余额", 96, kListRight}};

// The list gets an object name so other code can find it by that name; configuring it before
// setting the columns gives every list the same look.
QTreeWidget* make_list(QWidget* parent, const QString& name, const std::vector<ListColumn>& columns) {
    auto* list = shell::named(new QTreeWidget(parent), name);
    shell::configure_list_view(list);
    shell::set_list_columns(list, columns);
    return list;
}

void add_row(QTreeWidget* list, const QStringList& texts) {
    list->addTopLevelItem(shell::list_row(list, texts));
}

// A 48-pixel transparent square with a 270-degree arc; Qt measures angles in sixteenths of a
// degree, hence 270 * 16.
QPixmap busy_picture() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 150, 160), 5));
    p.drawArc(pm.rect().adjusted(6, 6, -6, -6), 0, 270 * 16);
    return pm;
}

// The first of the selected items, or null when nothing is selected.
QTreeWidgetItem* selected_row(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

}  // namespace

// WA_DeleteOnClose makes closing delete the window, so the destructor always resets
// g_open_voucher_other_year. build() must run before aging_window_created, which writes into the
// edit boxes it creates.
账龄分析窗口::账龄分析窗口(QWidget* owner) : QWidget(owner, shell::kOwnedWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    aging_window_created();
}

// aging_window_destroyed: vouchers asked for from now on come from the open year.
账龄分析窗口::~账龄分析窗口() { g_open_voucher_other_year = 0; }

void 账龄分析窗口::build() {
    shell::name_window(this, kCaption, {kWidth, kHeight});
    auto* title = shell::place_label(this, QStringLiteral("标签1"), QStringLiteral("     账龄分析表     "),
                                     {380, 6, 280, 30});
    QFont big = title->font();
    big.setPixelSize(22);
    big.setBold(true);
    title->setFont(big);

    shell::place_label(this, QStringLiteral("标签2"), QStringLiteral("指定分析科目："), {10, 44, 100, 22});
    编辑框1 = shell::place<QLineEdit>(this, QStringLiteral("编辑框1"), {110, 42, 300, 24});
    // A left press on the account box opens the account picker (see eventFilter).
    编辑框1->installEventFilter(this);
    auto* side_label = shell::place_label(this, QStringLiteral("标签3"), QStringLiteral("科目方向："), {420, 44, 70, 22});
    单选框1 = shell::place<QRadioButton>(this, QStringLiteral("单选框1"), {490, 44, 40, 22});
    单选框1->setText(QStringLiteral("借"));
    单选框2 = shell::place<QRadioButton>(this, QStringLiteral("单选框2"), {530, 44, 40, 22});
    单选框2->setText(QStringLiteral("贷"));
    单选框1->setChecked(true);
    // The side buttons stay hidden, but 单选框1 still decides the side passed to rebuild_aging_table.
    for (QWidget* w : std::initializer_list<QWidget*>{side_label, 单选框1, 单选框2}) w->hide();

    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("分析"), {420, 40, 70, 28});
    auto* threshold = shell::place_label(this, QStringLiteral("标签4"), QStringLiteral("大于          万元彩色显示"),
                                         {510, 44, 180, 22});
    shell::set_blanks_half_width(threshold);
    编辑框2 = shell::place<QLineEdit>(threshold, QStringLiteral("编辑框2"), {0, 0, 60, 22});
    // The threshold box sits inside the label, placed in a gap of its text, so the caption reads
    // around the number.
    shell::place_in_gap(编辑框2, threshold, 0);
    编辑框2->setText(QStringLiteral("10"));
    // Watched for left-button releases, so a click selects the whole threshold.
    编辑框2->installEventFilter(this);
    按钮4 = shell::place_button(this, QStringLiteral("按钮4"), QStringLiteral("导出Excel"), {790, 40, 100, 28});
    按钮3 = shell::place_button(this, QStringLiteral("按钮3"), QStringLiteral("关闭"), {900, 40, 100, 28});
    shell::place_label(this, QStringLiteral("标签5"), QStringLiteral("双击显示凭证内容"), {686, 44, 100, 22});

    // Fills the window below the control row with a 10-pixel margin: from y 76 down to 76 + 554 =
    // 630, which is 10 above the 640 bottom.
    选择夹1 = shell::place<QTabWidget>(this, QStringLiteral("选择夹1"), {10, 76, kWidth - 20, kHeight - 86});
    auto* page1 = new QWidget;
    auto* layout1 = new QVBoxLayout(page1);
    账龄分析列表框一 = make_list(page1, QStringLiteral("账龄分析列表框一"), kDebtColumns);
    layout1->addWidget(账龄分析列表框一);
    auto* note = shell::place_label(page1, QStringLiteral("标签6"),
                                    QStringLiteral("如果双击某行调出的凭证金额大于分析表中显示金额，是因为已还了部分款项的原因。"
                                                   "账龄分析遵循原则是：有钱到账时优先冲销先欠的款项"),
                                    {});
    note->setWordWrap(true);
    layout1->addWidget(note);
    auto* page2 = new QWidget;
    auto* layout2 = new QVBoxLayout(page2);
    账龄分析列表框二 = make_list(page2, QStringLiteral("账龄分析列表框二"), kSummaryColumns);
    layout2->addWidget(账龄分析列表框二);
    auto* page3 = new QWidget;
    auto* layout3 = new QVBoxLayout(page3);
    对账单列表框 = make_list(page3, QStringLiteral("对账单列表框"), kStatementColumns);
    layout3->addWidget(对账单列表框);
    选择夹1->addTab(page1, QStringLiteral("   分析一   "));
    选择夹1->addTab(page2, QStringLiteral("   分析二   "));
    选择夹1->addTab(page3, QStringLiteral("   对账单   "));

    // 1040 / 2 − 24 = 496 and 640 / 2 − 24 = 296, so the 48 × 48 picture is centred on the window.
    图片框3 = shell::place<QLabel>(this, QStringLiteral("图片框3"), {kWidth / 2 - 24, kHeight / 2 - 24, 48, 48});
    图片框3->setPixmap(busy_picture());
    图片框3->hide();

    connect(按钮1, &QPushButton::clicked, this, [this] { aging_analyse_clicked(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { aging_close_clicked(); });
    connect(按钮4, &QPushButton::clicked, this, [this] { aging_export_clicked(); });
    connect(编辑框2, &QLineEdit::textChanged, this, [this] { aging_threshold_changed(); });
    connect(选择夹1, &QTabWidget::currentChanged, this, [this](int index) { aging_tab_changed(index); });
    // Only the debt list and the statement list open vouchers; summary rows carry no voucher.
    connect(账龄分析列表框一, &QTreeWidget::itemDoubleClicked, this, [this] { aging_list_double_clicked(); });
    connect(对账单列表框, &QTreeWidget::itemDoubleClicked, this, [this] { statement_list_double_clicked(); });
}

void 账龄分析窗口::aging_window_created() {
    // Cleared so the first analysis always rebuilds, even for the account analysed last time.
    g_aging_built = 0;
    {
        const QSignalBlocker quiet(编辑框2);  // restoring is not a change to store
        编辑框1->setText(shell::read_setting(kSection, QStringLiteral("科目")));
        编辑框2->setText(shell::read_setting(kSection, QStringLiteral("彩色金额"), QStringLiteral("10")));
    }
    // Kept trimmed, as aging_analyse_clicked compares it with the trimmed box text.
    g_aging_account = 编辑框1->text().trimmed();
    // Cleared so the first switch to the statement tab always builds a statement.
    g_statement_account.clear();
    if (!编辑框1->text().isEmpty()) set_side_from_account();
    // Both colours are read as Windows colour values; recolour converts them when painting rows.
    g_list_text_colour = int(shell::read_setting_number(QStringLiteral("列表框颜色"), QStringLiteral("文字"), 8388608));
    g_list_row_colour = int(shell::read_setting_number(QStringLiteral("列表框颜色"), QStringLiteral("行背景"), 16777215));
}

bool 账龄分析窗口::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 编辑框1 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        aging_account_pressed();  // the box still takes the click: an account may be typed too
        return false;
    }
    if (watched == 编辑框2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // aging_threshold_released: the whole text, ready to be typed over,
        // once the box has handled the release itself.
        QTimer::singleShot(0, 编辑框2, [box = 编辑框2] { box->setSelection(0, int(box->text().size())); });
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void 账龄分析窗口::closeEvent(QCloseEvent* event) {
    // The pause between the two lists runs window events; the analysis
    // finishes before the window may go.
    if (pausing_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The picker runs modally, so this continues only after it closes. The box then takes
// g_picked_account as it is, that text is saved, and the side is looked up again.
void 账龄分析窗口::aging_account_pressed() {
    shell::open_window(QStringLiteral("会计科目窗口"), this, shell::Modality::modal);
    编辑框1->setText(g_picked_account);
    shell::write_setting(kSection, QStringLiteral("科目"), 编辑框1->text().trimmed());
    set_side_from_account();
}

// The side of the account in 编辑框1; an account without one keeps the side set before.
void 账龄分析窗口::set_side_from_account() {
    const QString side = account_balance_side(shell::current_connection(), 编辑框1->text());
    if (side == QStringLiteral("借")) 单选框1->setChecked(true);
    if (side == QStringLiteral("贷")) 单选框2->setChecked(true);
}

// Every edit is saved at once, but only the debt list is recoloured; the summary keeps the colours
// from its last fill.
void 账龄分析窗口::aging_threshold_changed() {
    shell::write_setting(kSection, QStringLiteral("彩色金额"), 编辑框2->text().trimmed());
    recolour(账龄分析列表框一, 5);
}

// Clears every row colour first, so rows that no longer reach the threshold lose their colour.
void 账龄分析窗口::recolour(QTreeWidget* list, int amount_column) {
    shell::listview_clear_row_colors(list);
    const QColor text = shell::color_from_windows_value(quint32(g_list_text_colour));
    const QColor back = shell::color_from_windows_value(quint32(g_list_row_colour));
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (reaches_threshold(list->topLevelItem(r)->text(amount_column), 编辑框2->text()))
            shell::listview_set_row_color(list, r, text, back);
}

// Returns true when the caller must stop. An empty file means a table write failed and the last
// SQL failure words are shown; otherwise the unreadable file is named. The busy picture is hidden
// either way.
bool 账龄分析窗口::stop_on_failed_file(bool ok, const QString& file) {
    if (ok) return false;
    图片框3->hide();
    shell::store_and_inform(this, file.isEmpty()
                                      ? platform::db::with_last_failure_words(QStringLiteral("账龄分析表写入失败，分析未完成。"))
                                      : QStringLiteral("无法读取账套文件：\r\n%1\r\n分析未完成。").arg(file));
    return true;
}

void 账龄分析窗口::aging_analyse_clicked() {
    if (编辑框1->text().isEmpty()) return;
    if (platform::text::has_control_characters(编辑框1->text())) {
        shell::store_and_inform(this, platform::text::kControlCharactersRefusal);
        return;
    }
    // The first tab is shown even when nothing needs rebuilding.
    选择夹1->setCurrentIndex(0);
    // The same account, already built, is not analysed again; clicking again only brings back the
    // first tab.
    if (g_aging_built == 1 && g_aging_account == 编辑框1->text().trimmed()) return;

    Connection& c = shell::current_connection();
    图片框3->show();
    // repaint draws the picture now, because the rebuild below keeps the event loop busy.
    图片框3->repaint();
    // Cleared so a failure message carries only this run's words.
    platform::db::clear_sql_failure_words();
    const AgingOutcome outcome =
        rebuild_aging_table(c, year_chain_of_login(), 编辑框1->text(),
                            单选框1->isChecked() ? Side::debit : Side::credit, platform::text::today());
    if (stop_on_failed_file(outcome.ok, outcome.failed_file)) return;
    // Marked as built only after success, so a failed run is retried on the next click.
    g_aging_built = 1;
    g_aging_account = 编辑框1->text().trimmed();
    fill_debt_list();

    // Window events run here; nothing may start another analysis or go.
    QPointer<账龄分析窗口> alive(this);
    pausing_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{按钮1, 选择夹1, 按钮3}) w->setEnabled(false);
    platform::ui::pause_ms(300);
    if (!alive) return;
    pausing_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{按钮1, 选择夹1, 按钮3}) w->setEnabled(true);

    platform::db::clear_sql_failure_words();
    // An empty file name selects the table-write message in stop_on_failed_file.
    if (stop_on_failed_file(build_aging_summary(c), {})) return;
    fill_summary_list();
    // The busy picture stays up until both lists are filled.
    图片框3->hide();
}

void 账龄分析窗口::fill_debt_list() {
    账龄分析列表框一->clear();
    shell::listview_clear_row_colors(账龄分析列表框一);
    // Each open debt gives one row; the open amount goes in column 5, as recolour expects.
    for (const AgingRow& r : read_open_debts(shell::current_connection()))
        add_row(账龄分析列表框一, {platform::text::ole_to_date_text(r.move.date), voucher_number_text(r.move.number),
                                   r.move.summary, customer_of(r.move.account), age_text(r.move.summary, r.days),
                                   amount_text(r.open, g_amount_decimals)});
    recolour(账龄分析列表框一, 5);
}

void 账龄分析窗口::fill_summary_list() {
    账龄分析列表框二->clear();
    shell::listview_clear_row_colors(账龄分析列表框二);
    for (const AgingSummaryRow& r : read_aging_summary(shell::current_connection())) {
        QStringList texts{customer_of(r.account), amount_text(r.total, g_amount_decimals)};
        for (double b : r.buckets) texts.append(amount_text(b, g_amount_decimals));
        add_row(账龄分析列表框二, texts);
    }
    recolour(账龄分析列表框二, 1);
}

// Only the statement tab (index 2) builds anything. The customer comes from column 3 of the row
// selected in the first list, combined with the analysed account.
void 账龄分析窗口::aging_tab_changed(int index) {
    if (index != 2) return;
    QTreeWidgetItem* row = selected_row(账龄分析列表框一);
    if (!row) return;
    const QString account = statement_account(编辑框1->text(), row->text(3));
    // The statement already shown is for this account, so the rebuild is skipped.
    if (account == g_statement_account) return;
    // Without a stored setting, statements start from the last settled point.
    const bool from_last_settled =
        shell::read_setting_bool(kSection, QStringLiteral("对账单不显示结平以前的记录"), true);
    StatementOutcome outcome;
    {
        // The wait cursor lasts only while the statement is built, not while a failure message is
        // shown.
        const platform::ui::WaitCursor wait;
        platform::db::clear_sql_failure_words();
        outcome = build_account_statement(shell::current_connection(), year_chain_of_login(), account,
                                          from_last_settled);
    }
    // On failure the old rows and g_statement_account stay, so the next switch tries again.
    if (stop_on_failed_file(outcome.ok, outcome.failed_file)) return;
    对账单列表框->clear();
    for (const LedgerMove& m : outcome.rows)
        add_row(对账单列表框, {platform::text::ole_to_date_text(m.date), voucher_number_text(m.number), m.summary,
                               customer_of(m.account), amount_text(m.debit, g_amount_decimals),
                               amount_text(m.credit, g_amount_decimals), m.direction,
                               amount_text(m.balance, g_amount_decimals)});
    // Recorded only after the list is filled, so it always names the statement shown.
    g_statement_account = account;
}

void 账龄分析窗口::aging_list_double_clicked() { open_row_voucher(账龄分析列表框一); }
void 账龄分析窗口::statement_list_double_clicked() { open_row_voucher(对账单列表框); }

void 账龄分析窗口::open_row_voucher(QTreeWidget* list) {
    // Every voucher asked for while this window lives comes from its own year.
    g_open_voucher_other_year = 1;
    QTreeWidgetItem* row = selected_row(list);
    // Rows with an empty voucher number in column 1 open nothing.
    if (!row || row->text(1).isEmpty()) return;
    platform::text::OleDate date = 0;
    platform::text::date_text_to_ole(row->text(0), date);
    g_open_voucher_date = date;
    g_open_voucher_number = row->text(1);
    g_open_voucher_request = 1;
    g_voucher_new_entry_mode = 0;
    g_voucher_window_hidden = 0;
    // Opened modelessly over this window's parent, not over this window.
    shell::open_window(QStringLiteral("凭证窗口"), parentWidget(), shell::Modality::modeless);
}

// Exports the current tab's list: headings in workbook row 0, list rows from row 1, with empty
// cells left unwritten.
void 账龄分析窗口::aging_export_clicked() {
    const platform::ui::WaitCursor wait;
    // Any index other than 0 or 1 means the statement list.
    QTreeWidget* list = 选择夹1->currentIndex() == 0   ? 账龄分析列表框一
                        : 选择夹1->currentIndex() == 1 ? 账龄分析列表框二
                                                        : 对账单列表框;
    platform::workbook::Workbook book;
    const int columns = list->columnCount();
    for (int c = 0; c < columns; ++c) book.set_text(platform::workbook::CellRef{0, c}, list->headerItem()->text(c).toStdString());
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = list->topLevelItem(r)->text(c);
            if (!text.isEmpty()) book.set_text(platform::workbook::CellRef{r + 1, c}, text.toStdString());
        }
    shell::show_workbook_or_tell(this, book, "账龄分析表");
}

void 账龄分析窗口::aging_close_clicked() { close(); }

// The window deletes itself when closed (WA_DeleteOnClose), so no one keeps the pointer.
void open_aging_window(QWidget* owner) {
    auto* window = new 账龄分析窗口(owner);
    window->show();
}

}  // namespace books
