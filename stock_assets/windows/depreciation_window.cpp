/*
 * Shows every fixed-asset card in a modeless list and runs the month's depreciation from it.
 * depreciation_window_created reads the list colours from settings, shows the pause, resume and
 * delete buttons to role 1 only, checks whether depreciation is due for the open month, and fills
 * the list. Each change of a card checks, in order, the role, the selected row and whether the
 * year has been carried forward; it then calls the asset_cards function and refills the list,
 * whether or not the change succeeded. A double click copies the card into the g_card_* values and
 * opens 卡片 modally. open_depreciation_window brings a visible instance forward instead of opening
 * a second one.
 */
#include "stock_assets/windows/depreciation_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/dates.h"
#include "platform/ui/ui.h"
#include "platform/workbook/workbook.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/messages.h"
#include "shell/windows/workbook_export.h"
#include "stock_assets/asset_cards.h"
#include "stock_assets/windows/asset_card_window.h"

namespace stock_assets {

namespace {

// One width for each of the twelve columns that the constructor sizes, in column order.
constexpr int kColumnWidths[] = {80, 100, 80, 65, 90, 75, 65, 75, 85, 85, 85, 80};

void open_period(int& year, int& month) {
    int day = 0;
    platform::text::ymd_from_ole(g_current_period, year, month, day);
}

// A status picture of our own: a coloured badge with its words.
QLabel* badge(QWidget* parent, const QString& name, const QString& text, const QColor& colour, const QRect& where) {
    QLabel* l = shell::place_label(parent, name, text, where);
    l->setAlignment(Qt::AlignCenter);
    // The colour's #rrggbb name goes into the style sheet as the badge's background.
    l->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px; font-weight: bold; }")
                         .arg(colour.name()));
    return l;
}

// The window may have been opened before the year end: a year carried
// forward by now takes no depreciation and no change of a card.
bool refused_in_closed_year(QWidget* owner) {
    // The check is made against the connection at the moment of each click, not against the flag
    // read when the window opened.
    return shell::refuse_in_carried_forward_year(owner, shell::current_connection());
}

}  // namespace

