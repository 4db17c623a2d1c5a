/*
 * Reads the state of the books' open month and turns it into which workflow buttons are enabled.
 * read_flow_books checks a December for a carry-forward first and stops there when it finds one;
 * otherwise it reads the month's profit-and-loss residue and its voucher counts.
 * decide_flow_buttons maps those figures onto FlowButtons and the year_carried_forward flag.
 * read_flow_residue gives the residue alone, under the same December rule.
 */
#include "shell/flow_buttons.h"

#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/numbers.h"
#include "shell/carried_forward.h"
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

// This is the debit minus credit of accounts of class 损益类 (excluding names starting with 以前年度)
// over the month's rows. The 本月合计 and 本年累计 summary rows are left out so they are not counted
// twice. The end bound wraps December: for m=12 it is 1 January of y+1, and for m=5 it is 1 June
// of y.
double period_residue(platform::db::Connection& c, int y, int m) {
    return query_number(
        c,
        // The month as a date range, so the date index finds its rows.
        QStringLiteral("SELECT sum(借方)-sum(贷方) as 差 FROM 明细账 where 凭证日期>=%1 and 凭证日期<%2"
                       " and 科目 in (select 科目名称 from 会计科目 WHERE 科目分类='损益类' and 科目名称 not like "
                       "'以前年度%') and 摘要<>'本月合计' and 摘要<>'本年累计'")
            .arg(sql_date_literal(first_of_month(y, m)), sql_date_literal(first_of_month(m == 12 ? y + 1 : y, m % 12 + 1))),
        QStringLiteral("差"));
}

}  // namespace

FlowBooks read_flow_books(platform::db::Connection& c, platform::text::OleDate period) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(period, y, m, d);
    FlowBooks books;
    // Only a December can be carried forward. When it is, the function returns before the residue
    // and count queries run.
    if (m == 12) {
        books.carried_forward = year_carried_forward(c);
        if (books.carried_forward) return books;
    }
    books.residue = period_residue(c, y, m);
    // The three counts in one pass over the month's pages, found by date range.
    platform::db::Recordset rs(c);
    // Each comparison yields 1 or 0, so the sums count the rows whose 登账 is not '-' (posted) and
    // those whose 审核 is '-' (unaudited).
    const QString sql =
        QStringLiteral("select count(*) as zs, sum(登账<>'-') as dz, sum(审核='-') as sh from 凭证库"
                       " where 日期>=%1 and 日期<%2")
            .arg(sql_date_literal(first_of_month(y, m)), sql_date_literal(first_of_month(m == 12 ? y + 1 : y, m % 12 + 1)));
    double all = 0, posted = 0, unaudited = 0;
    // If the query fails, all three counts stay 0.
    if (rs.open(sql)) {
        rs.read_double(QStringLiteral("zs"), all);
        rs.read_double(QStringLiteral("dz"), posted);
        rs.read_double(QStringLiteral("sh"), unaudited);
    }
    books.all = static_cast<int>(all);
    books.posted = static_cast<int>(posted);
    books.unaudited = static_cast<int>(unaudited);
    return books;
}

double read_flow_residue(platform::db::Connection& c, platform::text::OleDate period) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(period, y, m, d);
    // The && means the carry-forward query only runs in December.
    return m == 12 && year_carried_forward(c) ? 0 : period_residue(c, y, m);
}

void decide_flow_buttons(const FlowBooks& books, int period_month, FlowButtons& b, int& year_carried_forward) {
    if (period_month == 12) {
        if (books.carried_forward) {
            b.post = b.carry = b.close = b.enter = b.audit = false;
            year_carried_forward = 1;
            return;
        }
        b.enter = true;
    }
    // A month that is not a carried-forward December is open: whatever a
    // December opened earlier in the run said is over.
    year_carried_forward = 0;
    // The residue settles carry first; the voucher checks below may then override it. For example,
    // with all=5, posted=5, unaudited=0 and residue 120, carry becomes true and close ends up as
    // !carry, which is false. So only carry is enabled.
    if (std::fabs(books.residue) > platform::text::kAmountTolerance) {
        b.carry = true;
        b.close = false;
    } else {
        b.carry = false;
    }
    // A month with no vouchers enables close and turns carry off, even when the residue is not
    // zero.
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
