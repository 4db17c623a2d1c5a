#pragma once
#include "rename_books_fixture.h"

namespace accounts {

// A set in its third month: January and February posted and closed, a
// carry-forward voucher each month, the March vouchers audited but not posted.
class ReinitTest : public bookstest::BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        exec("insert into 基本信息(单位名称,启用日期,是否启用,会计期间,科目确认) values('测试公司',#2024-1-1#,true,#2024-3-1#,1)");
        exec("update 会计科目 set 是否启用=true where 科目名称 in ('库存现金','主营业务收入')");
        page(1, 1, 1, "收款", "王五", "张三");
        page(1, 1, 2, "收款", "王五", "张三");
        page(1, 2, 1, "自动结转凭证", "王五", "张三");
        page(1, 2, 2, "结转收入", "王五", "张三");
        page(2, 2, 1, "付款", "王五", "张三");  // the number of January's generated voucher, in February
        page(2, 3, 1, "付款", "王五", "张三");
        page(2, 3, 2, "自动结转凭证", "王五", "张三");  // typed by hand: only a later page carries the summary
        page(3, 1, 1, "收款", "-", "-");
        for (const char* sql : {"insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2024-1-5#,1,'收款','库存现金',100)",
                                "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方) values(#2024-1-31#,9999,'本月合计','库存现金',100)",
                                "insert into 总账库(凭证日期,摘要,科目,借方) values(#2024-1-31#,'本月合计','库存现金',100)",
                                "insert into 科目余额表(科目,余额,方向) values('库存现金',100,'借')",
                                "insert into 账务初始化(科目,年初余额,方向年初) values('库存现金',500,'借')",
                                "insert into 结转损益(需要结转的科目,对应科目) values('主营业务收入','本年利润')"})
            exec(sql);
    }
    void page(int month, int number, int page_no, const char* summary, const char* posted, const char* audited) {
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into 凭证库(日期,月编号,页号,摘要1,科目1,借方金额1,编制,审核,登账)"
                                               " values(#2024-%1-10#,?,?,?,'库存现金',100,'李四',?,?)")
                                    .arg(month),
                                {number, page_no, summary, audited, posted}));
    }
};

}  // namespace accounts
