/*
 * Turns the opening figures saved in 账务初始化 into the starting books. enable_account_set reads the
 * start date first, because the ledger rows are dated from the globals it sets. It then runs three
 * steps in one transaction. The rows marked with voucher number 9999 feed the general ledger, and
 * 科目余额表 decides which accounts are marked in use, so the steps must keep their order.
 */
#include "accounts/enable_set.h"

#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"

namespace accounts {

namespace {

// A start in January has no earlier months to total, so only a start from February on needs 本年累计
// rows.
bool year_to_date_rows_wanted() {
    int year = 0, month = 0, day = 0;
    platform::text::ymd_from_ole(g_start_date, year, month, day);
    return month >= 2;
}

// If 启用日期 cannot be read, set_start_dates is not called and the login context keeps its dates.
void read_start_dates(Connection& c) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("select * from 基本信息 "));
    platform::text::OleDate start = g_start_date;
    if (rs.read_date(QStringLiteral("启用日期"), start)) shell::set_start_dates(start);
}

}  // namespace

void write_opening_ledger_rows(Connection& c, const OpeningRows& rows) {
    // 明细账 is emptied completely, so a repeated run does not duplicate opening rows.
    shell::execute_sql(c, QStringLiteral("delete * from 明细账"));
    const bool year_to_date = year_to_date_rows_wanted();
    // %1 takes a date literal. The voucher number 9999 is what build_opening_general_ledger
    // selects on.
    const QString insert = QStringLiteral("insert into 明细账(凭证日期 ,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)  values(%1,9999,?,?,?,?,?,?)");
    const QString opening_insert = insert.arg(shell::sql_date_literal(g_start_year_first_day));
    const QString year_to_date_insert = insert.arg(shell::sql_date_literal(g_day_before_start));
    for (const OpeningRow& row : rows) {
        // "-" rows carry no figures and write nothing.
        if (row[kOpeningBalanceColumn] == kNoFigures) continue;
        const OpeningFigures f = figures_of_row(row);
        // A "平" direction puts zeros on both sides of the opening row. The year-to-date row always
        // takes the row's totals.
        const bool debit = f.direction == u"借";
        const bool credit = f.direction == u"贷";
        shell::execute_sql(c, opening_insert,
                           {QStringLiteral("年初余额"), row[kAccountColumn], debit ? f.opening_quantity : 0.0,
                            debit ? f.opening_balance : 0.0, credit ? f.opening_quantity : 0.0,
                            credit ? f.opening_balance : 0.0});
        if (year_to_date)
            shell::execute_sql(c, year_to_date_insert,
                               {QStringLiteral("本年累计"), row[kAccountColumn], f.debit_quantity, f.debit_total,
                                f.credit_quantity, f.credit_total});
    }
}

// Balances are signed with debit as positive, then split into direction and magnitude. For
// example, 方向年初 贷, 年初余额 100, 借方累计 30 and 贷方累计 50 give -100+30-50 = -120, hence 方向 贷 and 余额 120.
void build_account_balances(Connection& c) {
    for (const char* sql : {
             "delete * from 科目余额表",
             "insert into 科目余额表 select * from 账务初始化",
             "update 科目余额表 set 数量=iif(方向年初='借',数量年初+数量借-数量贷,-数量年初+数量借-数量贷),"
             "余额=iif(方向年初='借',年初余额+借方累计-贷方累计,-年初余额+借方累计-贷方累计)",
             // Amounts within 1e-7 are equal: what binary fractions leave of
             // figures that net to nothing is a level balance of 0.
             "update 科目余额表 set 方向='借' where 余额>0.0000001",
             "update 科目余额表 set 方向='贷' where 余额<-0.0000001",
             "update 科目余额表 set 方向='平',余额=0 where abs(余额)<=0.0000001",
             "update 科目余额表 set 余额=Abs(余额),数量=Abs(数量)",
         })
        shell::execute_sql(c, QString::fromUtf8(sql));
}

// 总账过渡 maps each account to the text before its first "\", so "应收账款\甲公司" sums into "应收账款".
void build_opening_general_ledger(Connection& c) {
    shell::execute_sql(c, QStringLiteral("delete * from 总账过渡"));
    shell::execute_sql(c, QStringLiteral(
        "insert into 总账过渡(凭证日期 ,摘要,科目,借方,贷方) select 凭证日期 ,摘要,"
        "iif(instr(科目,'\\')=0,科目,left(科目,instr(科目,'\\')-1)) AS 科目1,借方,贷方 from 明细账 where  凭证编号=9999"));
    shell::execute_sql(c, QStringLiteral("delete * from 总账库"));
    const QString sums = QStringLiteral(
        "INSERT INTO 总账库 ( 凭证日期, 摘要, 科目, 借方, 贷方) SELECT 凭证日期, 摘要, 科目, sum(借方), sum(贷方) "
        "FROM 总账过渡 where 摘要='%1' GROUP BY 凭证日期, 摘要, 科目");
    shell::execute_sql(c, sums.arg(QStringLiteral("年初余额")));
    // Only the opening rows are netted: debit 300 and credit 120 become debit 180 and credit 0.
    // 本年累计 rows keep both sides.
    shell::execute_sql(c, QStringLiteral("update 总账库 set 借方=iif(借方-贷方>=0,借方-贷方,0),"
                                         "贷方=iif(借方-贷方<0,贷方-借方,0) where 摘要='年初余额'"));
    if (year_to_date_rows_wanted()) shell::execute_sql(c, sums.arg(QStringLiteral("本年累计")));
}

bool enable_account_set(Connection& c, const OpeningRows& rows) {
    read_start_dates(c);
    shell::Transaction change(c);
    write_opening_ledger_rows(c, rows);
    build_account_balances(c);
    build_opening_general_ledger(c);
    // Any non-zero figure in 科目余额表 marks the account in use. Accounts with no row there keep their
    // mark.
    shell::execute_sql(c, QStringLiteral("update 会计科目 set 是否启用=true  where 科目名称 in (select 科目 from 科目余额表  where  "
                                         "年初余额<>0 or 借方累计<>0 or 贷方累计<>0 or 余额<>0) "));
    shell::execute_sql(c, QStringLiteral("update 基本信息 set 是否启用=true"));
    return change.commit();
}

}  // namespace accounts
