/*
 * Provides the filter dialog of the account balance table. ColourPicker is a button that shows and
 * edits a Windows colour value. 科目余额表查询 lays out the account box, eleven check boxes and a picker,
 * and restores them from the 科目余额表 settings section. 确定 validates the input, writes the choices to
 * settings and to the g_balance_query_* globals, and accepts. 取消 rejects and returns the owner
 * (the statements window) to its first statement, reloading its data sources from that statement's
 * file. open_balance_query_window runs the dialog modally as a stack object.
 */
#include "books/windows/balance_filter_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>

#include "books/balance_filter.h"
#include "platform/grid/data_source.h"
#include "platform/text/names.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/messages.h"
#include "shell/windows/window_openers.h"

namespace books {

namespace {

const QString kSection = QStringLiteral("科目余额表");
const QString kFirstStatement = QStringLiteral("1.资产负债表");

// Index i gives 选择框(i+1); the same text serves as the object name and the settings key of that
// box.
QString box_name(int i) { return QStringLiteral("选择框%1").arg(i + 1); }

// The display boxes (选择框1, 3, 4, 5) and the class boxes (资产类 … 损益类:
// 选择框9, 8, 7, 6, 10), as indexes into 选择框.
constexpr std::array<int, 4> kDisplayBoxes = {0, 2, 3, 4};
// Listed in account_class_names() order, which is also the order of the ticked array passed to the
// filter.
constexpr std::array<int, kAccountClasses> kClassBoxes = {8, 7, 6, 5, 9};

}  // namespace

// Only a colour actually chosen in the dialog replaces the current one; the dialog starts from the
// current colour.
ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto c = platform::ui::choose_colour(this, shell::color_from_windows_value(colour_)))
            set_colour(shell::windows_color_value(*c));
    });
}

// The button background shows the value converted to a Qt colour.
void ColourPicker::set_colour(quint32 value) {
    colour_ = value;
    setStyleSheet(QStringLiteral("background-color: %1").arg(shell::color_from_windows_value(value).name()));
}

// The owner is kept as the statements window, whose children are later found by name.
科目余额表查询::科目余额表查询(QWidget* owner) : QDialog(owner), statements_window_(owner) {
    build();
    balance_query_window_created();
}

