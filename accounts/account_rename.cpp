#include "accounts/account_rename.h"


#include <memory>

#include "accounts/account_add.h"
#include "accounts/account_codes.h"
#include "platform/text/names.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/mnemonic.h"
#include "accounts/name_columns.h"

namespace accounts {
namespace {

// The columns a rename rewrites, in the order they are carried.
std::vector<NameColumn> carried_columns() {
    std::vector<NameColumn> columns;
    for (const NameColumn& nc : account_name_columns())
        if (nc.carried_on_rename) columns.push_back(nc);
    return columns;
}

// The rows of a name and of its descendants. Names compare as GBK bytes, so
// the descendants (old + "\" + anything) are exactly the names from old + "\"
// up to, not including, old + "]" ("]" follows "\" in byte order): an index
// range, and no LIKE, whose wildcards and ASCII case folding would match
// names that are no descendants.
QString carry_statement(const NameColumn& nc) {
    return QStringLiteral("update %1 set %2=?&mid(%2,len(?)+1) where %2=? or (%2>=? and %2<?)")
        .arg(QString::fromUtf8(nc.table), QString::fromUtf8(nc.column));
}


}  // namespace

bool carry_account_names(Connection& c, const std::vector<NameChange>& changes, const RenameProgress& progress) {
    shell::Transaction carry(c);
    static const std::vector<NameColumn> columns = carried_columns();
    const int total = static_cast<int>(changes.size() * columns.size());
    int done = 0;
    for (const NameChange& change : changes) {
        const QVariantList params{change.new_name, change.old_name, change.old_name, change.old_name + u'\\',
                                  change.old_name + u']'};
        for (const NameColumn& nc : columns) {
            if (carry.failed()) return false;
            shell::execute_sql(c, carry_statement(nc), params);
            if (progress) progress(++done, total);
        }
    }
    return carry.commit();
}

QString later_year_rename_message(int later_year) {
    return QStringLiteral("%1年度的套账已经存在，本年度的科目改名不会带到以后年度，不能在这里改名！"
                          "请登陆%1年度的套账修改科目名称。")
        .arg(later_year);
}

ChangeResult change_account(Connection& c, const AccountChange& change, const RenameProgress& progress) {
    ChangeResult result;
    // The window has refused such a name already; nothing reaches a statement.
    if (platform::text::has_control_characters(change.typed_name)) return result;
    const QString name = trim_blanks(change.typed_name);
    const QString new_name = change.parent_part + name;
    const bool renamed = new_name != change.old_name;
    if (renamed && has_name_separator(change.typed_name)) {
        result.outcome = ChangeResult::Outcome::separator_in_name;
        return result;
    }
    if (renamed) {
        if (const int later = shell::later_year_of(c)) {
            result.outcome = ChangeResult::Outcome::later_year;
            result.later_year = later;
            return result;
        }
    }
    if (renamed && account_exists(c, new_name)) {
        result.outcome = ChangeResult::Outcome::duplicate;
        return result;
    }

    shell::Transaction save(c);
    shell::execute_sql(c, QStringLiteral("update 会计科目 set 科目代码=?,科目名称=?,余额方向=?,数量=?,记忆码=? where 科目名称=?"),
                       {change.code, new_name, change.direction, change.quantity,
                        shell::account_mnemonic_code(QString(change.parent_part.trimmed() + name)), change.old_name});
    std::vector<NameChange> carried;
    if (renamed) carried.push_back({change.old_name, new_name});
    if (has_mirrors(change.parent_part)) {
        for (const QString& top : {kCostTop, kStockTop}) {
            const NameChange mirror{mirror_name(top, change.old_name), mirror_name(top, new_name)};
            // Two accounts of one full name would merge their books: such a mirror keeps its name.
            if (renamed && account_exists(c, mirror.new_name)) {
                result.skipped_mirrors.append(mirror.new_name);
                continue;
            }
            shell::execute_sql(c, QStringLiteral("update 会计科目 set 科目代码=?,科目名称=? where 科目名称=?"),
                               {mirror_code(c, top, change.code), mirror.new_name, mirror.old_name});
            if (renamed) carried.push_back(mirror);
        }
    }
    carry_account_names(c, carried, progress);
    if (save.commit()) {
        result.outcome = ChangeResult::Outcome::saved;
    } else {
        result.skipped_mirrors.clear();
    }
    return result;
}

}  // namespace accounts
