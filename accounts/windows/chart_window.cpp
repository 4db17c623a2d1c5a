/*
 * Implements the chart-of-accounts dialog. It has five class tabs of account trees, buttons to
 * choose, add, delete or change accounts, a search by pinyin initials, a full account list with
 * export, and a help text shown on hover. It talks to its opener and to 科目设置窗口 through globals.
 * choose sets g_account_picked and g_account_pick_blank beside g_picked_account. Adds and changes
 * set g_account_setup_mode, run the set-up dialog, then reconnect and reload the current tree.
 * Trees load when their tab is first shown, and deeper levels load as an item is selected.
 */
#include "accounts/windows/chart_window.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "accounts/windows/account_settings_window.h"
#include "accounts/chart.h"
#include "accounts/windows/chart_export.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/messages.h"
#include "shell/settings.h"

namespace accounts {
namespace {

// Shown by every action that needs a selected account.
const QString kSelectFirst = QStringLiteral("请选择，要操作的科目！");

// In class order: class number n uses tree name n-1, as tab n-1 holds class n.
const char* const kTreeNames[kAccountClassCount] = {"资产类树型框", "负债类树型框", "权益类树型框", "成本类树型框",
                                                    "损益类树型框"};

const char* const kHelpParagraphs[] = {
    "启用套账前就应将科目设置完整,尤其是末级科目,如银行存款,当前假设你单位只有农行一个账户,也请你设一个明细科目“银行存款→市农行”，"
    "因为当某科目启用后就不能在这科目下面再增设明细科目了 ，原因很简单就是当某个科目存在下级明细科目时本级科目不允许有金额，反之，"
    "本级科目如有金额后就不允许再增添下级科目。如果启用时“银行存款”本身就被设为末级科目，那么当你要增加信用社、工行等明细时就不能增加，"
    "而如果你在启用套账前已设了“银行存款→市农行”，那么“银行存款→信用社”“银行存款→市建行”等就可以任意增加了 ，"
    "通过选中“银行存款→市农行”后再点击增加同级科目来实现“银行存款→信用社”“银行存款→市建行”等的添加。 就是说同级科目可在任意时候增设。",
    "初始化时，科目全部设置好后点击右边【科目列表】按钮，弹出科目列表窗口，在这个窗口中可看到你设置的所有科目的代码、借贷方向、"
    "是否数量核算等情况，请仔细核对，确保正确后点击窗口右下角的【确认科目】按钮，进行会计科目确认，即“告诉财务软件你所有明细科目都已建好了”。",
    "科目确认时系统会进行一次简单的逻辑上的审核，审核不通过的话你继续维护，审核通过后， 账务初始化窗口的灰色就变成白色，"
    "就可以录入初始化数据了。数据全部录完且软件提示借贷“平”后，你就可以【启用套账】了，启用后退出重新登录系统， "
    "进入总账、明细账查询你就可以查看到你刚录入的总账、明细账期初数据了。",
};

const char* const kConfirmParagraphs[] = {
    "确认科目一般是在所有科目都被设到应有的明细级别后才进行的，比如：银行存款目前假设你单位只涉及一个银行，你可能会不再设置下级明细科目，"
    "但是日后再增加其他银行时由于一级科目银行存款中已存有数据，故系统将不再允许你建立下级明细科目银行存款->市农行，原因很简单，"
    "财务软件只允许同一科目的末级科目存放数据，不允许非末级科目存放数据。本例中如果允许你增加市农行，哪么一级科目银行存款下有数据，"
    "二级科目银行存款->市农行下也会有数据，这是不允许的。",
    "其他科目也是如此！所以如果预计以后会在某科目下增加明细科目且初始化时本科目内就有非 0 数据的话,"
    "请现在在确认科目前就将科目设到最明细,哪怕这个科目下只有一个明细科目（初始化时本科目如无数据即值为 0 时可以暂时不设明细）!",
    "请问是否现在就要确认科目吗？",
};

// Each paragraph is indented by four spaces and ends with a newline.
QString help_text() {
    QString text;
    for (const char* p : kHelpParagraphs) text += "    " + QString::fromUtf8(p) + "\n";
    return text;
}

// Each paragraph is indented by two spaces, and they are joined by CR LF. The last paragraph is
// the question the yes/no box asks.
QString confirm_question() {
    QStringList paragraphs;
    for (const char* p : kConfirmParagraphs) paragraphs.append("  " + QString::fromUtf8(p));
    return paragraphs.join(QStringLiteral("\r\n"));
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const QRect& geometry,
                         const std::function<void()>& on_click) {
    QPushButton* button = shell::place_button(parent, QString::fromUtf8(name), QString::fromUtf8(caption), geometry);
    // No button is the dialog's default: Enter in the search box or a tree
    // must not choose 插入空白 (or whatever button comes first) for the opener.
    button->setAutoDefault(false);
    // The button is the connection's context, so the handler goes away with it. An empty on_click,
    // as for 帮助, leaves the button unconnected.
    if (on_click) QObject::connect(button, &QPushButton::clicked, button, on_click);
    return button;
}

// The columns of a list view: header text, width, alignment.
struct ListColumn {
    QString header;
    int width;
    Qt::Alignment alignment;
};

// Column i takes width and header alignment from entry i. The alignment is always vertically
// centred.
void set_columns(QTreeWidget* list, const std::vector<ListColumn>& columns) {
    shell::configure_list_view(list);
    QStringList headers;
    for (const ListColumn& c : columns) headers.append(c.header);
    list->setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        list->setColumnWidth(i, columns[i].width);
        list->headerItem()->setTextAlignment(i, columns[i].alignment | Qt::AlignVCenter);
    }
}

const std::vector<ListColumn>& account_list_columns() {
    // There are six columns: code, name, direction with an empty header, quantity mark, leaf mark
    // and class. The export takes the first five.
    static const std::vector<ListColumn> kColumns = {
        {QStringLiteral(" 科目代码"), 70, Qt::AlignLeft},
        {QString(17, u' ') + QStringLiteral("科        目"), 300, Qt::AlignLeft},
        {QString(), 25, Qt::AlignRight},
        {QStringLiteral("数量"), 36, Qt::AlignRight},
        {QStringLiteral("末级"), 36, Qt::AlignRight},
        {QStringLiteral(" 类别"), 48, Qt::AlignLeft},
    };
    return kColumns;
}

}  // namespace