计提固定资产折旧::计提固定资产折旧(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("计提固定资产折旧"), QSize(1000, 520));
    setModal(false);
    标题标签 = shell::place_label(this, QStringLiteral("标题标签"), QStringLiteral("   固定资产折旧计算表   "),
                                  QRect(330, 8, 340, 32));
    QFont title = 标题标签->font();
    title.setPointSize(16);
    title.setBold(true);
    标题标签->setFont(title);
    标题标签->setAlignment(Qt::AlignCenter);
    // Both badges share one rectangle, and show_due keeps exactly one of them visible.
    图片框wtzj = badge(this, QStringLiteral("图片框wtzj"), QStringLiteral("本月有折旧未计提"), QColor(200, 80, 40),
                       QRect(10, 10, 140, 28));
    图片框ytzj = badge(this, QStringLiteral("图片框ytzj"), QStringLiteral("本月折旧已计提"), QColor(60, 140, 80),
                       QRect(10, 10, 140, 28));

    折旧列表框 = shell::place<QTreeWidget>(this, QStringLiteral("折旧列表框"), QRect(10, 48, 980, 410));
    shell::configure_list_view(折旧列表框);
    折旧列表框->setHeaderLabels(card_list_headings());
    for (int c = 0; c < 12; ++c) 折旧列表框->header()->resizeSection(c, kColumnWidths[c]);
    // Columns 4 to 9 are right-aligned, in the header here and in each row by
    // depreciation_list_fill.
    for (int c = 4; c <= 9; ++c) 折旧列表框->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);

    标签2 = shell::place_label(this, QStringLiteral("标签2"), QStringLiteral("双击显示卡片"), QRect(10, 472, 100, 24));
    计提 = shell::place_button(this, QStringLiteral("计提"), QStringLiteral("计提"), QRect(300, 468, 90, 30));
    按钮2 = shell::place_button(this, QStringLiteral("按钮2"), QStringLiteral("暂停折旧"), QRect(400, 468, 90, 30));
    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("恢复折旧"), QRect(500, 468, 90, 30));
    按钮3 = shell::place_button(this, QStringLiteral("按钮3"), QStringLiteral("删除"), QRect(600, 468, 90, 30));
    导出按钮 = shell::place_button(this, QStringLiteral("导出按钮"), QStringLiteral("导出Excel"), QRect(700, 468, 90, 30));
    按钮4 = shell::place_button(this, QStringLiteral("按钮4"), QStringLiteral("关闭"), QRect(800, 468, 90, 30));

    connect(计提, &QPushButton::clicked, this, [this] { depreciation_run_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { depreciation_pause_clicked(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { depreciation_resume_clicked(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { depreciation_delete_clicked(); });
    connect(导出按钮, &QPushButton::clicked, this, [this] { depreciation_export_clicked(); });
    connect(按钮4, &QPushButton::clicked, this, [this] { depreciation_close_clicked(); });
    connect(折旧列表框, &QTreeWidget::itemDoubleClicked, this, [this] { depreciation_list_double_clicked(); });

    depreciation_window_created();
}

// The 计提 button is enabled only while depreciation is due.
void 计提固定资产折旧::show_due(bool due) {
    图片框wtzj->setVisible(due);
    图片框ytzj->setVisible(!due);
    计提->setEnabled(due);
}

void 计提固定资产折旧::depreciation_window_created() {
    // Both colours are stored in globals as Windows colour values. depreciation_list_fill converts
    // them back for each paused row.
    g_list_text_colour = static_cast<int>(shell::windows_color_value(shell::read_setting_color(
        QStringLiteral("列表框颜色"), QStringLiteral("文字"), shell::color_from_windows_value(8388608))));
    g_list_row_colour = static_cast<int>(shell::windows_color_value(shell::read_setting_color(
        QStringLiteral("列表框颜色"), QStringLiteral("行背景"), shell::color_from_windows_value(16777215))));

    // Pause, resume, delete and the double-click hint are shown to role 1 only. The handlers check
    // the role again.
    const bool supervisor = g_user_role == 1;
    按钮1->setVisible(supervisor);
    按钮2->setVisible(supervisor);
    按钮3->setVisible(supervisor);
    标签2->setVisible(supervisor);
    {
        // The wait cursor covers the due check and the list fill, and ends with this block.
        platform::ui::WaitCursor wait;
        int year = 0, month = 0;
        open_period(year, month);
        show_due(depreciation_due(shell::current_connection(), year, month));
        depreciation_list_fill();
    }
    // In a carried-forward year pause, resume and 计提 are hidden. Delete stays visible to role 1,
    // and its handler refuses in a closed year.
    if (g_year_carried_forward == 1) {
        按钮1->setVisible(false);
        按钮2->setVisible(false);
        计提->setVisible(false);
    }
}

void 计提固定资产折旧::depreciation_list_fill() {
    // The row colours are cleared together with the rows, so colours from the previous fill are
    // not left on the new rows.
    折旧列表框->clear();
    shell::listview_clear_row_colors(折旧列表框);
    const std::vector<AssetCard> cards = read_cards(shell::current_connection());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(cards.size()));
    for (const AssetCard& card : cards) {
        auto* item = new QTreeWidgetItem(card_row_texts(card, g_amount_decimals));
        for (int c = 4; c <= 9; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    折旧列表框->addTopLevelItems(items);
    const QColor text = shell::color_from_windows_value(static_cast<quint32>(g_list_text_colour));
    const QColor row = shell::color_from_windows_value(static_cast<quint32>(g_list_row_colour));
    // Row i is card i, because the items were added in card order. Finished cards get a fixed
    // background with black text, and paused cards get the colours from settings.
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        if (card_finished(cards[i]))
            shell::listview_set_row_color(折旧列表框, i, Qt::black, shell::color_from_windows_value(8421504));
        else if (cards[i].attr1 == kPaused)
            shell::listview_set_row_color(折旧列表框, i, text, row);
    }
}

void 计提固定资产折旧::depreciation_run_clicked() {
    if (refused_in_closed_year(this)) {
        // When the year turns out to be carried forward, the same buttons are hidden that opening
        // the window would hide.
        for (QPushButton* b : {按钮1, 按钮2, 计提}) b->setVisible(false);
        return;
    }
    int year = 0, month = 0;
    open_period(year, month);
    // The run happens under the wait cursor, with the failure text cleared first so the message
    // names only this run's cause.
    RunResult r;
    {
        platform::ui::WaitCursor wait;
        platform::db::clear_sql_failure_words();
        r = run_depreciation(shell::current_connection(), year, month, g_operator_name);
    }
    if (r.outcome == RunOutcome::nothing_due) {
        platform::ui::show_plain(this, QStringLiteral("本月无固定资产折旧可提或已计提！"));
        return;
    }
    if (r.outcome == RunOutcome::month_closed || r.outcome == RunOutcome::year_closed) {
        platform::text::OleDate first = 0;
        // The month-closed message is given the first day of the open month.
        platform::text::ole_from_ymd(year, month, 1, first);
        shell::store_and_inform(this, r.outcome == RunOutcome::year_closed ? shell::kYearCarriedForwardMessage
                                                                           : shell::month_closed_message(first));
        return;
    }
    // A failed run is rolled back; either way the window shows the register
    // as it now stands.
    if (r.outcome == RunOutcome::failed)
        platform::ui::show_plain(this, platform::db::with_last_failure_words(kDepreciationFailedMessage));
    // Every outcome that gets this far reloads the due state and the list. After a successful run
    // the badge is then forced to show nothing due.
    depreciation_window_created();
    if (r.outcome == RunOutcome::done) show_due(false);
}

void 计提固定资产折旧::tell_if_refused(bool changed, const QString& message) {
    if (!changed) platform::ui::show_plain(this, platform::db::with_last_failure_words(message));
}

bool 计提固定资产折旧::selected_code(double& code) {
    QTreeWidgetItem* item = 折旧列表框->currentItem();
    if (!item || !item->isSelected()) {
        shell::store_and_inform(this, QStringLiteral("请选择固定资产项目！"));
        return false;
    }
    code = item->text(0).toDouble();
    return true;
}

void 计提固定资产折旧::depreciation_pause_clicked() {
    double code = 0;
    // The role is checked before the selection, and the selection before the year, so without a
    // selection the closed-year message is never shown.
    if (g_user_role != 1 || !selected_code(code) || refused_in_closed_year(this)) return;
    platform::db::clear_sql_failure_words();
    // A refused change shows the message with its cause; the list is refilled either way.
    tell_if_refused(pause_card(shell::current_connection(), code), kCardChangeFailedMessage);
    depreciation_list_fill();
}

void 计提固定资产折旧::depreciation_resume_clicked() {
    double code = 0;
    if (g_user_role != 1 || !selected_code(code) || refused_in_closed_year(this)) return;
    int year = 0, month = 0;
    open_period(year, month);
    platform::db::clear_sql_failure_words();
    // Resume needs the open month, which is passed on to resume_card.
    tell_if_refused(resume_card(shell::current_connection(), code, year, month), kCardChangeFailedMessage);
    depreciation_list_fill();
}

void 计提固定资产折旧::depreciation_delete_clicked() {
    double code = 0;
    if (g_user_role != 1 || !selected_code(code) || refused_in_closed_year(this)) return;
    // Nothing is cleared or deleted unless the user confirms.
    if (!platform::ui::confirm_ok_cancel(this, QStringLiteral("真的要删除吗？"))) return;
    platform::db::clear_sql_failure_words();
    tell_if_refused(delete_card(shell::current_connection(), code), kCardDeleteFailedMessage);
    depreciation_list_fill();
}

void 计提固定资产折旧::depreciation_list_double_clicked() {
    if (g_user_role != 1) return;
    QTreeWidgetItem* item = 折旧列表框->currentItem();
    // The code text is stored in g_card_code_text, where the card window finds it as the card's
    // own code when saving.
    g_card_code_text = item ? item->text(0) : QString();
    if (g_card_code_text.isEmpty()) return;
    AssetCard card;
    // When the card cannot be read, the card window is not opened and nothing else is changed.
    if (!read_card(shell::current_connection(), g_card_code_text.toDouble(), card)) return;
    g_card_code = card.code;
    g_card_category = card.category;
    g_card_asset_name = card.name;
    g_card_department = card.department;
    g_card_in_service_date = card.in_service;
    g_card_original_value = card.value;
    g_card_residual_rate = card.rate;
    g_card_accumulated_depreciation = card.accumulated;
    g_card_remaining_months = card.months;
    g_card_depreciation_attr1 = card.attr1;
    g_card_depreciation_attr2 = card.attr2;
    g_card_depreciation_account = card.account;
    // Edit mode 1 makes the card window fill its boxes from the g_card_* values just set.
    g_card_edit_mode = 1;
    // The card window is modal, so the refill below shows whatever the card window saved.
    open_asset_card_window(this);
    depreciation_list_fill();
}

void 计提固定资产折旧::depreciation_export_clicked() {
    const platform::ui::WaitCursor wait;
    platform::workbook::Workbook book;
    const int columns = 折旧列表框->columnCount();
    // Headings go to row 0 of the workbook and list row r goes to row r + 1. Empty cells are
    // skipped and every value is written as text.
    for (int c = 0; c < columns; ++c)
        book.set_text(platform::workbook::CellRef{0, c}, 折旧列表框->headerItem()->text(c).toStdString());
    for (int r = 0; r < 折旧列表框->topLevelItemCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = 折旧列表框->topLevelItem(r)->text(c);
            if (!text.isEmpty()) book.set_text(platform::workbook::CellRef{r + 1, c}, text.toStdString());
        }
    shell::show_workbook_or_tell(this, book, "固定资产折旧");
}

void 计提固定资产折旧::depreciation_close_clicked() { close(); }

void open_depreciation_window(QWidget* owner) {
    // Only a visible window with this object name is reused. A hidden one is passed over and a new
    // window is opened.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("计提固定资产折旧") && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    auto* window = new 计提固定资产折旧(owner);
    // The window is deleted when it closes, so each call that finds no visible window builds a
    // fresh one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

}  // namespace stock_assets
