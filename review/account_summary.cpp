#include "review/account_summary.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/db/recordset.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/exact_sum.h"

namespace review {

using platform::db::Recordset;

namespace {

struct Sums {
    platform::text::CompensatedSum debit_quantity, credit_quantity, debit, credit;
};

}  // namespace

SummaryResult build_account_summary(Connection& c, const SummaryConditions& s, const ListOptions& options) {
    SummaryResult result;
    if (!c.is_open()) return result;
    // The lines of the range in one pass over the pages, each page read
    // once, summed per account name. A year holds hundreds of thousands of
    // lines, so the pass steps the statement itself instead of holding every
    // page in a recordset.
    QString query = QStringLiteral("select ");
    for (int k = 1; k <= 7; ++k)
        query += QStringLiteral("科目%1,借方金额%1,贷方金额%1,数量%1").arg(k) + (k < 7 ? u',' : u' ');
    query += QStringLiteral("from 凭证库 where 日期>=?1 and 日期<=?2");
    if (s.posted_only) query += QStringLiteral(" and 登账<>'-'");
    if (s.audited_only) query += QStringLiteral(" and 审核<>'-'");
    std::unordered_map<std::string, Sums> sums;
    {
        sqlite3* db = c.handle();
        const QByteArray sql = query.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            platform::db::report_sql_failure(query, QString::fromUtf8(sqlite3_errmsg(db)));
            return result;
        }
        const QByteArray from = platform::text::ole_to_iso(s.from).toUtf8(), to = platform::text::ole_to_iso(s.to).toUtf8();
        sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int k = 0; k < 7; ++k) {
                const int col = 4 * k;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                std::string_view name(text ? text : "", size_t(sqlite3_column_bytes(st, col)));
                if (name.empty()) continue;
                // the top-level summary: the name before its first "\"
                if (s.top_level) name = name.substr(0, name.find('\\'));
                const double d = sqlite3_column_double(st, col + 1), cr = sqlite3_column_double(st, col + 2),
                             q = sqlite3_column_double(st, col + 3);
                Sums& sum = sums[std::string(name)];
                // a quantity counts on the debit side beside a debit amount,
                // on the credit side beside a credit amount
                if (d != 0) sum.debit_quantity.add(q);
                if (cr != 0) sum.credit_quantity.add(q);
                sum.debit.add(d);
                sum.credit.add(cr);
            }
        }
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        if (!error.isEmpty()) {
            platform::db::report_sql_failure(query, error);
            return result;
        }
    }
    // Accounts the chart has, in code order; other names drop out.
    struct Listed {
        QString code, name;
        const Sums* sums;
    };
    std::vector<Listed> listed;
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 科目代码,科目名称 from 会计科目"))) return result;
    for (; !rs.eof(); rs.move_next()) {
        QString code, name;
        rs.read_text(QStringLiteral("科目名称"), name);
        const auto it = sums.find(name.toStdString());
        if (it == sums.end()) continue;
        rs.read_text(QStringLiteral("科目代码"), code);
        listed.push_back({code, name, &it->second});
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.code, a.name) < std::tie(b.code, b.name);
    });
    const int ad = options.amount_decimals, qd = options.quantity_decimals;
    for (const Listed& l : listed) {
        result.rows.push_back({l.name, amount_cell(l.sums->debit_quantity.value(), qd),
                               amount_cell(l.sums->credit_quantity.value(), qd),
                               total_cell(l.sums->debit.value(), ad, options.yuan_sign),
                               total_cell(l.sums->credit.value(), ad, options.yuan_sign)});
    }
    result.ok = true;
    return result;
}

}  // namespace review