会计科目窗口::会计科目窗口(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("会计科目窗口"));
    setWindowTitle(QStringLiteral("会计科目窗口"));
    setFixedSize(918, 491);
    setMouseTracking(true);
    build_controls();
    build_search_panel();
    build_account_list();

    // A failed connection is not tested here: the queries that follow fail
    // into the SQL error box and the trees stay empty.
    shell::connect_data_set(connection_, g_set_folder_copy);
    // Reset so that closing without choosing reports nothing chosen.
    g_account_picked = 0;
    g_account_pick_blank = 0;
    // 确认科目 is shown only while the opening window is open; confirm_chart_clicked checks the same
    // flag again.
    confirm_button_->setVisible(g_opening_window_open == 1);
    for (int n = 1; n <= kAccountClassCount; ++n)
        tabs_->setTabText(n - 1, account_class_name(n, g_accounting_system_code));
    // The stored depth goes into the global that load_account_tree reads, so a changed depth
    // applies only from the next opening.
    g_account_tree_depth = QString::number(read_tree_depth_setting());
    depth_box_->setText(g_account_tree_depth);
    for (int n = 1; n <= kAccountClassCount; ++n) g_account_class_trees[n - 1] = tree(n);
    // Only class 1 is loaded now; the other trees load the first time their tab is shown.
    load_account_tree(1);
    select_account_class(1);
}

