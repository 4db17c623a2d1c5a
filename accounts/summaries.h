#pragma once
// Two-level phrase trees: the stored summary phrases (摘要库) and the
// auxiliary items (辅助). A row is a category when its 所在分类 is empty, else
// an entry under the category of that name; rows are linked by text only.
// The windows that keep and pick them are in accounts/windows/summary_window.h.
#include <QString>

#include <vector>

#include "platform/db/connection.h"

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
// Deletes every row of that name, in every category; false when the
// statement failed.
bool delete_phrase(Connection& c, const PhraseTable& t, const QString& name);

}  // namespace accounts
