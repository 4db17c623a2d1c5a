/*
 * Both phrase windows are built from one PhraseWindowSetup, which gives the size, the table, the
 * noun and pointers to the caller's selection strings and chosen flag. Each edit button clears the
 * failure words, changes the table through add_phrase, rename_phrase or delete_phrase, reports a
 * refusal and rebuilds the tree with load_tree. Selecting an item writes its text and category
 * through the setup pointers, so the opener reads the choice from those strings after the dialog
 * returns. Choosing sets the flag when there is one and closes with accept.
 */
#include "accounts/windows/summary_window.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/names.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"

namespace accounts {

PhraseTreeWindow::PhraseTreeWindow(QWidget* owner, PhraseWindowSetup setup) : QDialog(owner), setup_(std::move(setup)) {
    build_controls();
    // picked may be null, but selected and selected_category are used without a check and must
    // point at live strings.
    if (setup_.picked) *setup_.picked = 0;
    setup_.selected_category->clear();
    setup_.selected->clear();
    load_tree();
}

namespace {

// A change the books refused is told with its cause before the tree shows
// the books as they stand.
void tell_if_refused(QWidget* owner, const QString& noun, bool changed) {
    if (!changed)
        shell::store_and_inform(owner, platform::db::with_last_failure_words("保存失败，" + noun + "未作改动！"));
}

}  // namespace

void PhraseTreeWindow::build_controls() {
    setObjectName(setup_.caption);
    setWindowTitle(setup_.caption);
    setFixedSize(setup_.width, setup_.height);
    const QString& noun = setup_.noun;
    // With 摘要窗口's 293 × 441, w is 285, button_w is (285 − 8) / 3 = 92 and button_top is 375. The
    // tree is then 337 high, and the text box sits at 345.
    const int w = setup_.width - 8;
    const int button_w = (w - 8) / 3;
    const int button_top = setup_.height - 66;

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(noun + "树型框");
    tree_->setHeaderHidden(true);
    tree_->setGeometry(4, 4, w, button_top - 38);
    // Mouse clicks reach the viewport, not the tree widget itself, so the filter watches the
    // viewport.
    tree_->viewport()->installEventFilter(this);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { on_current_item_changed(current); });

    box_ = new QLineEdit(this);
    box_->setObjectName(noun + "文本框");
    box_->setGeometry(4, button_top - 30, w, 24);

    struct ButtonDef {
        QString name;
        QString text;
        void (PhraseTreeWindow::*handler)();
    };
    const ButtonDef buttons[] = {
        {"增加" + noun, "增加" + noun, &PhraseTreeWindow::add_clicked},
        {QStringLiteral("修改当前"), QStringLiteral("修改当前"), &PhraseTreeWindow::rename_clicked},
        {"将当前" + noun + "插入到", QStringLiteral("插入当前"), &PhraseTreeWindow::insert_current_clicked},
        {QStringLiteral("新建分类"), QStringLiteral("新建分类"), &PhraseTreeWindow::new_category_clicked},
        {QStringLiteral("删除当前"), QStringLiteral("删除当前"), &PhraseTreeWindow::delete_clicked},
        {QStringLiteral("插入空白"), QStringLiteral("插入空白"), &PhraseTreeWindow::insert_blank_clicked},
    };
    // With six buttons, i % 3 gives the column and i / 3 the row, which makes two rows of three.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(buttons[i].text, this);
        b->setObjectName(buttons[i].name);
        // With autoDefault off, Enter in the text box does not press one of the buttons.
        b->setAutoDefault(false);
        b->setGeometry(4 + (i % 3) * (button_w + 4), button_top + (i / 3) * 32, button_w, 28);
        connect(b, &QPushButton::clicked, this, buttons[i].handler);
    }
}

void PhraseTreeWindow::load_tree() {
    tree_->clear();
    // Each load opens the connection again, using g_set_folder_copy. If it fails, the program
    // ends.
    if (!shell::connect_data_set(connection_, g_set_folder_copy)) {
        shell::store_and_inform(this, QStringLiteral("无法连接数据库，请与系统管理员联系！"));
        platform::ui::end_program();
        return;
    }
    const std::vector<PhraseNode> nodes = build_phrase_tree(read_phrase_rows(connection_, setup_.table));
    std::vector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    QList<QTreeWidgetItem*> top;
    for (const PhraseNode& n : nodes) {
        // A node's parent must come before it in nodes, because items[n.parent] has to exist
        // already. A parent below 0 marks a top-level category.
        auto* item = n.parent < 0 ? new QTreeWidgetItem : new QTreeWidgetItem(items[n.parent]);
        item->setText(0, n.text);
        items.push_back(item);
        if (n.parent < 0) top.append(item);
    }
    tree_->addTopLevelItems(top);
    // Only the first category is left expanded. Clearing the current item sends a null item, which
    // on_current_item_changed ignores.
    tree_->collapseAll();
    if (!top.isEmpty()) top.front()->setExpanded(true);
    tree_->setCurrentItem(nullptr);
    setup_.selected->clear();
    box_->setFocus();
}