void 会计科目窗口::build_controls() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("选择夹"));
    tabs_->setGeometry(6, 6, 424, 420);
    for (int n = 1; n <= kAccountClassCount; ++n) {
        auto* t = new QTreeWidget;
        t->setObjectName(QString::fromUtf8(kTreeNames[n - 1]));
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        tabs_->addTab(t, account_class_name(n, 0));
        connect(t, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* item) { on_current_item_changed(item); });
        // A double-click anywhere in a tree chooses, also with no item selected.
        t->viewport()->installEventFilter(this);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { on_tab_changed(index); });

    // Lies over the tab pages, below the tab captions.
    help_box_ = new QPlainTextEdit(help_text(), this);
    help_box_->setObjectName(QStringLiteral("编辑框1"));
    help_box_->setReadOnly(true);
    // Moved down 28 pixels so the tab captions stay visible and clickable.
    help_box_->setGeometry(tabs_->geometry().adjusted(2, 28, -2, -2));
    help_box_->hide();

    const int x = 436, w = 100, h = 28;
    make_button(this, "插入空白", "插入空白", {x, 28, w, h}, [this] { choose(true); });
    make_button(this, "将选定科目插入到", "插入选定", {x, 62, w, h}, [this] { choose(false); });
    make_button(this, "增加同级科目", "增加同级", {x, 96, w, h}, [this] { add_sibling(); });
    make_button(this, "增加下级科目", "增加下级", {x, 130, w, h}, [this] { add_child(); });
    make_button(this, "删除当前选定", "删除选定", {x, 164, w, h}, [this] { delete_selected(); });
    make_button(this, "修改当前选定1", "修改选定", {x, 198, w, h}, [this] { modify_selected(); });
    make_button(this, "按钮1", "↑", {x, 232, 48, h}, [this] { set_all_expanded(false); });
    make_button(this, "按钮2", "↓", {x + 52, 232, 48, h}, [this] { set_all_expanded(true); });
    make_button(this, "按钮4", "科目列表", {x, 266, w, h}, [this] { fill_account_list(); });
    // There is no click handler: eventFilter shows the help when the mouse enters this button.
    help_button_ = make_button(this, "帮助", "帮助", {x, 300, w, h}, {});
    help_button_->installEventFilter(this);
    confirm_button_ = make_button(this, "按钮3", "确认科目", {x, 392, w, h}, [this] { confirm_chart_clicked(); });

    shell::place_label(this, QStringLiteral("默认显示科目级别："), {10, 436, 120, 24});
    depth_box_ = new QLineEdit(QStringLiteral("1"), this);
    depth_box_->setObjectName(QStringLiteral("调节器编辑框"));
    depth_box_->setGeometry(130, 436, 40, 24);
    // The up-down adjuster: an arrow pair beside the box.
    auto* adjuster = new QWidget(this);
    adjuster->setObjectName(QStringLiteral("调节器1"));
    adjuster->setGeometry(170, 436, 16, 24);
    // The up arrow fills the top half and steps by +1; the down arrow fills the bottom half and
    // steps by -1.
    for (const auto& [arrow, step, y] : {std::tuple{Qt::UpArrow, 1, 0}, std::tuple{Qt::DownArrow, -1, 12}}) {
        auto* b = new QToolButton(adjuster);
        b->setArrowType(arrow);
        b->setGeometry(0, y, 16, 12);
        connect(b, &QToolButton::clicked, this, [this, step] { on_depth_step(step); });
    }

    export_button_ = make_button(this, "按钮5", "导出Excel", {336, 452, 96, h},
                                 [this] { export_chart_list(this, *account_list_); });
    close_list_button_ = make_button(this, "按钮6", "关闭", {440, 452, 96, h}, [this] { set_account_list_shown(false); });
    export_button_->hide();
    close_list_button_->hide();
}

