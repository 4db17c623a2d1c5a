#include "accounts/reinitialise.h"

#include <QDir>
#include <QFileInfo>

#include "shell/db_access.h"
#include "shell/set_hold.h"

namespace accounts {

bool reinitialise_books(Connection& c) {
    // Never under another program working on the same year.
    const shell::ProgramHold hold(QFileInfo(c.path()).dir().dirName());
    if (!hold.ok()) return false;
    shell::Transaction reset(c);
    // A voucher is every page of one month with one number: number*100+month
    // names one voucher (a month is 1 to 12).
    static const char* const kStatements[] = {
        "update 会计科目 set 是否启用=false",
        "update 基本信息 set 会计期间=启用日期,是否启用=false,科目确认=0",
        "delete * from 科目余额表",
        "delete * from 明细账",
        "delete * from 总账库",
        "delete * from 凭证库 where 月编号*100+month(日期) in"
        " (select 月编号*100+month(日期) from 凭证库 where 摘要1='自动结转凭证')",
        "update 凭证库 set 登账='-'",
    };
    for (const char* sql : kStatements) {
        if (reset.failed()) break;
        shell::execute_sql(c, QString::fromUtf8(sql));
    }
    return reset.commit();
}

}  // namespace accounts
