/*
 * Sets up the aging books for the tests. make_chain creates one year folder for each year from
 * first to open, points the shell's set globals at the open year, connects c_ to it and fixes the
 * program's clock. It must run before add_account and post, because both use c_ and open_. post
 * writes to the open year through c_ and to any other year through a connection of its own.
 * open_debts reads the open debts back as pipe-joined texts, and TearDown returns the clock to
 * normal.
 */
#include "aging_books.h"

#include <QDateTime>

#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "shell/globals.h"

namespace agingbooks {

void AgingBooks::make_chain(int first, int open, const QString& today) {
    first_ = first;
    open_ = open;
    // A failed ASSERT here leaves only make_chain; the calling test goes on.
    for (int y = first; y <= open; ++y) ASSERT_TRUE(run_dir_.make_year_folder(QStringLiteral("%1(%2)").arg(kBase).arg(y)));
    g_set_base_name = kBase;
    g_first_chain_year = first;
    g_set_year = open;
    g_set_folder = QStringLiteral("%1(%2)").arg(kBase).arg(open);
    g_amount_decimals = 2;
    ASSERT_TRUE(shell::connect_data_set(c_, g_set_folder));
    // Noon of a fixed day keeps every age in days the same from run to run.
    platform::text::set_fixed_now(QDateTime(QDate::fromString(today, Qt::ISODate), QTime(12, 0)));
}

void AgingBooks::TearDown() { platform::text::reset_clock(); }

void AgingBooks::add_account(const QString& full_name, const QString& side) {
    const QString parent = full_name.left(full_name.lastIndexOf(u'\\'));
    ASSERT_TRUE(c_.execute("insert into 会计科目(科目名称,上级科目,科目分类,余额方向,科目级别,是否启用) "
                           "values(?,?,'资产类',?,1,true)",
                           {full_name, parent, side}));
}

void AgingBooks::post(int year, const QString& date, int number, const QString& summary, const QString& account,
                      double debit, double credit) {
    const QString sql = "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方,方向,余额) values(?,?,?,?,?,?,'借',0)";
    // An opening row 年初余额 always gets number 9999, whatever number is passed; 方向 and 余额 are stored
    // as '借' and 0 for every row.
    const QVariantList values{date, summary == "年初余额" ? 9999 : number, summary, account, debit, credit};
    if (year == open_) {
        ASSERT_TRUE(c_.execute(sql, values));
        return;
    }
    // c_ is connected to the open year's folder, so an earlier year needs a connection of its own.
    shell::Connection other;
    ASSERT_TRUE(shell::connect_data_set(other, QStringLiteral("%1(%2)").arg(kBase).arg(year)));
    ASSERT_TRUE(other.execute(sql, values));
}

QStringList AgingBooks::open_debts() {
    QStringList rows;
    for (const books::AgingRow& r : books::read_open_debts(c_))
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(platform::text::ole_to_iso(r.move.date))
                    .arg(r.move.number)
                    .arg(r.move.summary, r.move.account, platform::text::format_number(r.open, 2, false))
                    .arg(r.days);
    return rows;
}

}  // namespace agingbooks
