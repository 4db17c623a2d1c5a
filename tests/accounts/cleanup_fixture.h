#pragma once
#include "platform/db/sql_text.h"
#include "rename_books_fixture.h"

namespace accounts {

// Sub-accounts of 银行存款 in every way of being used or not.
class CleanupTest : public bookstest::BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        const char* banks[] = {"工行", "建行", "农行", "中行", "交行", "招行"};
        for (const char* bank : banks) add_account("1002001", "银行存款\\" + QString::fromUtf8(bank), "银行存款", "资产类", 1);
        add_account("1002009001", "银行存款\\招行\\一分行", "银行存款\\招行", "资产类", 2);
        for (const char* sql : {
                 // 工行: only in a voucher not yet posted, on its fourth line.
                 "insert into 凭证库(月编号,科目4,贷方金额4) values(1,'银行存款\\工行',50)",
                 // 建行: equal movement on both sides.
                 "insert into 明细账(科目,借方,贷方) values('银行存款\\建行',100,0)",
                 "insert into 明细账(科目,借方,贷方) values('银行存款\\建行',0,100)",
                 // 交行: an opening balance.
                 "insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\交行',20,'贷')",
                 // 农行: named with zero amounts only, and rows in every table keyed by account.
                 "insert into 凭证库(月编号,科目1) values(2,'银行存款\\农行')",
                 "insert into 账务初始化(科目,年初余额,方向年初) values('银行存款\\农行',0,'平')",
                 "insert into 明细账(科目) values('银行存款\\农行')",
                 "insert into 总账库(科目) values('银行存款\\农行')",
                 "insert into 试算平衡表(科目) values('银行存款\\农行')",
                 "insert into 科目余额表(科目) values('银行存款\\农行')",
                 // 中行 and 招行\一分行: nothing at all; 招行 has a sub-account.
                 "insert into 科目余额表(科目) values('银行存款\\中行')",
             })
            exec(sql);
    }

    int rows_naming(const char* table, const char* column, const QString& name) {
        return number(QStringLiteral("select count(*) as n from %1 where %2=").arg(table, column) +
                      platform::db::sql_quote(name));
    }
};

}  // namespace accounts
