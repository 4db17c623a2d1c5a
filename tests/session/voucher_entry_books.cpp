// Books for the voucher entry sessions, written by the program's own
// routines into a session's run folder before the program starts:
//
//   voucher_entry_books <run folder>
//
// The set "会话账套" of 2015 (generated books: a chart with sub-accounts,
// opening figures, enabled; users 张会计 and 李审核, password "books"), its
// open month February, costed by the month-end weighted average, with
// voucher 1 of 2月20日 (库存现金 50 from 其他货币资金) and stock-out note 1 of
// 2月20日 (one unit of the first stocked product). Prints the note's
// inventory account.
#include <QCoreApplication>
#include <cstdio>

#include "platform/db/recordset.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/books_generator.h"
#include "vouchers/voucher_book.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: voucher_entry_books <run folder>\n");
        return 2;
    }
    qputenv("VARNEL_RUN_DIR", QByteArray(argv[1]));
    reset_globals();
    const auto fail = [](const QString& why) {
        std::fprintf(stderr, "voucher_entry_books: %s\n", qPrintable(why));
        return 1;
    };

    testsupport::BooksSpec spec;
    spec.set_name = QStringLiteral("会话账套");
    spec.company = QStringLiteral("会话测试公司");
    spec.start_month = 2;
    spec.accounts = 20;
    spec.voucher_pages = 0;
    const testsupport::GeneratedBooks made = testsupport::generate_books(spec);
    if (!made.ok) return fail(made.error);

    platform::db::Connection c;
    if (!shell::connect_data_set(c, made.folder)) return fail(c.error_list());
    if (!c.execute(QStringLiteral("update 基本信息 set 会计期间=#2015-2-1#, 存货出库计价='月末一次加权'")))
        return fail(c.error_list());

    // Voucher 1 of 2月20日, saved as the voucher window saves it.
    if (!vouchers::clear_page_buffer(c)) return fail(c.error_list());
    vouchers::PageTexts page;
    page.date = QStringLiteral("2015年2月20日");
    page.number = QStringLiteral("1");
    page.lines[0] = {QStringLiteral("备用金"), QStringLiteral("库存现金"), QStringLiteral("50"), {}, {}};
    page.lines[1] = {QStringLiteral("备用金"), QStringLiteral("其他货币资金"), {}, QStringLiteral("50"), {}};
    page.preparer = testsupport::kBooksPreparer;
    page.auditor = page.poster = QStringLiteral("-");
    if (!vouchers::write_page_to_temp(c, page)) return fail(c.error_list());
    vouchers::SaveRequest request;
    request.shown = page;
    request.new_voucher = true;
    if (vouchers::save_voucher(c, request).outcome != vouchers::SaveOutcome::saved) return fail("voucher not saved");

    // Stock-out note 1 of 2月20日 on a product the month opens with in stock.
    QString goods;
    {
        platform::db::Recordset rs(c);
        if (!rs.open(QStringLiteral("select 科目 from 科目余额表 where 科目 like '库存商品\\%' and 数量>=1 order by 科目")) ||
            !rs.read_text(QStringLiteral("科目"), goods) || goods.isEmpty())
            return fail(QStringLiteral("no product in stock"));
    }
    if (!c.execute(QStringLiteral("insert into 出库单(月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,科目方向,"
                                  "对应方向) values(1,'2015-02-20','领用',?,'其他业务成本',1,?,1,0,false,'贷','借')"),
                   {goods, testsupport::kBooksPreparer}))
        return fail(c.error_list());
    std::printf("%s\n", goods.toUtf8().constData());
    return 0;
}
