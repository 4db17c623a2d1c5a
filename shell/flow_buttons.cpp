#include "shell/flow_buttons.h"

#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace shell {

namespace {

// A count or a sum of one query; 0 when the query fails or gives no value.
double query_number(platform::db::Connection& c, const QString& sql, const QString& column) {
    platform::db::Recordset rs(c);
    double value = 0;
    if (rs.open(sql)) rs.read_double(column, value);
    return value;
}

platform::text::OleDate first_of_month(int year, int month) {
    platform::text::OleDate d = 0;
    platform::text::ole_from_ymd(year, month, 1, d);
    return d;
}

int query_count(platform::db::Connection& c, const QString& sql) {
    return static_cast<int>(query_number(c, sql, QStringLiteral("zs")));
}

}  // namespace

FlowBooks read_flow_books(platform::db::Connection& c, platform::text::OleDate period) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(period, y, m, d);
    FlowBooks books;
    if (m == 12) {
        books.carried_forward =
            query_count(c, QStringLiteral("select count(*) as zs  from 总账库 where  MONTH(凭证日期)=12 and "
                                          "摘要='结转下年'")) > 0;
        if (books.carried_forward) return books;
    }
    // The month as a date range, so the date indexes find its rows.
    const QString first = sql_date_literal(first_of_month(y, m));
    const QString next = sql_date_literal(first_of_month(m == 12 ? y + 1 : y, m % 12 + 1));
    books.residue = query_number(
        c,
        QStringLiteral("SELECT sum(借方)-sum(贷方) as 差 FROM 明细账 where 凭证日期>=%1 and 凭证日期<%2"
                       " and 科目 in (select 科目名称 from 会计科目 WHERE 科目分类='损益类' and 科目名称 not like "
                       "'以前年度%') and 摘要<>'本月合计' and 摘要<>'本年累计'")
            .arg(first, next),
        QStringLiteral("差"));
    const QString pages = QStringLiteral("select count(*) as zs  from 凭证库 where  日期>=%1 and 日期<%2").arg(first, next);
    books.all = query_count(c, pages);
    books.posted = query_count(c, pages + QStringLiteral(" and  登账<>'-'"));
    books.unaudited = query_count(c, pages + QStringLiteral(" and 审核='-'"));
    return books;
}

void decide_flow_buttons(const FlowBooks& books, int period_month, FlowButtons& b, int& year_carried_forward) {
    if (period_month == 12) {
        if (books.carried_forward) {
            b.post = b.carry = b.close = b.enter = b.audit = false;
            year_carried_forward = 1;
            return;
        }
        b.enter = true;
        year_carried_forward = 0;
    }
    if (std::fabs(books.residue) > platform::text::kAmountTolerance) {
        b.carry = true;
        b.close = false;
    } else {
        b.carry = false;
    }
    if (books.all == 0) {
        b.close = true;
        b.audit = b.post = b.carry = false;
    } else if (books.unaudited > 0) {
        b.audit = true;
        b.close = b.post = b.carry = false;
    } else if (books.posted < books.all) {
        b.post = true;
        b.close = b.audit = b.carry = false;
    } else {
        b.close = !b.carry;
        b.audit = b.post = false;
    }
}

}  // namespace shell
