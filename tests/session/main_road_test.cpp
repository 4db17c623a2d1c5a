// The main road of a new user, as a person takes it on the real program: a
// new set with a typed start date, the login, a sub-account in the chart,
// balanced opening figures and the enabling; after the restart three
// vouchers (one of two pages) through the day dialog, the account picker and
// typed amounts; audit, posting, the carry-forward, the month-end closing,
// the month's balance sheet and a backup. Every window must open in front
// and take the input; the data set must hold what was typed.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "session/session.h"

namespace {

using session::Session;
using session::Window;

// The main window's title, waited for after the restart.
const QString kProgram = QStringLiteral("Varnel V2015.12.02");
// The set's name; the data set file is named from it with the start year, and the backup zips
// start with it.
const QString kSet = QStringLiteral("华兴商贸");
// One password serves as the supervisor's password, its confirmation and every login.
const QString kPassword = QStringLiteral("abc123");

// Opens the first listed set and logs in with kPassword; it returns once the login window has
// gone, and callers wait for the main window themselves.
void login(Session& s) {
    s.step("open the set and log in");
    const Window sets = s.wait_front(QStringLiteral("选择账套"));
    // The first item is taken whatever its text, so this relies on the list holding the set just
    // made.
    s.click_item(sets, QStringLiteral("套账列表框"), s.items(sets, QStringLiteral("套账列表框")).at(0).text);
    s.click(sets, QStringLiteral("打开"));
    const Window login = s.wait_front(QStringLiteral("登陆"));
    // Only the password is typed; the user name is left as the login window shows it.
    s.type_into(login, QStringLiteral("密码框"), kPassword);
    s.click(login, QStringLiteral("登陆"));
    s.wait_window_gone(login);
}

TEST(MainRoad, NewSetToBalanceSheetAndBackup) {
    Session s;

    // ----- the new set
    s.step("new set");
    const Window sets = s.wait_front(QStringLiteral("选择账套"));
    s.click(sets, QStringLiteral("新建"));
    const Window created = s.wait_front(QStringLiteral("新建套账"));
    s.type_into(created, QStringLiteral("单位名称编辑框"), QStringLiteral("华兴商贸有限公司"));
    s.type_into(created, QStringLiteral("套账名称编辑框"), kSet);
    s.type_into(created, QStringLiteral("管理员名编辑框"), QStringLiteral("张三"));
    s.type_into(created, QStringLiteral("管理密码编辑框"), kPassword);
    s.type_into(created, QStringLiteral("密码效验编辑框"), kPassword);
    // Tab selects the year of the start date; the date is typed section by section.
    s.key("Tab");
    // The start date is typed with slashes, and the box must show it that way before 确定.
    s.type(QStringLiteral("2015/1/1"));
    s.wait_text(created, QStringLiteral("启用日期框"), QStringLiteral("2015/1/1"));
    s.click(created, QStringLiteral("确定"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("新套账创建成功"));
    // The data set is named after the set with the start year in brackets: 华兴商贸(2015).
    const QString data_set = s.data_set(kSet + "(2015)");
    ASSERT_TRUE(QFile::exists(data_set)) << data_set.toStdString();
    // The stored 启用日期 reads 2015-01-01 although it was typed as 2015/1/1.
    EXPECT_EQ(s.query("select 单位名称, 启用日期 from 基本信息", data_set),
              (std::vector<QStringList>{{QStringLiteral("华兴商贸有限公司"), QStringLiteral("2015-01-01")}}));

    login(s);

    // ----- a sub-account in the chart
    s.step("a sub-account of 银行存款");
    const Window opening = s.wait_front(QStringLiteral("账务初始化窗口"));
    s.click(opening, QStringLiteral("科目设置"));
    const Window chart = s.wait_front(QStringLiteral("会计科目窗口"));
    // 银行存款 must be selected first: 增加下级科目 adds the sub-account under the selected item.
    s.click_item(chart, QStringLiteral("资产类树型框"), QStringLiteral("银行存款"));
    s.click(chart, QStringLiteral("增加下级科目"));
    // This dialog shows no picture on a real X server (it stays black), so
    // only its place in front and its input are checked.
    const Window account = s.wait_window(QStringLiteral("科目设置窗口"));
    s.expect_front(account);
    s.type_into(account, QStringLiteral("科目名称编辑框"), QStringLiteral("工商银行"));
    s.click(account, QStringLiteral("借方单选框"));
    s.click(account, QStringLiteral("确定"));
    s.wait_window_gone(account);
    s.expect_front(chart);
    // The sub-account is stored under its full name, the parent and the child joined by a
    // backslash.
    s.wait_rows("select 1 from 会计科目 where 科目代码 = '1002001' and 科目名称 = '银行存款\\工商银行'", 1, data_set);

    s.step("confirm the chart");
    // Confirming the chart asks a question (answered 是) and then reports the result (answered 确定),
    // in that order.
    s.click(chart, QStringLiteral("按钮3"));
    s.answer_box(QStringLiteral("是"), QStringLiteral("是否现在就要确认科目"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("科目已确认"));
    s.wait_window_gone(chart);
    // The opening window takes the keyboard back (it sometimes stayed
    // inactive when the chart closed).
    s.expect_front(opening);

    // ----- balanced opening figures
    const auto opening_figure = [&](const QString& name, const QString& amount, const QString& side) {
        s.step("opening figure of " + name);
        // The row is scrolled into view first, so the click on its second column reaches it.
        s.scroll_to_item(opening, QStringLiteral("超级列表框"), name);
        s.click_item(opening, QStringLiteral("超级列表框"), name, 2);
        const Window entry = s.wait_front(QStringLiteral("初始化录入窗口"));
        s.type_into(entry, QStringLiteral("编辑框1"), amount);
        s.click(entry, side);
        // From the two calls and the query below, 单选框1 sets the debit side (借) and 单选框2 the credit
        // side (贷).
        s.click(entry, QStringLiteral("按钮1"));
        s.wait_window_gone(entry);
    };
    opening_figure(QStringLiteral("银行存款\\工商银行"), "50000", QStringLiteral("单选框1"));
    opening_figure(QStringLiteral("实收资本"), "50000", QStringLiteral("单选框2"));
    // 50000 on the debit side against 50000 on the credit side, so the label reads 借贷平.
    s.wait_text(opening, QStringLiteral("是否平标签"), QStringLiteral("借贷平"));

    s.step("save the opening figures");
    s.click(opening, QStringLiteral("保存修改"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("保存成功"));
    // Only accounts with a non-zero 年初余额 are read, in 科目 order, so exactly these two rows must
    // come back.
    EXPECT_EQ(s.query("select 科目, 年初余额, 方向年初 from 账务初始化 where 年初余额 <> 0 order by 科目", data_set),
              (std::vector<QStringList>{{QStringLiteral("实收资本"), "50000.0", QStringLiteral("贷")},
                                        {QStringLiteral("银行存款\\工商银行"), "50000.0", QStringLiteral("借")}}));

    // ----- enabling: parameters, the backup settings, the restart
    s.step("enable the set");
    // Enabling runs through a fixed chain: the question, the parameters, the backup settings and
    // two notices; each box is answered in the order it appears.
    s.click(opening, QStringLiteral("启用套账"));
    s.answer_box(QStringLiteral("是"), QStringLiteral("是否启用当前套账"));
    const Window parameters = s.wait_front(QStringLiteral("套账参数设置"));
    s.click(parameters, QStringLiteral("确定"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("设置成功"));
    const Window backup_settings = s.wait_front(QStringLiteral("备份"));
    s.click(backup_settings, QStringLiteral("确定"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("已成功备份"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("请重新运行程序并登录"));
    // The program ends by itself after the last notice and must exit with 0; the data set is read
    // only after it has gone.
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.query_value("select 是否启用 from 基本信息", data_set), "1");

    s.step("restart");
    // The same session is started again, with the same home and data set.
    s.start();
    login(s);
    const Window main = s.wait_front(kProgram);
    // After the restart the period label shows the set's first month, 2015年1月.
    s.wait_text(main, QStringLiteral("透明标签6"), QStringLiteral("2015年1月"), true);

    // ----- three vouchers
    s.step("the voucher window");
    s.click(main, QStringLiteral("编制凭证按钮"));
    const Window v = s.wait_front(QStringLiteral("凭证窗口"));

    // Only the day is typed; the date box must then show it within January 2015, e.g. 12 gives
    // 2015年1月12日.
    const auto new_voucher = [&](int day) {
        s.step(QStringLiteral("a new voucher of the %1th").arg(day));
        s.click(v, QStringLiteral("新建凭证"));
        const Window days = s.wait_front(QStringLiteral("凭证日期窗口"));
        s.type_into(days, QStringLiteral("日期输入框"), QString::number(day));
        s.click(days, QStringLiteral("确定"));
        s.wait_window_gone(days);
        s.wait_text(v, QStringLiteral("日期编辑框"), QStringLiteral("2015年1月%1日").arg(day));
    };
    // The account through the picker's search by the initials of its name.
    const auto pick = [&](int row, const QString& initials, const QString& account) {
        s.click(v, QStringLiteral("科目%1编辑框").arg(row));
        const Window picker = s.wait_front(QStringLiteral("会计科目窗口"));
        s.type_into(picker, QStringLiteral("编辑框2"), initials);
        s.wait_until("the search finds " + account, [&] {
            for (const session::Item& i : s.items(picker, QStringLiteral("查找科目超级列表框")))
                if (i.text == account) return true;
            return false;
        });
        s.double_click_item(picker, QStringLiteral("查找科目超级列表框"), account);
        s.wait_window_gone(picker);
        s.wait_text(v, QStringLiteral("科目%1编辑框").arg(row), account);
    };
    const auto amount = [&](int row, bool debit, const QString& value) {
        // The box name is built from the side and the row: row 2 on the credit side gives
        // 贷方金额2编辑框.
        const QString box = QStringLiteral("%1金额%2编辑框").arg(debit ? QStringLiteral("借方") : QStringLiteral("贷方")).arg(row);
        s.type_into(v, box, value);
    };
    const auto summary = [&](int row, const QString& text) {
        s.type_into(v, QStringLiteral("摘要%1编辑框").arg(row), text);
    };
    const auto save = [&] {
        s.step("save the voucher");
        s.click(v, QStringLiteral("保存"));
        s.answer_box(QStringLiteral("确定"), QStringLiteral("保存成功"));
    };

    // The sub-account's full name, as the chart stores it.
    const QString bank = QStringLiteral("银行存款\\工商银行");
    new_voucher(5);
    summary(1, QStringLiteral("提取现金"));
    s.step("the first account through the picker's tree");
    {
        s.click(v, QStringLiteral("科目1编辑框"));
        const Window picker = s.wait_front(QStringLiteral("会计科目窗口"));
        // A click selects 库存现金 before the double click picks it.
        s.click_item(picker, QStringLiteral("资产类树型框"), QStringLiteral("库存现金"));
        s.double_click_item(picker, QStringLiteral("资产类树型框"), QStringLiteral("库存现金"));
        s.wait_window_gone(picker);
        s.wait_text(v, QStringLiteral("科目1编辑框"), QStringLiteral("库存现金"));
    }
    amount(1, true, "2000");
    s.click(v, QStringLiteral("摘要2编辑框"));  // takes the summary of the line above
    s.wait_text(v, QStringLiteral("摘要2编辑框"), QStringLiteral("提取现金"));
    s.step("the bank sub-account through the picker's tree");
    {
        s.click(v, QStringLiteral("科目2编辑框"));
        const Window picker = s.wait_front(QStringLiteral("会计科目窗口"));
        // A child of a closed branch is not shown, so the branch is opened and the test waits for
        // the child before the double click.
        s.expand_item(picker, QStringLiteral("资产类树型框"), QStringLiteral("银行存款"));
        s.wait_until("the branch of 银行存款 opens", [&] {
            return s.item(picker, QStringLiteral("资产类树型框"), bank).shown;
        });
        s.double_click_item(picker, QStringLiteral("资产类树型框"), bank);
        s.wait_window_gone(picker);
        s.wait_text(v, QStringLiteral("科目2编辑框"), bank);
    }
    amount(2, false, "2000");
    save();

    new_voucher(12);
    summary(1, QStringLiteral("销售商品收款"));
    // gsyh, typed as initials, finds the bank sub-account.
    pick(1, "gsyh", bank);
    amount(1, true, "11300");
    s.click(v, QStringLiteral("摘要2编辑框"));
    pick(2, "zyywsr", QStringLiteral("主营业务收入"));
    amount(2, false, "11300");
    save();

    // Two pages: a page takes seven lines before the next one is added.
    new_voucher(20);
    summary(1, QStringLiteral("支付办公费"));
    // Seven debit lines of 100 fill the first page; from the second row on, a click on the summary
    // box takes the summary of the line above.
    for (int row = 1; row <= 7; ++row) {
        if (row > 1) s.click(v, QStringLiteral("摘要%1编辑框").arg(row));
        pick(row, "glfy", QStringLiteral("管理费用"));
        amount(row, true, "100");
    }
    s.step("the second page");
    // 标签4 shows the page number, 2 once the page has been added.
    s.click(v, QStringLiteral("添加页"));
    s.wait_text(v, QStringLiteral("标签4"), "2");
    summary(1, QStringLiteral("支付办公费"));
    pick(1, "glfy", QStringLiteral("管理费用"));
    amount(1, true, "100");
    s.click(v, QStringLiteral("摘要2编辑框"));
    pick(2, "gsyh", bank);
    // The credit of 800 balances the eight debit lines of 100 across both pages.
    amount(2, false, "800");
    save();

    s.step("the vouchers in the data set");
    // Voucher 3 has one row per page: page 1 holds 0.0 in its credit and totals, and page 2 holds
    // both totals of 800.
    EXPECT_EQ(s.query("select 月编号, 日期, 页号, 总页号, 科目1, 借方金额1, 科目2, 贷方金额2, 借方合计, 贷方合计 "
                      "from 凭证库 order by 月编号, 页号", data_set),
              (std::vector<QStringList>{
                  {"1", "2015-01-05", "1", "1", QStringLiteral("库存现金"), "2000.0", bank, "2000.0", "2000.0", "2000.0"},
                  {"2", "2015-01-12", "1", "1", bank, "11300.0", QStringLiteral("主营业务收入"), "11300.0", "11300.0", "11300.0"},
                  // The voucher's totals are kept with its last page.
                  {"3", "2015-01-20", "1", "2", QStringLiteral("管理费用"), "100.0", QStringLiteral("管理费用"), "0.0", "0.0", "0.0"},
                  {"3", "2015-01-20", "2", "2", QStringLiteral("管理费用"), "100.0", bank, "800.0", "800.0", "800.0"}}));
    // 按钮2 closes the voucher window.
    s.click(v, QStringLiteral("按钮2"));
    s.wait_window_gone(v);

    // ----- audit and posting
    const auto audit_and_post = [&](int vouchers) {
        s.step("audit");
        s.click(main, QStringLiteral("审核凭证按钮"));
        const Window audit = s.wait_front(QStringLiteral("凭证窗口"));
        s.click(audit, QStringLiteral("审撤全部"));
        s.answer_box(QStringLiteral("确定"), QStringLiteral("审核】全毕"));
        s.click(audit, QStringLiteral("按钮2"));
        s.wait_window_gone(audit);
        // Every voucher row must carry the supervisor 张三 as its auditor; the check compares two
        // counts, so it needs no fixed number of rows.
        EXPECT_EQ(s.query_value("select count(*) from 凭证库 where 审核 = '张三'", data_set),
                  s.query_value("select count(*) from 凭证库", data_set));

        s.step("posting");
        s.click(main, QStringLiteral("凭证登账按钮"));
        const Window posting = s.wait_front(QStringLiteral("凭证登帐"));
        s.click(posting, QStringLiteral("将已审核凭证按编号登账"));
        // The label counts the vouchers by number, not by page: 3 for the three vouchers above,
        // four pages in all.
        s.wait_text(posting, QStringLiteral("已被登账数标签"), QString::number(vouchers));
        s.click(posting, QStringLiteral("按钮1"));
        s.wait_window_gone(posting);
        EXPECT_EQ(s.query_value("select count(*) from 凭证库 where 登账 = '张三'", data_set),
                  s.query_value("select count(*) from 凭证库", data_set));
    };
    audit_and_post(3);

    // ----- carry-forward
    s.step("carry-forward");
    // The carry-forward button is waited for before it is clicked.
    s.wait_control(main, QStringLiteral("结转损益按钮"));
    s.click(main, QStringLiteral("结转损益按钮"));
    const Window carry = s.wait_front(QStringLiteral("结转损益"));
    s.click(carry, QStringLiteral("结转损益"));
    // The carry-forward's vouchers are numbered after the three entered, so one with 月编号 above 3
    // shows that it has written them.
    s.wait_rows("select 1 from 凭证库 where 月编号 > 3", 1, data_set);
    // The program ends the carry-forward either with a modal 信息 box or by showing the 图片框jzsy
    // picture; either counts as done.
    s.wait_until("the carry-forward is done", [&] {
        if (const auto box = s.find_window(QStringLiteral("信息")); box && box->modal) return true;
        const auto now = s.find_window(QStringLiteral("结转损益"));
        const session::Control* done = now ? now->find(QStringLiteral("图片框jzsy")) : nullptr;
        return done && done->visible;
    });
    if (const auto box = s.find_window(QStringLiteral("信息")); box && box->modal) s.answer_box(QStringLiteral("确定"));
    s.click(carry, QStringLiteral("按钮1"));
    s.wait_window_gone(carry);
    // The carry-forward's vouchers need audit and posting unless the set
    // parameters make them audited and posted.
    if (s.query_value("select count(*) from 凭证库 where 登账 <> '张三'", data_set) != "0") {
        // Distinct voucher numbers, the same figure the posting window counts.
        const int vouchers = s.query_value("select count(distinct 月编号) from 凭证库", data_set).toInt();
        audit_and_post(vouchers);
    }

    // ----- month-end closing
    s.step("month-end closing");
    s.click(main, QStringLiteral("期末结账按钮"));
    const Window closing = s.wait_front(QStringLiteral("期末结账"));
    s.click(closing, QStringLiteral("期末结账"));
    // Month-end closing moves 会计期间 to 2015-02-01, and the main window's period label follows.
    s.wait_until("the period moves to February", [&] {
        return s.query_value("select 会计期间 from 基本信息", data_set) == "2015-02-01";
    });
    s.wait_text(main, QStringLiteral("透明标签6"), QStringLiteral("2015年2月"), true);
    s.click(closing, QStringLiteral("按钮1"));
    s.wait_window_gone(closing);

    // ----- the balance sheet of January
    s.step("the balance sheet");
    s.click(main, QStringLiteral("图形按钮5"));
    const Window sheet = s.wait_front(QStringLiteral("资产负债表"));
    // January 2015 is asked for explicitly, because the period is already February.
    s.type_into(sheet, QStringLiteral("年份编辑框"), "2015");
    s.type_into(sheet, QStringLiteral("月份编辑框"), "1");
    s.click(sheet, QStringLiteral("计算按钮"));
    const QString grid = QStringLiteral("报表表格");
    const int rows = s.wait_control(sheet, grid).raw["rows"].toInt();
    int total_row = 0;
    // 资产总计 is looked for by its text in column 1, because its row number is not fixed.
    for (int r = 1; r <= rows && !total_row; ++r)
        if (s.cell(sheet, grid, r, 1).text == QStringLiteral("资产总计")) total_row = r;
    ASSERT_GT(total_row, 0) << "no row 资产总计 in the balance sheet";
    // Cash 2000 and the bank 50000 - 2000 + 11300 - 800; the capital and this year's profit.
    s.wait_until("the total of the assets", [&] { return s.cell(sheet, grid, total_row, 3).text == "60500.00"; });
    // The other side: capital 50000 plus the profit of 11300 − 800 = 10500 also gives 60500; the
    // assets are 2000 in cash plus 58500 in the bank.
    EXPECT_EQ(s.cell(sheet, grid, total_row, 7).text, "60500.00");
    // Scrolled into view and clicked, to check that the sheet takes a click on its figures.
    s.scroll_to_cell(sheet, grid, total_row, 3);
    s.click_cell(sheet, grid, total_row, 3);
    s.click(sheet, QStringLiteral("关闭按钮"));
    s.wait_window_gone(sheet);

    // ----- backup
    s.step("backup");
    // One second back, so a zip written within the same second as this line still counts as new.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    s.menu(main, {QStringLiteral("其 它"), QStringLiteral("备份数据,以防丢失")});
    const Window backup = s.wait_front(QStringLiteral("备份"));
    s.click(backup, QStringLiteral("确定"));
    s.answer_box(QStringLiteral("确定"), QStringLiteral("成功备份"));
    bool fresh_zip = false;
    // Any non-empty zip starting with the set's name and written since `before` is accepted,
    // whatever its exact name.
    for (const QFileInfo& f : QDir(s.home() + QStringLiteral("/备份")).entryInfoList({kSet + "*.zip"}, QDir::Files))
        fresh_zip = fresh_zip || (f.size() > 0 && f.lastModified() >= before);
    EXPECT_TRUE(fresh_zip) << "no new backup in " << s.home().toStdString();
    // The backup window may still be open after the notice; it is closed only if so.
    if (const auto still = s.find_window(QStringLiteral("备份"))) {
        s.click(*still, QStringLiteral("关闭"));
        s.wait_window_gone(*still);
    }

    s.step("the close button ends the program");
    // Closing the main window must end the program with exit code 0.
    s.close_window(main);
    EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