void 会计科目窗口::build_search_panel() {
    const int x = 546, w = 366;
    shell::place_label(this, QStringLiteral("拼音首字母快速模糊查找："), {x, 10, 160, 24});
    search_box_ = new QLineEdit(this);
    search_box_->setObjectName(QStringLiteral("编辑框2"));
    search_box_->setGeometry(x + 160, 10, 120, 24);
    search_box_->installEventFilter(this);
    connect(search_box_, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
    // Shows how many accounts the last search found.
    hit_count_ = shell::place_label(this, QString(), {x + 288, 10, 78, 24});
    hit_count_->setObjectName(QStringLiteral("透明标签1"));

    auto* example = shell::place_label(this,
                               QStringLiteral("例：客户“应收账款\\华兴公司”的记忆码是 yszk\\hxgs。输入客户名中任意连续几个字的"
                                              "拼音首字母（如 xg、gs）即可找到它，输入 \\hx（反斜杠加客户名开头几个字的首字母）也可以。"),
                               {x, 38, w, 54});
    example->setObjectName(QStringLiteral("标签4"));
    example->setWordWrap(true);

    search_list_ = new QTreeWidget(this);
    search_list_->setObjectName(QStringLiteral("查找科目超级列表框"));
    search_list_->setGeometry(x, 96, w, 350);
    set_columns(search_list_, {{QString(16, u' ') + QStringLiteral("会计科目名称"), 260, Qt::AlignLeft},
                               {QString(5, u' ') + QStringLiteral("记忆码"), 110, Qt::AlignLeft}});
    // The double-click is taken at the viewport, as for the class trees.
    search_list_->viewport()->installEventFilter(this);
    shell::place_label(this, QStringLiteral("填制凭证时，双击列表科目填入选中科目名称"), {x, 452, w, 24});
}

void 会计科目窗口::build_account_list() {
    account_list_ = new QTreeWidget(this);
    account_list_->setObjectName(QStringLiteral("科目列表框"));
    account_list_->setGeometry(1, 1, 540, 428);
    set_columns(account_list_, account_list_columns());
    account_list_->hide();

    busy_picture_ = new QLabel(QStringLiteral("正在处理，请稍候……"), this);
    busy_picture_->setObjectName(QStringLiteral("图片框3"));
    busy_picture_->setAlignment(Qt::AlignCenter);
    busy_picture_->setFrameShape(QFrame::Box);
    busy_picture_->setAutoFillBackground(true);
    // A 160 by 40 box centred over the account list.
    busy_picture_->setGeometry(account_list_->geometry().center().x() - 80, account_list_->geometry().center().y() - 20,
                               160, 40);
    busy_picture_->hide();
}

QTreeWidget* 会计科目窗口::tree(int class_number) const {
    // Valid for class numbers 1 to kAccountClassCount, because the tabs hold exactly the trees
    // added in build_controls.
    return static_cast<QTreeWidget*>(tabs_->widget(class_number - 1));
}

void 会计科目窗口::load_account_tree(int class_number) {
    QTreeWidget* t = tree(class_number);
    t->clear();
    g_account_class_index = class_number;
    const std::vector<TreeRow> rows = class_tree_rows(
        connection_, account_class_name(class_number, g_accounting_system_code), g_account_tree_depth.toInt());
    // For each row, place is kNotShown, kTopLevel or the index of its parent row. The loop uses
    // that parent's item, so the index must name an earlier row that is shown.
    const std::vector<int> place = place_tree_rows(rows);
    std::vector<QTreeWidgetItem*> items(rows.size(), nullptr);
    QList<QTreeWidgetItem*> top;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (place[i] == kNotShown) continue;
        items[i] = new QTreeWidgetItem(QStringList{rows[i].name});
        if (place[i] == kTopLevel)
            top.append(items[i]);
        else
            items[place[i]]->addChild(items[i]);
    }
    // The top-level items are added in one call after the whole tree is built.
    t->addTopLevelItems(top);
    // The old items are gone, so no account stays picked.
    g_picked_account.clear();
}

void 会计科目窗口::select_account_class(int class_number) {
    for (int n = 1; n <= kAccountClassCount; ++n) {
        // Clearing the current item of a tree emits currentItemChanged with null, which also
        // clears g_picked_account.
        tree(n)->setCurrentItem(nullptr);
        tree(n)->clearSelection();
    }
    g_account_class_index = class_number;
    g_selected_account_class = account_class_name(class_number, g_accounting_system_code);
}

void 会计科目窗口::on_tab_changed(int index) {
    g_picked_account.clear();
    select_account_class(index + 1);
    // A tree that already has items is not reloaded, so each tab loads once until a reload.
    if (tree(index + 1)->topLevelItemCount() == 0) load_account_tree(index + 1);
}

void 会计科目窗口::on_current_item_changed(QTreeWidgetItem* item) {
    // An item's text is the account name the queries look up.
    g_picked_account = item ? item->text(0) : QString();
    if (g_picked_account.isEmpty()) return;
    read_selected_account();
    // Deeper accounts than the trees were loaded with arrive one selected
    // item at a time; an item without sub-accounts is asked again next time.
    if (item->childCount() > 0) return;
    for (const QString& child : child_accounts(connection_, g_picked_account))
        new QTreeWidgetItem(item, QStringList{child});
    item->setExpanded(true);
}

void 会计科目窗口::read_selected_account() {
    // When no place is read, the parent and level keep their earlier values.
    if (const std::optional<AccountPlace> place = read_account_place(connection_, g_picked_account)) {
        g_selected_account_parent = place->parent;
        g_selected_account_level = place->level;
    }
}

// accept closes the dialog through done; the opener reads the globals afterwards.
void 会计科目窗口::choose(bool blank) {
    g_account_picked = 1;
    g_account_pick_blank = blank ? 1 : 0;
    accept();
}

