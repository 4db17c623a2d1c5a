#pragma once
// Books for the analysis lists: the fixture set with sub-accounts of the
// receivable and payable accounts and ledger rows as posting and month-end
// closing leave them in 明细账 (posted lines with quantities; "年初余额",
// "本年累计" marker rows, 凭证编号 9999), plus open-month voucher pages.
#include <QString>

#include "platform/db/sql_error_box.h"
#include "shell/globals.h"
#include "support/fixture_books.h"

namespace analysistest {

struct LedgerRow {
    QString date;  // "YYYY-MM-DD"
    int number;    // 凭证编号; 9999 on marker rows
    QString summary;
    QString account;
    double quantity_debit, debit, quantity_credit, credit;
};

// Marker rows of the year to date and the year opening.
inline LedgerRow year_to_date(const QString& date, const QString& account, double d, double c, double qc = 0) {
    return {date, 9999, QStringLiteral("本年累计"), account, 0, d, qc, c};
}
inline LedgerRow opening(const QString& account, double d, double c) {
    return {QStringLiteral("2015-01-01"), 9999, QStringLiteral("年初余额"), account, 0, d, 0, c};
}
// A posted sales line: amount and quantity on the credit side.
inline LedgerRow sale(const QString& date, const QString& account, double amount, double quantity) {
    return {date, 3, QStringLiteral("销售"), account, 0, 0, quantity, amount};
}

class AnalysisBooks : public fixturebooks::FixtureBooks {
protected:
    void SetUp() override {
        FixtureBooks::SetUp();
        g_set_folder_copy = g_set_folder;
        platform::db::clear_sql_error_text();
    }

    void add_accounts(const QStringList& names) {
        for (const QString& name : names) {
            const QString parent = name.section(u'\\', 0, 0);
            ASSERT_TRUE(c_.execute(QStringLiteral("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                                                  "values(?,?,?,'资产类','借',1)"),
                                   {QString::number(++codes_), name, parent}));
        }
    }
    void write(const std::vector<LedgerRow>& rows) {
        for (const LedgerRow& r : rows)
            ASSERT_TRUE(c_.execute(QStringLiteral("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) "
                                                  "values(?,?,?,?,?,?,?,?)"),
                                   {r.date, r.number, r.summary, r.account, r.quantity_debit, r.debit,
                                    r.quantity_credit, r.credit}));
    }

    // Suppliers and customers with February closed and March open: 甲厂 and
    // 戊 also have March vouchers, not yet audited.
    void balance_books() {
        add_accounts({QStringLiteral("应付账款\\甲厂"), QStringLiteral("应付账款\\乙厂"), QStringLiteral("预付账款\\丙厂"),
                      QStringLiteral("预付账款\\丁厂"), QStringLiteral("预收账款\\戊"), QStringLiteral("应收账款\\己")});
        const QString feb = QStringLiteral("2015-02-28");
        write({opening(QStringLiteral("应付账款\\甲厂"), 0, 100), year_to_date(feb, QStringLiteral("应付账款\\甲厂"), 500, 0),
               opening(QStringLiteral("应付账款\\乙厂"), 0, 300), year_to_date(feb, QStringLiteral("应付账款\\乙厂"), 100, 0),
               year_to_date(feb, QStringLiteral("预付账款\\丙厂"), 0, 80),
               opening(QStringLiteral("预付账款\\丁厂"), 1000, 0), year_to_date(feb, QStringLiteral("预付账款\\丁厂"), 0, 200),
               year_to_date(feb, QStringLiteral("预收账款\\戊"), 0, 700),
               opening(QStringLiteral("应收账款\\己"), 50, 0), year_to_date(feb, QStringLiteral("应收账款\\己"), 0, 150)});
        add_page(3, 2, 1,
                 {{QStringLiteral("付款"), QStringLiteral("应付账款\\甲厂"), 50, 0, 0},
                  {QStringLiteral("付款"), QStringLiteral("银行存款"), 0, 50, 0}},
                 1, 1, false);
        add_page(3, 3, 2,
                 {{QStringLiteral("预收"), QStringLiteral("银行存款"), 30, 0, 0},
                  {QStringLiteral("预收"), QStringLiteral("预收账款\\戊"), 0, 30, 0}},
                 1, 1, false);
        set_period(3);
    }

    int codes_ = 9000;
};

}  // namespace analysistest
