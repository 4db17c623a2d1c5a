/*
 * Reads the chart of accounts for the tree and list views, maps class numbers to class names and
 * keeps the tree-depth setting. It also searches accounts by mnemonic code and deletes an account
 * after guard checks. class_tree_rows fetches rows in code order, and place_tree_rows then links
 * each row to its parent's row; this only works when a parent comes before its children.
 * chart_list_rows reads every account and marks leaves through SubAccountIndex. delete_account
 * runs its checks and its deletes inside one transaction.
 */
#include "accounts/chart.h"

#include <algorithm>
#include <array>

#include "accounts/account_names.h"
#include "platform/text/names.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/settings.h"

namespace accounts {

using platform::db::Recordset;

namespace {

const QString kDepthSection = QStringLiteral("科目树");
const QString kDepthKey = QStringLiteral("级别");
// This is used both when the setting is missing and when its text is not a whole number from 0 to
// kMaxDepth.
constexpr int kDefaultDepth = 1;
constexpr int kMaxDepth = 4;
// place_tree_rows tracks this many nesting depths. A row whose parent sits in the deepest slot is
// placed, but its own children find no slot and stay kNotShown.
constexpr int kTreeSlots = 10;

// A count query read as a whole number; nothing when it failed or gave none.
std::optional<int> count_of(Connection& c, const QString& sql, const QVariantList& params) {
    Recordset rs(c);
    int n = 0;
    if (!rs.open(sql, params) || !rs.read_int(QStringLiteral("jls"), n)) return std::nullopt;
    return n;
}

}  // namespace

// Class numbers outside 1 to kAccountClassCount give an empty name. System codes 9 and 10 select
// the second name set, so class 3 reads 净资产类 there and 权益类 otherwise.
QString account_class_name(int class_number, int accounting_system_code) {
    static const std::array<QString, kAccountClassCount> kNames = {
        QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"), QStringLiteral("成本类"),
        QStringLiteral("损益类")};
    static const std::array<QString, kAccountClassCount> kPublicSectorNames = {
        QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("净资产类"), QStringLiteral("收入类"),
        QStringLiteral("支出类")};
    if (class_number < 1 || class_number > kAccountClassCount) return {};
    const bool public_sector = accounting_system_code == 9 || accounting_system_code == 10;
    return (public_sector ? kPublicSectorNames : kNames)[class_number - 1];
}

// For example, " 3 " gives 3, while "5" or "x" gives 1.
int tree_depth_from_text(const QString& text) {
    bool ok = false;
    const int depth = text.trimmed().toInt(&ok);
    return ok && depth >= 0 && depth <= kMaxDepth ? depth : kDefaultDepth;
}

int read_tree_depth_setting() {
    return tree_depth_from_text(shell::read_setting(kDepthSection, kDepthKey, QString::number(kDefaultDepth)));
}

// The text is stored unchecked; tree_depth_from_text validates it when it is read back.
void write_tree_depth_setting(const QString& text) { shell::write_setting(kDepthSection, kDepthKey, text.trimmed()); }

// The depth is spliced into the SQL as a number, and the class is passed as a parameter. Ordering
// by 科目代码 places a parent before its children whenever a child's code begins with its parent's.
std::vector<TreeRow> class_tree_rows(Connection& c, const QString& class_name, int depth) {
    Recordset rs(c);
    shell::open_recordset_sql(rs,
                              "select 科目名称,上级科目 from 会计科目 where 科目分类=? and 科目级别<=" +
                                  QString::number(depth) + " order by 科目代码,科目名称,科目级别",
                              {class_name});
    std::vector<TreeRow> rows;
    rows.reserve(rs.record_count());
    for (; !rs.eof(); rs.move_next()) {
        TreeRow row;
        rs.read_text(QStringLiteral("科目名称"), row.name);
        rs.read_text(QStringLiteral("上级科目"), row.parent);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Trace for A, A\x, A\x\y: A is placed at kTopLevel and latest[0]=0. A\x matches at depth 0, so it
// is placed under row 0 and latest[1]=1. A\x\y matches at depth 1, so it is placed under row 1. A
// row whose parent is not the latest row at any depth stays kNotShown.
std::vector<int> place_tree_rows(const std::vector<TreeRow>& rows) {
    // latest[d] holds the row last placed at depth d + 1.
    std::array<int, kTreeSlots> latest;
    latest.fill(kNotShown);
    std::vector<int> place(rows.size(), kNotShown);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        if (rows[i].parent.isEmpty()) {
            place[i] = kTopLevel;
            latest[0] = row;
            continue;
        }
        for (int d = 0; d < kTreeSlots; ++d) {
            if (latest[d] == kNotShown || rows[latest[d]].name != rows[i].parent) continue;
            place[i] = latest[d];
            if (d + 1 < kTreeSlots) latest[d + 1] = row;
            break;
        }
    }
    return place;
}

// Only the first row of the name is read; an absent name gives nothing.
std::optional<AccountPlace> read_account_place(Connection& c, const QString& name) {
    Recordset rs(c);
    shell::open_recordset_sql(rs, "select 上级科目,科目级别 from 会计科目 where 科目名称=?", {name});
    if (rs.eof()) return std::nullopt;
    AccountPlace place;
    rs.read_text(QStringLiteral("上级科目"), place.parent);
    rs.read_int(QStringLiteral("科目级别"), place.level);
    return place;
}

// This returns direct children only, matched exactly on 上级科目, not deeper descendants.
QStringList child_accounts(Connection& c, const QString& name) {
    Recordset rs(c);
    shell::open_recordset_sql(rs, "select 科目名称 from 会计科目 where 上级科目=? order by 科目名称", {name});
    QStringList names;
    for (; !rs.eof(); rs.move_next()) {
        QString child;
        rs.read_text(QStringLiteral("科目名称"), child);
        names.append(child);
    }
    return names;
}

// A failed count is treated as no amounts.
bool account_has_amounts(Connection& c, const QString& name) {
    return count_of(c,
                    "select count(*) as jls from 科目余额表 where 科目=? and "
                    "(年初余额<>0 or 借方累计<>0 or 贷方累计<>0)",
                    {name})
               .value_or(0) > 0;
}

// The result is false unless a row is read and its flag is set.
bool account_is_in_use(Connection& c, const QString& name) {
    Recordset rs(c);
    shell::open_recordset_sql(rs, "select 是否启用 from 会计科目 where 科目名称=?", {name});
    bool in_use = false;
    rs.read_bool(QStringLiteral("是否启用"), in_use);
    return in_use;
}

// The trimmed text is escaped for LIKE with '!' as the escape character and matched anywhere
// inside the mnemonic.
std::vector<SearchHit> search_accounts(Connection& c, const QString& text) {
    // No mnemonic code holds a control character: nothing to search for.
    if (platform::text::has_control_characters(text)) return {};
    Recordset rs(c);
    shell::open_recordset_sql(rs, "select 科目名称,记忆码 from 会计科目 where 记忆码 like '%" +
                                      platform::db::like_escape(text.trimmed()) + "%' escape '!'");
    std::vector<SearchHit> hits;
    hits.reserve(rs.record_count());
    for (; !rs.eof(); rs.move_next()) {
        SearchHit hit;
        rs.read_text(QStringLiteral("科目名称"), hit.name);
        rs.read_text(QStringLiteral("记忆码"), hit.mnemonic);
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::vector<ChartListRow> chart_list_rows(Connection& c) {
    Recordset rs(c);
    shell::open_recordset_sql(rs, "select 科目代码,科目名称,余额方向,数量,科目分类 from 会计科目 order by 科目代码");
    std::vector<ChartListRow> rows;
    rows.reserve(rs.record_count());
    for (; !rs.eof(); rs.move_next()) {
        ChartListRow row;
        rs.read_text(QStringLiteral("科目代码"), row.code);
        rs.read_text(QStringLiteral("科目名称"), row.name);
        rs.read_text(QStringLiteral("余额方向"), row.direction);
        rs.read_bool(QStringLiteral("数量"), row.quantity);
        rs.read_text(QStringLiteral("科目分类"), row.class_name);
        rows.push_back(std::move(row));
    }
    mark_leaf_rows(rows);
    return rows;
}

// Each row becomes a leaf when no name in the list begins with its name and "\".
void mark_leaf_rows(std::vector<ChartListRow>& rows) {
    std::vector<QString> names;
    names.reserve(rows.size());
    for (const ChartListRow& row : rows) names.push_back(row.name);
    const SubAccountIndex index(std::move(names));
    for (ChartListRow& row : rows) row.leaf = !index.has_sub_accounts(row.name);
}

// The guards run in order, and the first one with a nonzero count decides the refusal.
DeleteOutcome delete_account(Connection& c, const QString& name) {
    struct Guard {
        const char* sql;
        int name_uses;  // how many "?" of the query take the name
        DeleteOutcome refusal;
    };
    static constexpr std::array<Guard, 4> kGuards = {{
        {"select count(*) as jls from 会计科目 where 上级科目=?", 1, DeleteOutcome::has_children},
        {"select count(*) as jls from 明细账 where 科目=? and "
         "((摘要<>'年初余额' and 摘要<>'本月合计' and 摘要<>'本年累计' and 摘要<>'结转下年') or "
         "(摘要='年初余额' and (借方<>0 or 贷方<>0)))",
         1, DeleteOutcome::has_ledger_rows},
        {"select count(*) as jls from 账务初始化 where 科目=? and (年初余额<>0 or 借方累计<>0 or 贷方累计<>0)", 1,
         DeleteOutcome::has_opening},
        {"select count(*) as jls from 凭证库 where 科目1=? or 科目2=? or 科目3=? or 科目4=? or 科目5=? or "
         "科目6=? or 科目7=?",
         7, DeleteOutcome::on_vouchers},
    }};

    // The guards read inside the scope, so nothing can slip in between them
    // and the change; leaving early rolls back what little was done.
    platform::db::Transaction txn(c);
    // A carried-forward year is refused before any guard runs.
    if (shell::year_carried_forward(c)) return DeleteOutcome::year_closed;
    for (const Guard& guard : kGuards) {
        // QVariantList(n, name) repeats the name once for each "?", seven times for the voucher
        // columns.
        const std::optional<int> n = count_of(c, QString::fromUtf8(guard.sql), QVariantList(guard.name_uses, name));
        // A failed count stops the delete rather than counting as zero.
        if (!n) return DeleteOutcome::check_failed;
        if (*n > 0) return guard.refusal;
    }

    // Only the first row of the name goes: the tree item stood for one row.
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select * from 会计科目 where 科目名称=?"), {name})) return DeleteOutcome::failed;
    if (rs.eof()) return DeleteOutcome::not_found;
    if (!rs.delete_current()) return DeleteOutcome::failed;
    rs.close();
    // The zero rows the books may still hold for the account go with it.
    for (const char* table : {"科目余额表", "账务初始化", "明细账", "总账库"})
        if (!c.execute("delete from " + QString::fromUtf8(table) + " where 科目=?", {name}))
            return DeleteOutcome::failed;
    return txn.commit() ? DeleteOutcome::deleted : DeleteOutcome::failed;
}

// not_found has no message and gives an empty string. check_failed and failed share the message
// saying nothing changed.
QString delete_outcome_message(DeleteOutcome outcome, const QString& name) {
    switch (outcome) {
    case DeleteOutcome::deleted:
        return "已经成功删除 " + name + "科目！";
    case DeleteOutcome::has_children:
        return name + "   科目无法删除！（需先删除其下级科目）";
    case DeleteOutcome::has_ledger_rows:
        return name + "科目本年度有发生额或年初余额！无法删除！";
    case DeleteOutcome::has_opening:
        return name + "科目有年初余额数！无法删除！";
    case DeleteOutcome::on_vouchers:
        return name + "科目本月有凭证发生额！无法删除！";
    case DeleteOutcome::year_closed:
        return shell::kYearCarriedForwardMessage;
    case DeleteOutcome::check_failed:
    case DeleteOutcome::failed:
        return "删除 " + name + " 科目没有完成，账簿中的科目没有任何改变！";
    case DeleteOutcome::not_found:
        break;
    }
    return {};
}

// This marks the chart as confirmed in every row of 基本信息 and returns whether the statement ran.
bool confirm_chart(Connection& c) { return c.execute(QStringLiteral("update 基本信息 set 科目确认=1")); }

// A NULL parent never equals '' in SQL, so queries for top-level accounts with 上级科目=? and an empty
// parameter would otherwise miss those rows.
void repair_missing_parents(Connection& c) {
    shell::execute_sql(c, QStringLiteral("update 会计科目 set 上级科目='' where 上级科目 is null"));
}

}  // namespace accounts
