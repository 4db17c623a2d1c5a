/*
 * Enters or changes one fixed-asset card in a modal dialog. The constructor lays out the boxes,
 * then asset_card_window_created fills them: from the g_card_* values when g_card_edit_mode is 1,
 * or with today's date and the first choice of each combo box when it is 0. 新添 switches to mode 0
 * and proposes a code for the open month, and 保存 hands every box, as typed, to save_card. The
 * expense account box is read-only and is filled only from the account chart picker, which a left
 * click opens through eventFilter. The open accounting month always comes from g_current_period.
 */
#include "stock_assets/windows/asset_card_window.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "accounts/opening_balances.h"
#include "accounts/windows/chart_window.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/controls.h"
#include "shell/windows/date_box.h"
#include "shell/windows/messages.h"
#include "stock_assets/asset_cards.h"

namespace stock_assets {

using namespace platform::text;

namespace {

// Splits the stored date into year, month and day and builds a QDate from them, without checking
// that the parts are valid.
QDate qdate_of(OleDate d) {
    int y = 0, m = 0, day = 0;
    ymd_from_ole(d, y, m, day);
    return QDate(y, m, day);
}

// out starts at 0 and keeps whatever ole_from_ymd leaves in it.
OleDate ole_of(const QDate& d) {
    OleDate out = 0;
    ole_from_ymd(d.year(), d.month(), d.day(), out);
    return out;
}

// Only the year and month of the open period are wanted; the day is read and then dropped.
void open_period(int& year, int& month) {
    int day = 0;
    ymd_from_ole(g_current_period, year, month, day);
}

}  // namespace

卡片::卡片(QWidget* owner) : QDialog(owner) {
    shell::name_window(this, QStringLiteral("卡片"), QSize(560, 400));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    标题标签 = shell::place_label(this, QStringLiteral("标题标签"), QStringLiteral("  固 定 资 产 卡 片  "),
                                  QRect(150, 10, 260, 30));
    QFont title = 标题标签->font();
    title.setPointSize(16);
    title.setBold(true);
    标题标签->setFont(title);
    标题标签->setAlignment(Qt::AlignCenter);

    // A caption right-aligned in `caption` pixels before its box.
    auto box = [&](const QString& name, const QString& label, int x, int y, int w, const QString& unit = {},
                   int caption = 110) {
        // The caption sits at x, the box starts 4 pixels after the caption, and the unit starts 4
        // pixels after the box. For 资产原值 (x 10, caption 110, width 130) the box starts at 124 and
        // ends at 254, and 元 starts at 258.
        shell::place_label(this, label, QRect(x, y, caption, 22))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = shell::place<QLineEdit>(this, name, QRect(x + caption + 4, y, w, 22));
        if (!unit.isEmpty()) shell::place_label(this, unit, QRect(x + caption + 8 + w, y, 20, 22));
        return edit;
    };
    编辑框8 = box(QStringLiteral("编辑框8"), QStringLiteral("NO."), 280, 50, 140);
    shell::place_label(this, QStringLiteral("资产类别："), QRect(10, 85, 110, 22))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    组合框1 = shell::place<QComboBox>(this, QStringLiteral("组合框1"), QRect(124, 85, 150, 22));
    组合框1->setEditable(true);
    for (const AssetCategory& c : asset_categories()) 组合框1->addItem(c.name);
    编辑框2 = box(QStringLiteral("编辑框2"), QStringLiteral("资产名称："), 280, 85, 140);
    编辑框5 = box(QStringLiteral("编辑框5"), QStringLiteral("使用部门："), 10, 120, 150);
    shell::place_label(this, QStringLiteral("投入使用日期："), QRect(280, 120, 110, 22))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    日期框1 = shell::place<shell::DateBox>(this, QStringLiteral("日期框1"), QRect(394, 120, 140, 22));
    日期框1->setCalendarPopup(true);
    日期框1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    编辑框4 = box(QStringLiteral("编辑框4"), QStringLiteral("资产原值："), 10, 155, 130, QStringLiteral("元"));
    // These are the defaults a card starts with before 新添 is pressed; 新添 sets the original value
    // back to 0.
    编辑框4->setText(QStringLiteral("1"));
    编辑框1 = box(QStringLiteral("编辑框1"), QStringLiteral("净残值："), 280, 155, 120, QStringLiteral("%"));
    编辑框1->setText(QStringLiteral("5"));
    编辑框7 = box(QStringLiteral("编辑框7"), QStringLiteral("已累计折旧："), 10, 190, 130, QStringLiteral("元"));
    编辑框7->setText(QStringLiteral("0"));
    编辑框3 = box(QStringLiteral("编辑框3"), QStringLiteral("剩余使用月数："), 280, 190, 120, QStringLiteral("月"));
    shell::place_label(this, QStringLiteral("计提属性："), QRect(10, 225, 110, 22))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    组合框2 = shell::place<QComboBox>(this, QStringLiteral("组合框2"), QRect(124, 225, 130, 22));
    组合框2->addItems({kDepreciating, kPaused});
    组合框3 = shell::place<QComboBox>(this, QStringLiteral("组合框3"), QRect(394, 225, 140, 22));
    组合框3->addItems({kStartNextMonth, kStartThisMonth});
    // The longest caption takes 40 pixels of its box; the box ends where the others do.
    编辑框6 = box(QStringLiteral("编辑框6"), QStringLiteral("折旧对应的费用支出科目："), 10, 265, 350, {}, 150);
    编辑框6->setReadOnly(true);  // filled only through the account picker
    shell::place_label(this, QStringLiteral("如：制造费用、管理费用-折旧、营业费用、其他业务成本、研发支出..."),
                       QRect(164, 290, 390, 22));
    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("新添"), QRect(140, 340, 80, 28));
    按钮2 = shell::place_button(this, QStringLiteral("按钮2"), QStringLiteral("保存"), QRect(240, 340, 80, 28));
    按钮4 = shell::place_button(this, QStringLiteral("按钮4"), QStringLiteral("关闭"), QRect(340, 340, 80, 28));

