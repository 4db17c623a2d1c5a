#include "review/account_summary.h"

#include "platform/db/recordset.h"

namespace review {

using platform::db::Recordset;
using platform::db::Transaction;

SummaryResult build_account_summary(Connection& c, const SummaryConditions& s, const ListOptions& options) {
    SummaryResult result;
    const QVariantList range{platform::text::ole_to_iso(s.from), platform::text::ole_to_iso(s.to)};
    {
        Transaction t(c);
        c.execute(QStringLiteral("delete from main.凭证临时"));
        // One row per line: the debit quantity counts only beside a debit
        // amount, the credit quantity only beside a credit amount.
        for (int k = 1; k <= 7; ++k)
            c.execute(QStringLiteral("insert into main.凭证临时(科目1,数量1,贷方金额2,借方金额1,贷方金额1,登账,审核) "
                                     "select 科目%1,iif(借方金额%1=0,0,数量%1),iif(贷方金额%1=0,0,数量%1),借方金额%1,"
                                     "贷方金额%1,登账,审核 from 凭证库 where 科目%1<>'' and 日期>=? and 日期<=?")
                          .arg(k),
                      range);
        if (s.top_level)
            c.execute(QStringLiteral("update main.凭证临时 set "
                                     "科目1=iif(instr(科目1,'\\')=0,科目1,left(科目1,instr(科目1,'\\')-1))"));
        if (!t.commit()) return result;
    }
    QString query = QStringLiteral(
        "select B.科目代码,A.科目1,sum(A.数量1) as jfsl,sum(A.贷方金额2) as dfsl,sum(A.借方金额1) as j1,"
        "sum(A.贷方金额1) as d1 from main.凭证临时 A,会计科目 B where A.科目1=B.科目名称");
    if (s.posted_only) query += QStringLiteral(" and A.登账<>'-'");
    if (s.audited_only) query += QStringLiteral(" and A.审核<>'-'");
    query += QStringLiteral(" group by B.科目代码,A.科目1 order by B.科目代码");
    Recordset rs(c);
    if (!rs.open(query)) return result;
    auto number = [&rs](const char* field) {
        double v = 0;
        rs.read_double(QString::fromLatin1(field), v);
        return v;
    };
    const int ad = options.amount_decimals, qd = options.quantity_decimals;
    for (; !rs.eof(); rs.move_next()) {
        SummaryRow row;
        rs.read_text(QStringLiteral("科目1"), row[0]);
        row[1] = amount_cell(number("jfsl"), qd);
        row[2] = amount_cell(number("dfsl"), qd);
        row[3] = total_cell(number("j1"), ad, options.yuan_sign);
        row[4] = total_cell(number("d1"), ad, options.yuan_sign);
        result.rows.push_back(std::move(row));
    }
    result.ok = true;
    return result;
}

}  // namespace review
