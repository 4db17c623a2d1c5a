// A quantity line of a voucher entered by the keyboard alone, under a real
// X server with real input: the account typed into its cell, Tab, the
// amount, Tab; the stock dialog comes up in front with the typed amount,
// takes the quantity by the keyboard, and the quantity is stored with the
// voucher.
//
// The books: those of the voucher entry sessions (voucher_entry_books.cpp),
// February 2015 open, voucher 1 of 2月20日; the product it prints is a
// stock account kept in quantities.
#include <gtest/gtest.h>

#include "session/session.h"

namespace {

using session::Session;
using session::Window;

const QString kMainTitle = QStringLiteral("Varnel V2015.12.02");

class VoucherQuantitySession : public testing::Test {
protected:
    VoucherQuantitySession() : s(session::Options{session::Program::quillan, {}, false}) {
        int status = -1;
        goods = s.x_command({"sh", "-c", "exec \"$0\" \"$1\" 2>>\"$2\"",
                             QStringLiteral(VARNEL_SESSION_BUILD_DIR) + "/bin/voucher_entry_books", s.run_dir(),
                             s.output_dir() + "/books.log"},
                            std::chrono::seconds(120), &status)
                    .trimmed();
        if (status != 0 || goods.isEmpty()) s.fail(QStringLiteral("the books were not made (status %1)").arg(status));
        s.start();
        s.step("log in as 张会计");
        Window sets = s.wait_window("选择账套");
        s.click_item(sets, "套账列表框", s.items(sets, "套账列表框").at(0).text);
        s.click(sets, "打开");
        Window login = s.wait_window("登陆");
        s.type_into(login, "密码框", "books");
        s.click(login, "登陆");
        main = s.wait_window(kMainTitle);
        s.expect_front(main);
    }

    void wait_focus(const Window& w, const QString& control) {
        s.wait_until(control + " has the focus", [&] { return s.window(w).find(control)->focus; });
    }
    // Types into the focus cell and checks that it landed in `cell`.
    void type_in(const Window& w, const QString& cell, const QString& text) {
        wait_focus(w, cell);
        s.type(text);
        s.wait_text(w, cell, text);
    }

    Session s;
    QString goods;  // a stock account kept in quantities
    Window main;
};

TEST_F(VoucherQuantitySession, QuantityOfAStockLineEnteredByTheKeyboard) {
    s.step("the voucher window, a new voucher of 2月20日");
    s.menu(main, {"作 账", "审核凭证"});
    const Window vouchers = s.wait_front("凭证窗口");
    s.wait_text(vouchers, "月编号编辑框", "1");
    s.click(vouchers, "新建凭证");
    // The day dialog has no caption: known by its name; Enter is its 确定.
    Window day;
    s.wait_until("the day dialog is shown", [&] {
        for (const Window& w : s.windows())
            if (w.name == "凭证日期窗口" && !w.rect.isEmpty()) {
                day = w;
                return s.x_command({"xwininfo", "-id", QString::number(w.id)}).contains("IsViewable");
            }
        return false;
    });
    s.expect_front(day);
    s.key("Return");
    s.wait_window_gone(day);
    s.wait_text(vouchers, "月编号编辑框", "2");

    s.step("summary, Tab, the stock account, Tab, 11000, Tab: the receipt dialog comes up");
    type_in(vouchers, "摘要1编辑框", "进货");
    s.key("Tab");
    type_in(vouchers, "科目1编辑框", goods);
    s.key("Tab");
    type_in(vouchers, "借方金额1编辑框", "11000");
    s.key("Tab");
    const Window receipt = s.wait_front("入库");
    EXPECT_EQ(receipt.find("金额编辑框")->text, "11000");

    s.step("the quantity typed, Enter through the amount to 确定");
    type_in(receipt, "数量编辑框", "40");
    s.key("Return");
    wait_focus(receipt, "金额编辑框");
    s.key("Return");
    wait_focus(receipt, "确定");
    s.key("Return");
    s.wait_window_gone(receipt);
    s.expect_front(vouchers);
    s.wait_until("line 1 shows 40 units",
                 [&] { return s.window(vouchers).find("数量1编辑框")->text == "40"; });

    s.step("the Tab went on to the credit cell; line 2 by the keyboard, then 保存");
    wait_focus(vouchers, "贷方金额1编辑框");
    s.key("Tab");
    type_in(vouchers, "摘要2编辑框", "进货");
    s.key("Tab");
    type_in(vouchers, "科目2编辑框", "库存现金");
    s.key("Tab");
    s.key("Tab");
    type_in(vouchers, "贷方金额2编辑框", "11000");
    s.key("Tab");
    s.click(vouchers, "保存");
    Window info = s.wait_window("信息");
    s.wait_text(info, "透明标签1", "当前凭证保存成功！");
    s.click(info, "确定");
    s.wait_window_gone(info);

    EXPECT_EQ(s.query("select 科目1, cast(借方金额1 as integer), cast(数量1 as integer), 科目2, "
                      "cast(贷方金额2 as integer) from 凭证库 where 月编号=2"),
              (std::vector<QStringList>{{goods, "11000", "40", "库存现金", "11000"}}));
}

}  // namespace