void 科目余额表查询::build() {
    shell::name_window(this, QStringLiteral("科目余额表查询"), {520, 300});
    setWindowTitle(QStringLiteral("科目余额表查询  -条件过滤"));
    shell::place_label(this, QStringLiteral("科目名称"), QStringLiteral("科目名称："), {16, 18, 70, 22});
    编辑框1 = shell::place<QLineEdit>(this, QStringLiteral("编辑框1"), {90, 16, 300, 24});
    编辑框1->setText(kAllAccounts);
    编辑框1->installEventFilter(this);
    选择框[1] = shell::place<QCheckBox>(this, box_name(1), {400, 16, 110, 24});
    选择框[1]->setText(QStringLiteral("含明细科目"));

    auto* shown = shell::place<QGroupBox>(this, QStringLiteral("分组框1"), {16, 52, 488, 56});
    shown->setTitle(QStringLiteral("显示项目"));
    const std::array<const char*, 4> shown_captions = {"年初数", "本月期初余额", "本月发生额", "本年累计发生额"};
    for (int i = 0; i < 4; ++i) {
        // Boxes sit 118 pixels apart in the 显示项目 group, at the indexes kDisplayBoxes gives.
        const int box = kDisplayBoxes[size_t(i)];
        选择框[size_t(box)] = shell::place<QCheckBox>(shown, box_name(box), {10 + i * 118, 22, 116, 24});
        选择框[size_t(box)]->setText(QString::fromUtf8(shown_captions[size_t(i)]));
    }
    auto* classes = shell::place<QGroupBox>(this, QStringLiteral("分组框2"), {16, 116, 488, 56});
    classes->setTitle(QStringLiteral("查询类别"));
    for (int i = 0; i < kAccountClasses; ++i) {
        const int box = kClassBoxes[size_t(i)];
        选择框[size_t(box)] = shell::place<QCheckBox>(classes, box_name(box), {10 + i * 94, 22, 90, 24});
        选择框[size_t(box)]->setText(account_class_names()[size_t(i)]);
    }
    shell::place_label(this, QStringLiteral("标签3"), QStringLiteral("明细栏颜色："), {16, 184, 80, 24});
    颜色选择器1 = shell::place<ColourPicker>(this, QStringLiteral("颜色选择器1"), {100, 184, 60, 24});
    选择框[10] = shell::place<QCheckBox>(this, box_name(10), {180, 184, 300, 24});
    选择框[10]->setText(QStringLiteral("不显示期末余额为0的科目"));
    按钮1 = shell::place_button(this, QStringLiteral("按钮1"), QStringLiteral("确定"), {300, 250, 90, 30});
    按钮2 = shell::place_button(this, QStringLiteral("按钮2"), QStringLiteral("取消"), {410, 250, 90, 30});
    connect(按钮1, &QPushButton::clicked, this, [this] { balance_query_ok_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { balance_query_cancel_clicked(); });
}

// With no stored values, the colour falls back to the trial-balance default and every box starts
// ticked.
void 科目余额表查询::balance_query_window_created() {
    opening_colour_ =
        quint32(shell::read_setting_number(kSection, QStringLiteral("明细栏颜色"), shell::kTrialBalanceDetailColour));
    颜色选择器1->set_colour(opening_colour_);
    // build() fills all eleven slots (0, 2–4 display, 5–9 classes, 1 and 10), so no entry is null
    // here.
    for (int i = 0; i < int(选择框.size()); ++i)
        选择框[size_t(i)]->setChecked(shell::read_setting_bool(kSection, box_name(i), true));
}

bool 科目余额表查询::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 编辑框1 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        balance_query_account_pressed();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void 科目余额表查询::balance_query_account_pressed() {
    shell::open_window(QStringLiteral("会计科目窗口"), this, shell::Modality::modal);
    // Closing the picker without a pick falls back to the all-accounts text.
    编辑框1->setText(g_picked_account.isEmpty() ? kAllAccounts : g_picked_account);
}

void 科目余额表查询::balance_query_ok_clicked() {
    // The account goes into a bound LIKE pattern, which a NUL would cut short.
    if (platform::text::has_control_characters(编辑框1->text())) {
        shell::store_and_inform(this, platform::text::kControlCharactersRefusal);
        return;
    }
    // ticked[i] belongs to class i in account_class_names() order.
    std::array<bool, kAccountClasses> ticked{};
    for (int i = 0; i < kAccountClasses; ++i) ticked[size_t(i)] = 选择框[size_t(kClassBoxes[size_t(i)])]->isChecked();
    // balance_filter_refused decides; its message says that, unless a specific detail account is
    // queried, at least one class must be ticked.
    if (balance_filter_refused(编辑框1->text(), ticked)) {
        platform::ui::show_plain(this, QStringLiteral("在不是查询具体明细科目的情况下，查询类别至少选择一个！"));
        return;
    }
    // Null when there is no owner or it has no 报表数据源; then no column widths change.
    auto* grid = statements_window_ ? statements_window_->findChild<platform::grid::DataSource*>(
                                          QStringLiteral("报表数据源"))
                                    : nullptr;
    std::array<int*, 4> flags = {&g_balance_query_show_opening, &g_balance_query_show_month_opening,
                                 &g_balance_query_show_month_movement, &g_balance_query_show_year_movement};
    // For example, with 本月期初余额 unticked, g_balance_query_show_month_opening becomes 0, and the two
    // columns starting at kDisplayGroupFirstColumn[1] get width 0.
    for (size_t i = 0; i < 4; ++i) {
        const bool on = 选择框[size_t(kDisplayBoxes[i])]->isChecked();
        *flags[i] = on ? 1 : 0;
        // A hidden group's debit and credit columns; a shown one is left as it is.
        if (!on && grid) grid->set_column_width(kDisplayGroupFirstColumn[i], 2, 0);
    }
    g_balance_query_with_leaf_accounts = 选择框[1]->isChecked() ? 1 : 0;
    g_balance_query_hide_zero = 选择框[10]->isChecked() ? 1 : 0;
    // The global always takes the picked colour, even when it is not written to settings.
    g_trial_balance_detail_colour = int(颜色选择器1->colour());

    // The colour is the person's only once they changed it: an untouched
    // default stays unwritten, so a later default still applies.
    if (颜色选择器1->colour() != opening_colour_)
        shell::write_setting(kSection, QStringLiteral("明细栏颜色"), QString::number(颜色选择器1->colour()));
    // Every box is saved on each 确定, ticked or not.
    for (int i = 0; i < int(选择框.size()); ++i)
        shell::write_setting_bool(kSection, box_name(i), 选择框[size_t(i)]->isChecked());

    g_balance_query_account = 编辑框1->text();
    const ClassFilter f = class_filter(ticked);
    g_balance_query_class_condition = f.condition;
    g_balance_query_class_path = f.path;
    // 0 tells the statements window the query went ahead; 取消 sets 1.
    g_balance_query_cancelled = 0;
    accept();
}

void 科目余额表查询::balance_query_cancel_clicked() {
    // Rejected first; the statements window is reset afterwards, while the dialog is still alive.
    reject();
    g_report_name = kFirstStatement;
    if (statements_window_) {
        if (auto* names = statements_window_->findChild<QComboBox*>(QStringLiteral("组合框1")))
            names->setCurrentIndex(names->findText(kFirstStatement));
        // The first statement is reloaded from the run folder's Kvdata/report/自定义/ file, into both
        // the shown and the formula data sources.
        const QString file = shell::get_run_dir() + QStringLiteral("Kvdata/report/自定义/") + kFirstStatement +
                             QStringLiteral(".grd");
        if (auto* shown = statements_window_->findChild<platform::grid::DataSource*>(QStringLiteral("报表数据源"))) {
            shown->delete_all_rows();
            shown->load_file(file);
        }
        if (auto* formulas =
                statements_window_->findChild<platform::grid::DataSource*>(QStringLiteral("报表公式数据源")))
            formulas->load_file(file);
        // Called by name with a direct connection, so the formula cells are cleared before this
        // returns.
        QMetaObject::invokeMethod(statements_window_, "clear_formula_cells", Qt::DirectConnection);
    }
    g_balance_query_cancelled = 1;
}

void open_balance_query_window(QWidget* owner) {
    // A stack object: it is destroyed as soon as the modal run ends.
    科目余额表查询 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace books