void PhraseTreeWindow::on_current_item_changed(QTreeWidgetItem* item) {
    if (!item) return;
    *setup_.selected = item->text(0);
    *setup_.selected_category = phrase_category(connection_, setup_.table, *setup_.selected);
    box_->setText(*setup_.selected);
}

QString PhraseTreeWindow::ask(const QString& prompt, const QString& initial) {
    const QString typed = platform::ui::input_text(this, prompt, setup_.caption, initial);
    // Text with control characters is refused and returned as empty, which each caller treats as
    // cancelled.
    if (!platform::text::has_control_characters(typed)) return typed;
    shell::store_and_inform(this, platform::text::kControlCharactersRefusal);
    return {};
}

void PhraseTreeWindow::new_category_clicked() {
    const QString name = ask("输入新" + setup_.noun + "...");
    if (name.isEmpty()) return;
    platform::db::clear_sql_failure_words();
    // A new category is stored with an empty parent.
    tell_if_refused(this, setup_.noun, add_phrase(connection_, setup_.table, name, {}));
    load_tree();
}

void PhraseTreeWindow::add_clicked() {
    // A phrase can only be added under a selected item whose category is empty, that is, a
    // top-level category.
    if (setup_.selected->isEmpty() || !setup_.selected_category->isEmpty()) {
        shell::store_and_inform(this, "请先为新" + setup_.noun + "选择分类！");
        return;
    }
    const QString name = ask("输入要增设的" + setup_.noun + "...");
    if (name.isEmpty()) return;
    platform::db::clear_sql_failure_words();
    tell_if_refused(this, setup_.noun, add_phrase(connection_, setup_.table, name, *setup_.selected));
    load_tree();
}

void PhraseTreeWindow::rename_clicked() {
    if (setup_.selected->isEmpty()) {
        shell::store_and_inform(this, "请选侧要修改的" + setup_.noun + "！");
        return;
    }
    const QString name =
        ask(QStringLiteral("修改当前选定..."), setup_.rename_offers_selection ? *setup_.selected : QString());
    if (name.isEmpty()) return;
    platform::db::clear_sql_failure_words();
    tell_if_refused(this, setup_.noun, rename_phrase(connection_, setup_.table, *setup_.selected, name));
    load_tree();
}

void PhraseTreeWindow::delete_clicked() {
    const QString name = *setup_.selected;
    if (name.isEmpty()) {
        shell::store_and_inform(this, "请选侧要删除的" + setup_.noun + "！");
        return;
    }
    if (!shell::store_and_ask(this, "是否要删除  " + name)) return;
    // The check for children comes after the question. An item that still has children is refused.
    if (const QTreeWidgetItem* item = tree_->currentItem(); item && item->childCount() > 0) {
        shell::store_and_inform(this, name + "  ，无法删除！（需先删除其下级科目）");
        return;
    }
    platform::db::clear_sql_failure_words();
    tell_if_refused(this, setup_.noun, delete_phrase(connection_, setup_.table, name));
    load_tree();
}

void PhraseTreeWindow::insert_current_clicked() {
    if (box_->text().isEmpty()) {
        shell::store_and_inform(this, "请输入或选择" + setup_.noun + "！");
        return;
    }
    choose(box_->text());
}

void PhraseTreeWindow::insert_blank_clicked() { choose({}); }

void PhraseTreeWindow::choose(const QString& text) {
    // Without a picked flag, choosing only closes the window and leaves the selected text as it
    // was.
    if (setup_.picked) {
        *setup_.picked = 1;
        *setup_.selected = text;
    }
    accept();
}

bool PhraseTreeWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double-click anywhere in the tree chooses what is selected; the press
    // before it has already selected the item under the mouse.
    if (event->type() == QEvent::MouseButtonDblClick && watched == tree_->viewport()) {
        choose(*setup_.selected);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Because g_picked_summary is the selected pointer, the picker's chosen text arrives there, and
// g_summary_picked is the chosen flag.
摘要窗口::摘要窗口(QWidget* owner)
    : PhraseTreeWindow(owner, {QStringLiteral("摘要窗口"), 293, 441, summary_table(), QStringLiteral("摘要"), true,
                               &g_picked_summary, &g_summary_selected_category, &g_summary_picked}) {}

}  // namespace accounts
