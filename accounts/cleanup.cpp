/*
 * Finds sub-accounts nothing uses any more, deletes chosen accounts, and rebuilds missing parents.
 * unused_accounts first refills two work tables in one transaction: per-account sums from each
 * usage source, then one row per account with a non-zero total. It then selects the chart's names
 * outside that set and outside every guard. delete_accounts clears a list of names from the chart
 * and from each table keyed by account. add_missing_parents is independent of the other two.
 */
#include "accounts/cleanup.h"

#include <QSet>

#include <algorithm>

#include "accounts/name_columns.h"
#include "shell/db_access.h"

namespace accounts {
namespace {

// The sums per account and source, one statement per source. Magnitudes are
// summed: an amount and its red-ink reversal still name the account.
QStringList usage_statements() {
    QStringList sql{QStringLiteral(
        "insert into 清理临时表(科目,借方,贷方) select 科目,sum(abs(借方)),sum(abs(贷方)) from 明细账 group by 科目")};
    for (int line = 1; line <= 7; ++line)
        sql.append(QStringLiteral("insert into 清理临时表(科目,借方,贷方) select 科目%1,sum(abs(借方金额%1)),"
                                  "sum(abs(贷方金额%1)) from 凭证库 group by 科目%1")
                       .arg(line));
    // The opening balance goes to the debit or the credit side by 方向年初. Level rows add nothing, so
    // they are skipped.
    sql.append(QStringLiteral("insert into 清理临时表(科目,借方,贷方) select 科目,iif(方向年初='借',年初余额,0),"
                              "iif(方向年初='贷',年初余额,0) from 账务初始化 where 方向年初<>'平'"));
    return sql;
}

}  // namespace

QStringList unused_accounts(Connection& c) {
    {
        // Work tables only: one transaction spares a commit per statement.
        shell::Transaction fill(c);
        shell::execute_sql(c, QStringLiteral("delete * from 清理临时表"));
        shell::execute_sql(c, QStringLiteral("delete * from 报表临时1"));
        for (const QString& sql : usage_statements()) shell::execute_sql(c, sql);
        // Collapses the sources into one row per account. For example, 明细账 giving 0/0 and 凭证库
        // giving 0/50 for one account yields 0/50, so the account counts as in use.
        shell::execute_sql(c, QStringLiteral("insert into 报表临时1(科目,借方,贷方) select 科目,sum(借方),sum(贷方) from 清理临时表 group by 科目"));
        shell::execute_sql(c, QStringLiteral("delete * from 报表临时1 where 借方=0 and 贷方=0"));
        fill.commit();
    }
    // A parent that holds no value would make "not in" exclude every account.
    shell::Recordset rs(c);
    // Top-level names hold no "\", so the instr test keeps sub-accounts only. Predefined accounts
    // and every account named as a parent are excluded as well.
    QString sql = QStringLiteral("select 科目名称 from 会计科目 where 科目名称 not in (select 科目 from 报表临时1)"
                                 " and instr(科目名称,'\\')<>0 and 系统预设=false"
                                 " and 科目名称 not in (select distinct 上级科目 from 会计科目 where 上级科目 is not null)");
    // Stock-out notes and asset cards go on naming their accounts.
    for (const NameColumn& nc : account_name_columns()) {
        // Only the document columns guard here; the books and voucher columns already fed 报表临时1.
        // Table and column names come from the fixed list, not from user text.
        if (nc.role != NameColumnRole::documents) continue;
        sql += QStringLiteral(" and 科目名称 not in (select %2 from %1 where %2 is not null)")
                   .arg(QString::fromUtf8(nc.table), QString::fromUtf8(nc.column));
    }
    shell::open_recordset_sql(rs, sql + QStringLiteral(" order by 科目名称"));
    QStringList names;
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("科目名称"), name);
        names.append(name);
    }
    return names;
}

bool delete_accounts(Connection& c, const QStringList& names, const std::function<void(const QString&)>& deleting) {
    static const QString kStatements[] = {
        QStringLiteral("delete * from 会计科目 where 科目名称=?"), QStringLiteral("delete * from 账务初始化 where 科目=?"),
        QStringLiteral("delete * from 明细账 where 科目=?"),       QStringLiteral("delete * from 总账库 where 科目=?"),
        QStringLiteral("delete * from 试算平衡表 where 科目=?"),   QStringLiteral("delete * from 科目余额表 where 科目=?"),
    };
    shell::Transaction cleanup(c);
    for (const QString& name : names) {
        // After a failure, the remaining names are not attempted.
        if (cleanup.failed()) break;
        if (deleting) deleting(name);
        // Each name is bound as a parameter, and its chart row goes first, then the five keyed
        // tables. The same name runs through all six statements.
        for (const QString& sql : kStatements) shell::execute_sql(c, sql, {name});
    }
    return cleanup.commit();
}

int add_missing_parents(Connection& c) {
    QSet<QString> seen;
    int inserted = 0;
    bool failed = false;
    // Level 3 runs first, so a parent it inserts at level 2 is seen by the level-2 query if that
    // parent's own parent is missing too. A chain missing two links is then rebuilt in one call.
    // Empty parents are excluded by the query.
    for (int level : {3, 2}) {
        shell::Recordset rs(c);
        shell::open_recordset_sql(rs,
                                  QStringLiteral("select 科目代码,上级科目,科目分类,余额方向,系统预设 from 会计科目"
                                                 " where 科目级别=? and 上级科目<>''"
                                                 " and 上级科目 not in (select 科目名称 from 会计科目)"),
                                  {level});
        for (; !rs.eof(); rs.move_next()) {
            QString code, parent, account_class, direction;
            bool predefined = false;
            rs.read_text(QStringLiteral("科目代码"), code);
            rs.read_text(QStringLiteral("上级科目"), parent);
            rs.read_text(QStringLiteral("科目分类"), account_class);
            rs.read_text(QStringLiteral("余额方向"), direction);
            rs.read_bool(QStringLiteral("系统预设"), predefined);
            // Several children of one missing parent: the first one makes it.
            if (seen.contains(parent)) continue;
            seen.insert(parent);
            // The new row's parent is the text before the last "\"; with no "\" it is empty. The
            // code drops the child's last three characters, so "112200101" gives "112200"; a code
            // shorter than three characters gives an empty code.
            const qsizetype cut = parent.lastIndexOf(u'\\');
            if (c.execute(QStringLiteral("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,系统预设)"
                                         " values(?,?,?,?,?,?,?)"),
                          {code.first(std::max<qsizetype>(0, code.size() - 3)), parent,
                           cut < 0 ? QString() : parent.first(cut), account_class, direction, level - 1, predefined}))
                ++inserted;
            else
                failed = true;
        }
    }
    // One failed insert makes the whole result -1, even when other parents were inserted.
    return failed ? -1 : inserted;
}

}  // namespace accounts
