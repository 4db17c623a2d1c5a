#pragma once
// Books for the stock-out tests: the fixture books with March 2015 open, the
// balances carried into March written straight into 科目余额表, receipts as
// unaudited voucher pages and note rows as the stock-out window stores them.
#include <sqlite3.h>

#include <string>

#include "shell/db_access.h"
#include "shell/globals.h"
#include "stock_assets/stock_out_notes.h"
#include "support/fixture_books.h"
#include "support/planted_triggers.h"

namespace stocktest {

class StockOutBooks : public fixturebooks::FixtureBooks {
protected:
    void SetUp() override {
        FixtureBooks::SetUp();
        open_books(1, 3);
        exec("delete from 科目余额表");
        exec("update 会计科目 set 数量=true where 科目名称='原材料' or 科目名称='周转材料'");
        month_ = stock_assets::stock_month(g_current_period);
    }

    // For the window tests: the main connection open, quantities with two
    // decimals, 库存商品 holding 20 units (2,000 carried in).
    void prepare_windows() {
        g_set_folder_copy = g_set_folder;
        g_quantity_decimals = 2;
        ASSERT_TRUE(shell::connect_current_connection());
        balance("库存商品", "借", 2000, 20);
    }

    // The balance of an account carried into March.
    void balance(const QString& account, const QString& direction, double amount, double quantity) {
        ASSERT_TRUE(c_.execute("insert into 科目余额表(科目,方向,余额,数量) values(?,?,?,?)",
                               {account, direction, amount, quantity}));
    }
    // A receipt of March: the account debited, the bank credited.
    void receipt(int day, int number, const QString& account, double amount, double quantity, int month = 3) {
        add_page(month, day, number,
                 {{"购入", account, amount, 0, quantity}, {"购入", "银行存款", 0, amount, 0}}, 1, 1, false);
    }
    // One stored line of a note.
    void note_row(int number, int day, int line, const QString& summary, const QString& stock,
                  const QString& counter, double quantity, int attachments = 2,
                  const QString& preparer = QStringLiteral("赵出库")) {
        ASSERT_TRUE(c_.execute("insert into 出库单(月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,"
                               "科目方向,对应方向) values(?,?,?,?,?,?,?,?,?,false,'贷','借')",
                               {number, QStringLiteral("2015-03-%1").arg(day, 2, 10, QChar('0')), summary, stock,
                                counter, quantity, preparer, line, attachments}));
    }

    // Statements of one kind fail from now on ("insert on 凭证库",
    // "update of 已生成凭证 on 出库单"): on this connection, or on every
    // connection to the file that allows triggers (a window's own, once the
    // test turned them on for it) when `everywhere`.
    void make_fail(const char* event, bool everywhere = false) {
        testsupport::allow_triggers(c_.handle());
        const std::string sql = std::string(everywhere ? "create trigger fail before " : "create temp trigger fail before ") + event +
                                " begin select raise(abort, 'disk I/O error'); end";
        ASSERT_EQ(sqlite3_exec(c_.handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void stop_failing() { ASSERT_EQ(sqlite3_exec(c_.handle(), "drop trigger fail", nullptr, nullptr, nullptr), SQLITE_OK); }

    // The generated vouchers, page by page: number|page|pages|date|lines…|totals|attachments|preparer|marks|note.
    QStringList generated_pages() {
        QStringList lines;
        for (int k = 1; k <= 7; ++k)
            lines << QStringLiteral("摘要%1,科目%1,借方金额%1,贷方金额%1,数量%1").arg(k);
        return query(QStringLiteral("select 月编号,页号,总页号,日期,%1,借方合计,贷方合计,附件数,编制,审核,登账,出库单号 "
                                    "from 凭证库 where 出库单号>0 order by 月编号,页号")
                         .arg(lines.join(u',')));
    }
    QStringList note_rows() {
        return query("select 月编号,序号,存货科目,数量,单价,金额,已生成凭证 from 出库单 order by 月编号,序号");
    }

    stock_assets::StockMonth month_;
};

}  // namespace stocktest