void 会计科目窗口::choose_search_hit() {
    const QTreeWidgetItem* hit = search_list_->currentItem();
    // With no current row a double-click does nothing.
    if (!hit) return;
    g_picked_account = hit->text(0);
    read_selected_account();
    choose(false);
}

void 会计科目窗口::set_all_expanded(bool expanded) {
    QTreeWidget* t = tree(g_account_class_index);
    // The iterator walks every item of the current class's tree, nested ones too.
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->childCount() > 0) (*it)->setExpanded(expanded);
}

void 会计科目窗口::on_depth_step(int step) {
    // A press steps a number within the depths the trees accept and stores
    // the box's text; the new depth applies from the next opening.
    bool ok = false;
    const int depth = depth_box_->text().trimmed().toInt(&ok);
    // Example: "3" with +1 gives "4", and "4" with +1 stays "4". Text that is not a number leaves
    // the box unchanged, yet that text is still stored.
    if (ok) depth_box_->setText(QString::number(std::clamp(depth + step, 1, 4)));
    write_tree_depth_setting(depth_box_->text());
}

bool 会计科目窗口::require_selection() {
    if (!g_picked_account.isEmpty()) return true;
    shell::store_and_inform(this, kSelectFirst);
    return false;
}

void 会计科目窗口::add_sibling() {
    if (!require_selection()) return;
    open_account_settings(QStringLiteral("增加同级科目"));
}

void 会计科目窗口::add_child() {
    if (!require_selection()) return;
    // An account that holds non-zero amounts can take no sub-account. The mode global is set even
    // though the dialog does not open.
    if (account_has_amounts(connection_, g_picked_account)) {
        g_account_setup_mode = QStringLiteral("增加下级科目");
        shell::store_and_inform(this, g_picked_account + " 科目上已经有非 0 数据！无法增加下级科目！");
        return;
    }
    open_account_settings(QStringLiteral("增加下级科目"));
}

void 会计科目窗口::modify_selected() {
    if (!require_selection()) return;
    // Confirmation is asked only for an account already in use; declining opens nothing.
    if (account_is_in_use(connection_, g_picked_account) &&
        !shell::store_and_ask(this, "【 " + g_picked_account +
                                        " 】科目已经被记账！你真的要修改吗?你的修改将涉及到已记账的所有凭证和账簿!"))
        return;
    open_account_settings(QStringLiteral("修改科目辅助"));
}

void 会计科目窗口::open_account_settings(const QString& mode) {
    g_account_setup_mode = mode;
    // Set to 1 before each run of the set-up dialog.
    g_account_setup_ok_allowed = 1;
    科目设置窗口 settings(this);
    platform::ui::exec_dialog(settings);
    // It changed the chart through its own connection: read it afresh.
    shell::connect_data_set(connection_, g_set_folder_copy);
    load_account_tree(g_account_class_index);
}

void 会计科目窗口::delete_selected() {
    const QString name = g_picked_account;
    if (name.isEmpty()) {
        shell::store_and_inform(this, QStringLiteral("请选择要操作的科目！"));
        return;
    }
    if (!shell::store_and_ask(this, "是否要删除 " + name + " 科目?")) return;
    platform::db::clear_sql_failure_words();
    const DeleteOutcome outcome = delete_account(connection_, name);
    // The SQL failure words are appended only to failure messages.
    const bool failed = outcome == DeleteOutcome::failed || outcome == DeleteOutcome::check_failed;
    const QString message = failed ? platform::db::with_last_failure_words(delete_outcome_message(outcome, name))
                                   : delete_outcome_message(outcome, name);
    // An outcome whose message is empty shows nothing.
    if (!message.isEmpty()) shell::store_and_inform(this, message);
    // The tree is reloaded only when the account was actually deleted.
    if (outcome == DeleteOutcome::deleted) load_account_tree(g_account_class_index);
}

void 会计科目窗口::confirm_chart_clicked() {
    // Confirming is allowed only while the opening window is open, the same condition that shows
    // the button.
    if (g_opening_window_open != 1) return;
    if (!shell::store_and_ask(this, confirm_question())) return;
    // A failed write confirms nothing.
    platform::db::clear_sql_failure_words();
    if (!confirm_chart(connection_)) {
        shell::store_and_inform(this, platform::db::with_last_failure_words(kConfirmFailedMessage));
        return;
    }
    shell::store_and_inform(this, QStringLiteral("科目已确认,现在可以录入初始化数据了!"));
    g_accounts_confirmed = 1;
    // reject runs done, which repairs parents and closes the connection, before the callback runs;
    // g_account_picked stays 0.
    reject();
    if (on_chart_confirmed_) on_chart_confirmed_();
}

