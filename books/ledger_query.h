#pragma once
// What the ledger window asks of the books before it builds a page: the rows
// of one account in the detail ledger 明细账 or the general ledger 总账库, the
// kind of book an account gets, the sibling list, the cash and bank accounts,
// and the checks of the query's dates. Account names reach SQL only as bound
// values or escaped like patterns.
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace books {

using platform::db::Connection;
using platform::text::OleDate;

// One row of 明细账 or 总账库 as the books read it (总账库 has no quantities
// and leaves 凭证编号 unwritten: both read 0 there).
struct LedgerRow {
    int id = 0;  // 编号
    OleDate date = 0;
    int voucher_number = 0;
    QString summary;
    QString account;
    double quantity_debit = 0;
    double debit = 0;
    double quantity_credit = 0;
    double credit = 0;
};

enum class LedgerTable { detail, general };  // 明细账, 总账库

// The rows of `account` dated from `from` to `to` (both included), by date
// and then 编号, the order in which posting and closing wrote them. A failing
// query shows the SQL error box and gives no rows.
std::vector<LedgerRow> read_ledger_rows(Connection& c, const QString& account, OleDate from, OleDate to,
                                        LedgerTable table = LedgerTable::detail);

// The 明细账 rows of every account under `account` (names beginning with
// "<account>\"), dated from `from` to `to`, by date and then 编号.
std::vector<LedgerRow> read_rows_under(Connection& c, const QString& account, OleDate from, OleDate to);

// Book kinds, which are also the first words of the window's caption.
inline const QString kThreeColumnBook = QStringLiteral("三栏账");
inline const QString kQuantityBook = QStringLiteral("数量账");
inline const QString kMultiColumnBook = QStringLiteral("多栏账");

// True when no account of the chart lies below `account` (no name begins
// with the name and "\").
bool ledger_account_is_leaf(Connection& c, const QString& account);

// The book of an account in the detail-ledger mode: a leaf gets the
// three-column ledger, or the quantity ledger when it keeps quantities; an
// account with sub-accounts the multi-column ledger when some account whose
// name begins with its name lies at least one level deeper, else (levels
// that do not fit the names) the three-column ledger. An unknown name is a
// leaf without quantities.
QString decide_ledger_kind_for_account(Connection& c, const QString& account);

// Whether the account has more direct sub-accounts than `limit`.
bool too_many_multi_column_children(Connection& c, const QString& account, int limit);

// The accounts whose 上级科目 is `parent`, by code and name, trimmed.
QStringList sibling_accounts(Connection& c, const QString& parent);

// The cash and bank accounts a journal may show: every account whose full
// name begins with 库存现金, 现金 or 银行存款 and that is no account's parent,
// in the order the database gives them.
QStringList cash_bank_accounts(Connection& c);

// The date checks of a query, in their order: the start year must be the
// period's year ("只能查本会计年度数据！"), the end year not before the start
// year ("日期范围错误！"); only the years count. The refusal text, or empty.
QString check_ledger_dates(OleDate start, OleDate end, OleDate period);

// The goods report covers one month: the refusal text when the two dates lie
// in different months, else empty.
QString check_goods_report_dates(OleDate start, OleDate end);

inline const QString kNoAccountChosen = QStringLiteral("请先选择会计科目！");
inline const QString kTooManySubAccounts = QStringLiteral(
    "你选择的科目下级明细科目过多，请通过选择最明细科目查询三栏账!明细过多生成多栏可能会导致死机。"
    "确需查询多栏，可到套账设置窗口修改多栏账最多查询明细栏目数。");

}  // namespace books
