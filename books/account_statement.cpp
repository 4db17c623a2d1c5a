/*
 * Builds one account's statement across the year chain. read_chain_moves gathers the account's
 * rows, and a running debit-minus-credit balance is recomputed over them, replacing the balance
 * and direction read from the ledger. When asked, rows up to the last zero balance are dropped.
 * 账龄分析表 is then emptied and refilled inside one transaction, so the aging rows that share it are
 * replaced.
 */
#include "books/account_statement.h"

#include <cmath>

#include "platform/db/connection.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"

namespace books {

// For example, "应收账款" with customer "甲" gives "应收账款\甲", while "应收账款\甲" is returned as it stands.
QString statement_account(const QString& analysed, const QString& customer) {
    return analysed.contains(u'\\') ? analysed : analysed + u'\\' + customer;
}

StatementOutcome build_account_statement(Connection& open_year, const YearChain& chain, const QString& account,
                                         bool from_last_settled) {
    StatementOutcome outcome;
    std::vector<LedgerMove> moves;
    if (!read_chain_moves(open_year, chain, {account}, moves, outcome.failed_file)) return outcome;
    double b = 0;
    size_t from = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
        LedgerMove& m = moves[i];
        b += m.debit - m.credit;
        m.balance = std::fabs(b);
        m.direction = b > 1e-7 ? QStringLiteral("借") : b < -1e-7 ? QStringLiteral("贷") : QStringLiteral("平");
        // `from` ends one past the last settled row. Balances 100, 0, 50 give from = 2, which
        // keeps only the last row.
        if (m.direction == QStringLiteral("平")) from = i + 1;
    }
    // Without the flag, every row since the first year of the chain is kept.
    if (!from_last_settled) from = 0;
    outcome.rows.assign(std::make_move_iterator(moves.begin() + qsizetype(from)), std::make_move_iterator(moves.end()));

    // The delete and the inserts share this transaction, so `ok` depends on the commit.
    platform::db::Transaction t(open_year);
    shell::execute_sql(open_year, QStringLiteral("delete * from 账龄分析表"));
    const QString sql = QStringLiteral(
        "insert into 账龄分析表(凭证日期,凭证编号,摘要,科目,借方,贷方,方向,余额) values(?,?,?,?,?,?,?,?)");
    for (const LedgerMove& m : outcome.rows)
        if (!open_year.execute(sql, {platform::text::ole_to_iso(m.date), m.number, m.summary, m.account, m.debit,
                                     m.credit, m.direction, m.balance}))
            break;
    outcome.ok = t.commit();
    return outcome;
}

}  // namespace books
