#pragma once
// Two-level phrase trees: the stored summary phrases (摘要库, kept and picked
// in 摘要窗口) and the auxiliary items (辅助, kept in 辅助核算, aux_window.h).
// A row is a category when its 所在分类 is empty, else an entry under the
// category of that name; rows are linked by text only.
//
// 摘要窗口 is also the summary picker. The opener runs it modally
// (platform::ui::exec_dialog) and, when it returns, reads
//   g_summary_picked  1 when it closed with a choice (double-click in the
//                     tree, 插入当前 with a text, 插入空白), else 0
//   g_picked_summary  the chosen text (empty for 插入空白); after the close
//                     box, the item selected last or empty
// Opening sets both to 0 and empty.
#include <QDialog>
#include <QString>

#include <vector>

#include "platform/db/connection.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace accounts {

using platform::db::Connection;

// A phrase table and its name column (fixed identifiers, never user text).
struct PhraseTable {
    QString table;
    QString name_column;
};
PhraseTable summary_table();  // 摘要库, 摘要名称
PhraseTable aux_table();      // 辅助, 名称

struct PhraseRow {
    QString name;
    QString category;  // empty for a category
};

// Every row in table order.
std::vector<PhraseRow> read_phrase_rows(Connection& c, const PhraseTable& t);

// One item of the tree, in creation order; parent is the index of an earlier
// node, -1 at the top.
struct PhraseNode {
    QString text;
    int parent = -1;
};
// The tree the rows give in table order: a category row adds a top-level
// item; then every item present at that moment whose text is the row's
// category (the new one included) receives the row as a child. So an entry
// that stands before its category's row is not shown, and every item named
// like a category, an entry too, shows that category's later entries.
std::vector<PhraseNode> build_phrase_tree(const std::vector<PhraseRow>& rows);

// 所在分类 of the first row of that name; empty when there is none.
QString phrase_category(Connection& c, const PhraseTable& t, const QString& name);
// Adds a row (an empty category makes a category). False when the statement
// failed (shown in the SQL error box) or, before any statement, when the name
// holds a control character.
bool add_phrase(Connection& c, const PhraseTable& t, const QString& name, const QString& category);
// Renames every row of the old name and moves the rows of the old category
// along, in one change. False as add_phrase.
bool rename_phrase(Connection& c, const PhraseTable& t, const QString& old_name, const QString& new_name);
// Deletes every row of that name, in every category.
void delete_phrase(Connection& c, const PhraseTable& t, const QString& name);

// What tells 摘要窗口 and 辅助核算 apart.
struct PhraseWindowSetup {
    QString caption;  // also the objectName
    int width = 0;
    int height = 0;
    PhraseTable table;
    QString noun;                          // "摘要" or "项目": in control names, prompts and messages
    bool rename_offers_selection = false;  // 修改当前 starts from the selected text (else empty)
    QString* selected = nullptr;           // text of the selected item
    QString* selected_category = nullptr;  // 所在分类 of the selected item
    int* picked = nullptr;                 // the picker's chosen flag; null: choosing only closes
};

// The window both are: the tree, the text box and six buttons.
class PhraseTreeWindow : public QDialog {
public:
    // Rebuilds the tree from the table; nothing is selected afterwards. A
    // failure to connect ends the program.
    void load_tree();

protected:
    PhraseTreeWindow(QWidget* owner, PhraseWindowSetup setup);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void on_current_item_changed(QTreeWidgetItem* item);
    void new_category_clicked();
    void add_clicked();
    void rename_clicked();
    void delete_clicked();
    void insert_current_clicked();
    void insert_blank_clicked();
    void choose(const QString& text);
    QString ask(const QString& prompt, const QString& initial = {});

    PhraseWindowSetup setup_;
    Connection connection_;  // 数据库连接1
    QTreeWidget* tree_ = nullptr;
    QLineEdit* box_ = nullptr;
};

class 摘要窗口 : public PhraseTreeWindow {
public:
    explicit 摘要窗口(QWidget* owner = nullptr);
};

}  // namespace accounts
