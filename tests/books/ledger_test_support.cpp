/*
 * Builds the ledger test data by writing rows straight into the 明细账, 总账库 and 会计科目 tables as SQL
 * text, and turns dates and pages into values that compare directly. put is the single writer for
 * 明细账; put_totals goes through it to write a month's two marker rows, dated the month's last day
 * of 2015. Amounts go through number_to_text, and the other values are placed into the statement
 * by argument substitution.
 */
#include "books/ledger_test_support.h"

#include "closing/ledger_rows.h"
#include "platform/text/numbers.h"

namespace bookstest {

// Missing parts of the text read as 0 through value(). A failed conversion records a test failure
// and still returns 0, so the test keeps running with a visibly wrong date.
platform::text::OleDate date(const char* iso) {
    const QStringList p = QString::fromUtf8(iso).split('-');
    platform::text::OleDate d = 0;
    EXPECT_TRUE(platform::text::ole_from_ymd(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt(), d)) << iso;
    return d;
}

QStringList page_rows(const books::BookPage& page) {
    QStringList out;
    // Joining each row's cells with '|' lets a whole page be compared with one QStringList
    // literal.
    for (const auto& r : page.rows) out << r.cells.join(u'|');
    return out;
}

void LedgerBooks::put(const char* iso, int number, const QString& summary, const QString& account, double debit,
                      double credit) {
    // The date is written between # marks as a date literal; put_totals passes text like 2015-2-28
    // here.
    exec(QStringLiteral("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values(#%1#,%2,'%3','%4',%5,%6)")
             .arg(QString::fromUtf8(iso))
             .arg(number)
             .arg(summary, account, platform::text::number_to_text(debit), platform::text::number_to_text(credit)));
}

void LedgerBooks::put_totals(const QString& account, int month, double month_debit, double month_credit,
                             double ytd_debit, double ytd_credit) {
    int y, m, d;
    // The year is fixed at 2015. Converting month_end back to Y-M-D gives the text put expects,
    // e.g. month 2 becomes 2015-2-28.
    platform::text::ymd_from_ole(closing::month_end(2015, month), y, m, d);
    const QByteArray iso = QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d).toUtf8();
    // Both rows get number 9999 and the same date; the month total is written before the year to
    // date.
    put(iso.constData(), 9999, closing::kMonthTotalSummary, account, month_debit, month_credit);
    put(iso.constData(), 9999, closing::kYearToDateSummary, account, ytd_debit, ytd_credit);
}

void LedgerBooks::put_general(const char* iso, const QString& summary, const QString& account, double debit,
                              double credit) {
    // 总账库 rows carry no voucher number.
    exec(QStringLiteral("insert into 总账库(凭证日期,摘要,科目,借方,贷方) values(#%1#,'%2','%3',%4,%5)")
             .arg(QString::fromUtf8(iso))
             .arg(summary, account, platform::text::number_to_text(debit), platform::text::number_to_text(credit)));
}

void LedgerBooks::add_account(const QString& code, const QString& name, const QString& parent, int level,
                              bool quantities) {
    // Every added account is an asset account with a debit balance side; the quantities flag is
    // written as true or false.
    exec(QStringLiteral("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,数量) "
                        "values('%1','%2','%3','资产类','借',%4,%5)")
             .arg(code, name, parent)
             .arg(level)
             .arg(quantities ? "true" : "false"));
}

}  // namespace bookstest
