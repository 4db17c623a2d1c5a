/*
 * Reads and edits the phrase tables named by a PhraseTable, and turns their rows into a flat list
 * of tree nodes. read_phrase_rows feeds build_phrase_tree. The edit functions bind the user's
 * names as parameters, while the table and column names are joined into the SQL text.
 */
#include "accounts/summaries.h"

#include <QHash>

#include "platform/text/names.h"
#include "shell/db_access.h"

namespace accounts {

PhraseTable summary_table() { return {QStringLiteral("摘要库"), QStringLiteral("摘要名称")}; }
PhraseTable aux_table() { return {QStringLiteral("辅助"), QStringLiteral("名称")}; }

std::vector<PhraseRow> read_phrase_rows(Connection& c, const PhraseTable& t) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, "select " + t.name_column + ",所在分类 from " + t.table);
    std::vector<PhraseRow> rows;
    rows.reserve(rs.record_count());
    for (; !rs.eof(); rs.move_next()) {
        PhraseRow& r = rows.emplace_back();
        rs.read_text(t.name_column, r.name);
        rs.read_text(QStringLiteral("所在分类"), r.category);
    }
    return rows;
}

std::vector<PhraseNode> build_phrase_tree(const std::vector<PhraseRow>& rows) {
    std::vector<PhraseNode> nodes;
    // One text can name several nodes, for example a category and an entry that share a name, so
    // each text keeps the list of node indexes.
    QHash<QString, std::vector<int>> nodes_named;  // text → its nodes, in creation order
    const auto add = [&](const QString& text, int parent) {
        nodes_named[text].push_back(int(nodes.size()));
        nodes.push_back({text, parent});
    };
    for (const PhraseRow& r : rows) {
        if (r.category.isEmpty()) add(r.name, -1);
        const auto it = nodes_named.constFind(r.category);
        if (it == nodes_named.cend()) continue;
        // Only the items present before this row's children are added.
        const std::vector<int> parents = *it;
        for (int p : parents) add(r.name, p);
    }
    return nodes;
}

QString phrase_category(Connection& c, const PhraseTable& t, const QString& name) {
    shell::Recordset rs(c);
    // Only the first matching row's 所在分类 is read.
    shell::open_recordset_sql(rs, "select 所在分类 from " + t.table + " where " + t.name_column + "=?", {name});
    QString category;
    rs.read_text(QStringLiteral("所在分类"), category);
    return category;
}

bool add_phrase(Connection& c, const PhraseTable& t, const QString& name, const QString& category) {
    // A name with a control character is refused before any statement runs.
    if (platform::text::has_control_characters(name)) return false;
    return c.execute("insert into " + t.table + " (" + t.name_column + ",所在分类) values (?,?)", {name, category});
}

bool rename_phrase(Connection& c, const PhraseTable& t, const QString& old_name, const QString& new_name) {
    if (platform::text::has_control_characters(new_name)) return false;
    // Both updates belong to one transaction, so a failure of either leaves commit() false.
    shell::Transaction change(c);
    shell::execute_sql(c, "update " + t.table + " set " + t.name_column + "=? where " + t.name_column + "=?",
                       {new_name, old_name});
    // Entries whose category was the old name are moved to the new one, so children follow their
    // renamed category.
    shell::execute_sql(c, "update " + t.table + " set 所在分类=? where 所在分类=?", {new_name, old_name});
    return change.commit();
}

bool delete_phrase(Connection& c, const PhraseTable& t, const QString& name) {
    return c.execute("delete from " + t.table + " where " + t.name_column + "=?", {name});
}

}  // namespace accounts
