#include "accounts/reinitialise.h"

#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/messages.h"

namespace accounts {

bool reinitialise_books(Connection& c) {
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

void reinitialise_account_set(QWidget* owner, Connection& main_connection) {
    if (!shell::require_login(owner)) return;
    if (!shell::store_and_ask(
            owner, QStringLiteral("套账启用后一般不能再更改初始化数据！重新初始化将删除所有账簿数据,但会保留你辛苦录入的凭证"
                                  "（不含自动结转损益的凭证）及初始化时录入的数据,你可通过『凭证记账+结转损益+期末结账』"
                                  "操作快速回到目前状态!真的需要重新初始化吗?")))
        return;
    if (!reinitialise_books(main_connection)) {
        shell::store_and_inform(owner, QStringLiteral("重新初始化没有完成，账套数据没有任何改变！"));
        return;
    }
    shell::store_and_inform(owner, QStringLiteral("重新初始化执行结束!保留了你辛苦录入的凭证,你可通过登账+结账操作快速回到目前"
                                                  "状态!现在请退出重新登录系统!"));
    platform::ui::end_program();
}

}  // namespace accounts
