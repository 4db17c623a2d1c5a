#include "accounts/windows/reinitialise_command.h"

#include <QAction>

#include "accounts/windows/window_openers.h"
#include "platform/ui/script.h"
#include "../rename_books_fixture.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"

namespace accounts {
namespace {

using platform::ui::Answer;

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

TEST_F(ReinitTest, ReturnsTheSetToBeforeEnablingKeepingTypedVouchersAndOpeningFigures) {
    const QStringList opening = rows("select * from 账务初始化");
    const QStringList carry_list = rows("select * from 结转损益");

    ASSERT_TRUE(reinitialise_books(db_));

    EXPECT_EQ(rows("select 会计期间,启用日期,是否启用,科目确认 from 基本信息"),
              QStringList{"2024-01-01|2024-01-01|False|0"});
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 是否启用=true"), 0);
    for (const char* table : {"明细账", "总账库", "科目余额表"})
        EXPECT_EQ(number(QStringLiteral("select count(*) as n from %1").arg(table)), 0) << table;
    // Generated vouchers go whole, the hand-typed ones stay with their audit marks.
    EXPECT_EQ(rows("select month(日期),月编号,页号,摘要1,审核,登账 from 凭证库 order by 日期,月编号,页号"),
              QStringList({"1|1|1|收款|张三|-", "1|1|2|收款|张三|-", "2|2|1|付款|张三|-", "3|1|1|收款|-|-"}));
    EXPECT_EQ(rows("select * from 账务初始化"), opening);
    EXPECT_EQ(rows("select * from 结转损益"), carry_list);
}

TEST_F(ReinitTest, FailureChangesNothingAndTheProgramGoesOn) {
    g_logged_in = 1;
    const QStringList before = everything();
    make_fail("update of 登账 on 凭证库");  // the last step
    platform::ui::Script ui;
    ui.answer(Answer::yes);

    reinitialise_account_set(nullptr, db_);

    EXPECT_EQ(everything(), before);
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "重新初始化没有完成，账套数据没有任何改变！");
    EXPECT_TRUE(ui.end_requests().empty());
}

TEST_F(ReinitTest, MenuAsksFirstAndEndsTheProgramAfterTheReset) {
    platform::ui::Script ui;
    const QStringList before = everything();

    reinitialise_account_set(nullptr, db_);  // nobody logged in
    g_logged_in = 1;
    ui.answer(Answer::no);
    reinitialise_account_set(nullptr, db_);
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(ui.end_requests().empty());

    ui.answer(Answer::yes);
    reinitialise_account_set(nullptr, db_);
    ASSERT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(ui.boxes()[0].text, "请先选择套账并登陆！");
    EXPECT_EQ(ui.boxes()[1].caption, "询问");
    EXPECT_TRUE(ui.boxes()[2].text.startsWith("套账启用后一般不能再更改初始化数据！"));
    EXPECT_EQ(ui.boxes()[3].text,
              "重新初始化执行结束!保留了你辛苦录入的凭证,你可通过登账+结账操作快速回到目前状态!现在请退出重新登录系统!");
    EXPECT_EQ(g_last_message, ui.boxes()[3].text);
    EXPECT_EQ(ui.end_requests().size(), 1u);
    EXPECT_EQ(number("select count(*) as n from 明细账"), 0);
}

TEST_F(ReinitTest, SupervisorMenuItemsRunOnTheMainWindowsConnection) {
    accounts::install_window_openers();
    platform::ui::Script ui;
    shell::主窗口 w;  // its creation runs the (cancelled) selection
    g_set_folder = charttest::kFolder;
    g_logged_in = 1;
    g_user_role = 1;
    ASSERT_TRUE(w.connect_main_connection());

    ui.answer(Answer::yes);
    w.menu_item(QStringLiteral("重新初始化"))->trigger();
    EXPECT_EQ(ui.end_requests().size(), 1u);
    EXPECT_EQ(number("select count(*) as n from 明细账"), 0);

    w.menu_item(QStringLiteral("清理不用科目,提高运行速度"))->trigger();
    EXPECT_TRUE(ui.dialogs().contains("清理不再使用的科目，有利于提高运行速度"));
    for (const char* opener : {"会计科目窗口", "重新初始化", "清理不再使用的科目，有利于提高运行速度"})
        shell::set_window_opener(QString::fromUtf8(opener), nullptr);
}

}  // namespace
}  // namespace accounts