    // 编辑框6 opens the picker on a left press; 编辑框3 and 编辑框1 select all their text once the mouse
    // button is released.
    编辑框6->installEventFilter(this);
    编辑框3->installEventFilter(this);
    编辑框1->installEventFilter(this);
    connect(按钮1, &QPushButton::clicked, this, [this] { asset_card_new_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { asset_card_save_clicked(); });
    connect(按钮4, &QPushButton::clicked, this, [this] { asset_card_close_clicked(); });
    connect(组合框1, &QComboBox::textActivated, this, [this](const QString& t) { asset_card_category_selected(t); });

    // Category, name and save stay locked until an existing card is loaded in edit mode or 新添 is
    // pressed.
    组合框1->setEnabled(false);
    编辑框2->setEnabled(false);
    按钮2->setEnabled(false);
    // Runs after every box exists, because it writes the g_card_* values into them.
    asset_card_window_created();
}

// In mode 0 it returns early, so save, category and name stay locked until 新添 is pressed.
void 卡片::asset_card_window_created() {
    if (g_card_edit_mode == 0) {
        日期框1->setDate(qdate_of(today()));
        组合框3->setCurrentIndex(0);
        组合框2->setCurrentIndex(0);
        return;
    }
    编辑框8->setText(number_to_text(g_card_code));
    组合框1->setCurrentText(g_card_category);
    编辑框2->setText(g_card_asset_name);
    编辑框5->setText(g_card_department);
    日期框1->setDate(qdate_of(g_card_in_service_date));
    编辑框4->setText(number_to_text(g_card_original_value));
    编辑框1->setText(number_to_text(g_card_residual_rate));
    编辑框7->setText(number_to_text(round_to(g_card_accumulated_depreciation, 2)));
    编辑框3->setText(number_to_text(g_card_remaining_months));
    组合框2->setCurrentText(g_card_depreciation_attr1);
    编辑框6->setText(g_card_depreciation_account);
    按钮2->setEnabled(true);
    int year = 0, month = 0;
    open_period(year, month);
    // g_card_depreciation_attr2 holds a period code. Only a card that starts depreciating in the
    // open month or the month after can be saved; a card with any other code opens with save
    // disabled.
    if (g_card_depreciation_attr2 == period_code(year, month))
        组合框3->setCurrentText(kStartThisMonth);
    else if (g_card_depreciation_attr2 == next_period_code(year, month))
        组合框3->setCurrentText(kStartNextMonth);
    else
        按钮2->setEnabled(false);
    // A card with no remaining months left can be viewed but not saved.
    if (amounts_equal(g_card_remaining_months, 0)) 按钮2->setEnabled(false);
    组合框1->setEnabled(true);
    编辑框2->setEnabled(true);
}

void 卡片::asset_card_new_clicked() {
    // Mode 0 makes the save below pass an empty own code, so the card is stored as a new one.
    g_card_edit_mode = 0;
    编辑框2->clear();
    编辑框5->clear();
    编辑框6->clear();
    编辑框3->setText(QStringLiteral("0"));
    编辑框4->setText(QStringLiteral("0"));
    编辑框7->setText(QStringLiteral("0"));
    int year = 0, month = 0;
    open_period(year, month);
    编辑框8->setText(propose_card_code(shell::current_connection(), year, month));
    按钮2->setEnabled(true);
    组合框1->setEnabled(true);
    编辑框2->setEnabled(true);
    // 新添 stays disabled until a save succeeds, so only one new card is entered at a time.
    按钮1->setEnabled(false);
    编辑框2->setFocus();
}

void 卡片::asset_card_category_selected(const QString& category) {
    // When default_months gives 0 for a category, the months already typed are kept.
    if (const int months = default_months(category)) 编辑框3->setText(QString::number(months));
}

void 卡片::asset_card_expense_account_pressed() {
    accounts::open_chart_window(this);
    // Only a choice made in the picker counts; closing it changes nothing.
    if (g_account_picked != 1) return;
    // Only a leaf account is taken. For any other account the box keeps its old text and a message
    // is shown.
    if (accounts::opening_account_is_leaf(shell::current_connection(), g_picked_account))
        编辑框6->setText(g_picked_account);
    else
        shell::store_and_inform(this, QStringLiteral("只能选择末级科目！"));
}

// These are called through a zero-delay timer from eventFilter, so the selection is made after the
// line edit has finished handling the release.
void 卡片::asset_card_months_box_released() { 编辑框3->selectAll(); }
void 卡片::asset_card_rate_box_released() { 编辑框1->selectAll(); }

void 卡片::asset_card_save_clicked() {
    // Every text is passed exactly as typed; checking and converting the values is left to
    // save_card.
    CardEntry e;
    e.code = 编辑框8->text();
    e.category = 组合框1->currentText();
    e.name = 编辑框2->text();
    e.department = 编辑框5->text();
    e.in_service = ole_of(日期框1->date());
    e.value = 编辑框4->text();
    e.rate = 编辑框1->text();
    e.accumulated = 编辑框7->text();
    e.months = 编辑框3->text();
    e.attr1 = 组合框2->currentText();
    e.start = 组合框3->currentText();
    e.account = 编辑框6->text();
    int year = 0, month = 0;
    open_period(year, month);
    // In edit mode the card's stored code goes along, so save_card can tell the card's own code
    // apart from a code that another card already uses.
    const QString own = g_card_edit_mode == 1 ? g_card_code_text : QString();
    // The failure text is cleared first, so a failure message names only the cause from this save.
    platform::db::clear_sql_failure_words();
    const CardSaveResult r = save_card(shell::current_connection(), e, own, year, month, today());
    if (r.outcome == CardSave::refused) {
        platform::ui::show_plain(this, r.message);
        return;
    }
    if (r.outcome == CardSave::failed) {
        platform::ui::show_plain(this, platform::db::with_last_failure_words(kCardSaveFailedMessage));
        return;
    }
    // After an edit is saved, g_card_code_text follows the code that was stored, trimmed the same
    // way as the entry.
    if (g_card_edit_mode == 1) g_card_code_text = e.code.trimmed();
    platform::ui::show_plain(this, QStringLiteral("保存成功！"));
    // A successful save locks the form again and enables 新添.
    按钮2->setEnabled(false);
    组合框1->setEnabled(false);
    编辑框2->setEnabled(false);
    按钮1->setEnabled(true);
}

void 卡片::asset_card_close_clicked() { reject(); }

bool 卡片::eventFilter(QObject* watched, QEvent* event) {
    // The press is consumed, so the read-only box never handles it itself. The picker opens
    // instead.
    if (watched == 编辑框6 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        asset_card_expense_account_pressed();
        return true;
    }
    // The whole text is selected once the box has taken the click.
    if (event->type() == QEvent::MouseButtonRelease && (watched == 编辑框3 || watched == 编辑框1)) {
        const bool months = watched == 编辑框3;
        // The release is not consumed. The zero-delay timer queues the select-all after the box
        // has handled the release, which would otherwise move the cursor and clear the selection.
        QTimer::singleShot(0, this, [this, months] {
            months ? asset_card_months_box_released() : asset_card_rate_box_released();
        });
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack until exec_dialog returns.
void open_asset_card_window(QWidget* owner) {
    卡片 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace stock_assets