void 会计科目窗口::search(const QString& text) {
    // Runs on every change of the search text and replaces the whole list.
    const std::vector<SearchHit> hits = search_accounts(connection_, text);
    hit_count_->setText(QString::number(hits.size()));
    search_list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(hits.size()));
    for (const SearchHit& hit : hits) items.append(new QTreeWidgetItem(QStringList{hit.name, hit.mnemonic}));
    search_list_->addTopLevelItems(items);
}

void 会计科目窗口::fill_account_list() {
    busy_picture_->show();
    set_account_list_shown(true);
    busy_picture_->raise();
    // Painted now, since the filling below keeps the event loop from drawing the notice.
    busy_picture_->repaint();
    // Row colours from the last filling are cleared before the rows are replaced.
    shell::listview_clear_row_colors(account_list_);

    // Each colour falls back to the given Windows colour value when the setting is absent. Both
    // colours are kept in globals as Windows colour integers.
    const QColor text_colour = shell::read_setting_color(QStringLiteral("列表框颜色"), QStringLiteral("文字"),
                                                         shell::color_from_windows_value(8388608));
    const QColor row_colour = shell::read_setting_color(QStringLiteral("列表框颜色"), QStringLiteral("行背景"),
                                                        shell::color_from_windows_value(16777215));
    g_list_text_colour = static_cast<int>(shell::windows_color_value(text_colour));
    g_list_row_colour = static_cast<int>(shell::windows_color_value(row_colour));

    const std::vector<ChartListRow> rows = chart_list_rows(connection_);
    const std::vector<ListColumn>& columns = account_list_columns();
    const QString tick = QStringLiteral("√");
    account_list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const ChartListRow& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{row.code, row.name, row.direction, row.quantity ? tick : QString(),
                                                     row.leaf ? tick : QString(), row.class_name});
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            item->setTextAlignment(i, columns[i].alignment | Qt::AlignVCenter);
        items.append(item);
    }
    account_list_->addTopLevelItems(items);
    // Row i matches rows[i] because the items were added in rows order. Only quantity-tracked
    // accounts are coloured.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].quantity) shell::listview_set_row_color(account_list_, i, text_colour, row_colour);
    busy_picture_->hide();
}

void 会计科目窗口::set_account_list_shown(bool shown) {
    account_list_->setVisible(shown);
    export_button_->setVisible(shown);
    close_list_button_->setVisible(shown);
    // Raised so the list covers the trees and the help box.
    if (shown) account_list_->raise();
}

void 会计科目窗口::show_help(bool shown) {
    if (shown) {
        // Brings the first page to the front without changing the class the
        // buttons act on.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(0);
        help_box_->raise();
    }
    help_box_->setVisible(shown);
}

bool 会计科目窗口::eventFilter(QObject* watched, QEvent* event) {
    // Entering 帮助 shows the help; a move over the bare window surface hides it in mouseMoveEvent.
    if (watched == help_button_ && event->type() == QEvent::Enter) {
        show_help(true);
    } else if (watched == search_box_ && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Typing then replaces the whole text.
        QTimer::singleShot(0, search_box_, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Taken before the view sees it: a double-click on the row already
        // selected must choose too.
        if (watched == search_list_->viewport()) {
            choose_search_hit();
            // Returning true consumes the event, so the view does not also act on the
            // double-click.
            return true;
        }
        for (int n = 1; n <= kAccountClassCount; ++n) {
            if (watched != tree(n)->viewport()) continue;
            // Chooses whatever account is picked, possibly none, and closes.
            choose(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void 会计科目窗口::mouseMoveEvent(QMouseEvent* event) {
    // Only the window's own surface, not a control moved over, hides the help.
    if (!childAt(event->position().toPoint())) show_help(false);
    QDialog::mouseMoveEvent(event);
}

void 会计科目窗口::done(int result) {
    // The repair and the closing of the connection run on the first call only, even if done is
    // reached again.
    if (!closed_) {
        closed_ = true;
        repair_missing_parents(connection_);
        connection_.close();
    }
    QDialog::done(result);
}

void open_chart_window(QWidget* owner) {
    // The window lives on the stack; the call returns after the dialog has closed and been
    // destroyed.
    会计科目窗口 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace accounts
