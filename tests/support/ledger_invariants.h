#pragma once
// What the ledger tables must hold after any posting, closing or undo, as
// plain SQL over a connection to a year data set. Each check gives one line
// per violation (empty: the books keep it):
//   - per account, the opening row "年初余额" is its first row (by 凭证日期,
//     then 编号), and an account with rows has exactly one;
//   - for every closed month (from the start month to the month before
//     基本信息.会计期间), every account with rows has exactly one "本月合计"
//     and one "本年累计" dated the month's last day;
//   - 总账库 equals the regrouping of 明细账's marker rows by date, summary
//     and top-level account ("年初余额" and "结转下年" netted to one side);
//     groups of zeros may be missing from it;
//   - 科目余额表 equals its balance formula over its opening and
//     year-to-date columns;
//   - the posted rows of 明细账 are exactly the rows of the posted pages of
//     凭证库 (one per line with an account and not both amounts);
//   - the opening and posted rows' debits equal their credits within 1e-7.
#include <QStringList>

namespace platform::db {
class Connection;
}

namespace testsupport {

QStringList ledger_order_violations(platform::db::Connection& c);
QStringList month_marker_violations(platform::db::Connection& c);
QStringList general_ledger_violations(platform::db::Connection& c);
QStringList balance_table_violations(platform::db::Connection& c);
QStringList posted_page_violations(platform::db::Connection& c);
QStringList trial_balance_violations(platform::db::Connection& c);

// All of them.
QStringList ledger_invariant_violations(platform::db::Connection& c);

}  // namespace testsupport
