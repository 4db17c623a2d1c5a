/*
 * Validates typed account names, builds full names from a parent part and an own name, and inserts
 * new chart rows, with optional mirror rows under 主营业务成本 and 库存商品 for sub-accounts of 主营业务收入.
 * add_account first refuses names holding control characters or a "\". It then refuses a
 * carried-forward year and an existing full name. Only after those checks does it open a
 * transaction, insert the account and then each chosen mirror. A mirror whose full name exists is
 * skipped and listed; the account itself is still added.
 */
#include "accounts/account_add.h"

#include "accounts/account_codes.h"
#include "platform/text/names.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/mnemonic.h"

namespace accounts {
namespace {

constexpr char16_t kFullWidthSpace = u'\u3000';
// Only the half-width space and the ideographic space count, so tabs and line breaks are kept,
// unlike with QString::trimmed.
bool is_blank(QChar c) { return c == u' ' || c == kFullWidthSpace; }

// mirror_name replaces exactly this many leading characters, so every name it maps must begin with
// this text.
const QString kRevenue = QStringLiteral("主营业务收入");

// 是否启用 is written as the literal false, so every added account and mirror starts not in use; the
// eight parameters follow the column list in order.
void insert_account_row(Connection& c, const AccountRow& r) {
    shell::execute_sql(c,
                       "insert into 会计科目 (科目代码,科目名称,上级科目,科目分类,余额方向,是否启用,科目级别,数量,记忆码)"
                       " values (?,?,?,?,?,false,?,?,?)",
                       {r.code, r.name, r.parent, r.account_class, r.direction, r.level, r.quantity, r.mnemonic});
}

}  // namespace

QString trim_blanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

bool has_name_separator(const QString& typed_name) { return typed_name.contains(u'\\'); }

// The first failing check wins, so a blank name is reported before a control character or a
// missing direction.
QString name_and_direction_problem(const QString& typed_name, const QString& direction) {
    if (trim_blanks(typed_name).isEmpty()) return QStringLiteral("请输入科目名称 ！");
    if (platform::text::has_control_characters(typed_name)) return platform::text::kControlCharactersRefusal;
    if (has_name_separator(typed_name)) return kBackslashInNameRefusal;
    if (direction.isEmpty()) return QStringLiteral("请选择余额方向 ！");
    return {};
}

// For example, 管理费用 gives 管理费用\, to which the trimmed own name is appended to form the full name.
QString parent_part(const QString& parent) { return parent.isEmpty() ? QString() : parent + u'\\'; }

bool has_mirrors(const QString& parent_part) { return parent_part.startsWith(kRevenue); }

// For example, with top 库存商品, 主营业务收入\甲产品 becomes 库存商品\甲产品, and the parent 主营业务收入 itself becomes
// 库存商品.
QString mirror_name(const QString& top, const QString& revenue_name) { return top + revenue_name.mid(kRevenue.size()); }

// mid(4) keeps every group after the first. For example, 6001001 with a top code of 6401 gives
// 6401001.
QString mirror_code(Connection& c, const QString& top, const QString& code) { return account_code(c, top) + code.mid(4); }

std::optional<AccountRow> read_account_row(Connection& c, const QString& full_name) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select * from 会计科目 where 科目名称=?"), {full_name});
    if (rs.eof()) return std::nullopt;
    AccountRow r;
    rs.read_text(QStringLiteral("科目代码"), r.code);
    rs.read_text(QStringLiteral("科目名称"), r.name);
    rs.read_text(QStringLiteral("上级科目"), r.parent);
    rs.read_text(QStringLiteral("科目分类"), r.account_class);
    rs.read_text(QStringLiteral("余额方向"), r.direction);
    rs.read_int(QStringLiteral("科目级别"), r.level);
    rs.read_bool(QStringLiteral("数量"), r.quantity);
    rs.read_text(QStringLiteral("记忆码"), r.mnemonic);
    return r;
}

bool account_exists(Connection& c, const QString& full_name) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select 科目名称 from 会计科目 where 科目名称=?"), {full_name});
    return !rs.eof();
}

// The control-character refusal returns a default AddResult: outcome failed and no skipped
// mirrors.
AddResult add_account(Connection& c, const NewAccount& account, MirrorChoice mirrors) {
    // The window has refused such a name already; nothing reaches a statement.
    if (platform::text::has_control_characters(account.name)) return {};
    if (has_name_separator(account.name)) return {AddResult::Outcome::separator_in_name, {}};
    // Trimming comes after the separator check, which looks at the name as typed.
    const QString name = trim_blanks(account.name);
    const QString part = parent_part(account.parent);
    AccountRow row{account.code,      part + name,       account.parent,
                   account.account_class, account.direction, account.level,
                   account.quantity,  shell::account_mnemonic_code(QString(part.trimmed() + name))};
    AddResult result;
    // Both refusals come before the transaction opens, so neither writes anything.
    if (shell::year_carried_forward(c)) {
        result.outcome = AddResult::Outcome::year_closed;
        return result;
    }
    if (account_exists(c, row.name)) {
        result.outcome = AddResult::Outcome::duplicate;
        return result;
    }
    // This drops the caller's mirror choice for any account not under 主营业务收入.
    if (!has_mirrors(part)) mirrors = {};

    shell::Transaction add(c);
    insert_account_row(c, row);
    const auto add_mirror = [&](const QString& top, const QString& account_class, bool quantity) {
        AccountRow m{mirror_code(c, top, row.code),
                     mirror_name(top, row.name),
                     mirror_name(top, row.parent),
                     account_class,
                     QStringLiteral("借"),
                     row.level,
                     quantity,
                     {}};
        // Unlike the account's own mnemonic, a mirror's is computed from its untouched full name.
        m.mnemonic = shell::account_mnemonic_code(m.name);
        if (account_exists(c, m.name))
            result.skipped_mirrors.append(m.name);
        else
            insert_account_row(c, m);
    };
    if (mirrors.cost) add_mirror(kCostTop, row.account_class, false);
    if (mirrors.stock) add_mirror(kStockTop, QStringLiteral("资产类"), true);
    // The outcome depends only on the commit, so a failed statement inside the transaction reports
    // failed.
    result.outcome = add.commit() ? AddResult::Outcome::added : AddResult::Outcome::failed;
    // Skipped names are kept only when the add went through.
    if (result.outcome == AddResult::Outcome::failed) result.skipped_mirrors.clear();
    return result;
}

}  // namespace accounts
