#include "shell/carried_forward.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/statement.h"
#include "shell/db_access.h"
#include "shell/login_context.h"

namespace shell {

bool year_carried_forward(platform::db::Connection& c) {
    platform::db::Recordset rs(c);
    int rows = 0;
    if (rs.open(QStringLiteral("select count(*) as zs from 总账库 where MONTH(凭证日期)=12 and 摘要='结转下年'")))
        rs.read_int(QStringLiteral("zs"), rows);
    return rows > 0;
}

namespace {

// The stored period; 0 when the books hold none (a set not yet set up).
// False when the query failed.
bool query_stored_period(platform::db::Connection& c, platform::text::OleDate& period) {
    platform::db::Recordset rs(c);
    period = 0;
    if (!rs.open(QStringLiteral("select 会计期间 from 基本信息"))) return false;
    if (!rs.eof()) rs.read_date(QStringLiteral("会计期间"), period);
    return true;
}

}  // namespace

bool read_stored_period(platform::db::Connection& c, platform::text::OleDate& period) {
    return query_stored_period(c, period) && period != 0;
}

MonthInBooks month_in_books(platform::db::Connection& c, platform::text::OleDate date) {
    platform::text::OleDate period = 0;
    if (!query_stored_period(c, period)) return MonthInBooks::unreadable;
    int y = 0, m = 0, d = 0, py = 0, pm = 0;
    platform::text::ymd_from_ole(date, y, m, d);
    platform::text::ymd_from_ole(period, py, pm, d);
    return period != 0 && y * 12 + m < py * 12 + pm ? MonthInBooks::closed : MonthInBooks::open;
}

QString month_closed_message(platform::text::OleDate date) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(date, y, m, d);
    return kMonthClosedMessage.arg(y).arg(m);
}

int later_year_of(platform::db::Connection& c) {
    const QDir own = QFileInfo(c.path()).dir();
    const int year = year_of_folder(own.dirName());
    if (year <= 0) return 0;
    const QString next = year_folder(set_name_of_folder(own.dirName()), year + 1);
    return QFileInfo(own.absoluteFilePath(QStringLiteral("../") + next)).isDir() ? year + 1 : 0;
}

int later_year_of_folder(const QString& folder) {
    const int year = year_of_folder(folder);
    if (year <= 0) return 0;
    return QFileInfo(set_folder_path(year_folder(set_name_of_folder(folder), year + 1))).isDir() ? year + 1 : 0;
}

namespace {

using platform::text::OleDate;
using platform::text::first_day_of_month;
using platform::text::last_day_of_month;
using platform::text::ole_to_iso;


const QString kSums = QStringLiteral(
    "select 科目,sum(数量借) as sljf,sum(借方) as jf,sum(数量贷) as sldf,sum(贷方) as df FROM 明细账 where ");

// The four sums of the current row, in columns named as kSums names them.
LedgerSums row_sums(platform::db::Recordset& rs) {
    LedgerSums s;
    rs.read_double(QStringLiteral("sljf"), s.qd);
    rs.read_double(QStringLiteral("jf"), s.d);
    rs.read_double(QStringLiteral("sldf"), s.qc);
    rs.read_double(QStringLiteral("df"), s.c);
    return s;
}

// Per account, the four sums of a grouped query whose first column is 科目.
bool read_sums(platform::db::Connection& c, const QString& sql, const QVariantList& params, AccountSums& out) {
    platform::db::Recordset rs(c);
    if (!rs.open(sql, params)) return false;
    for (; !rs.eof(); rs.move_next()) {
        QString account;
        rs.read_text(QStringLiteral("科目"), account);
        out.insert(account, row_sums(rs));
    }
    return true;
}

LedgerSums plus(const LedgerSums& a, const LedgerSums& b) { return {a.qd + b.qd, a.d + b.d, a.qc + b.qc, a.c + b.c}; }

// The year to date of each account: the sums of the year's posted rows,
// with the year to date before the start month when the set started later.
// On books whose closed months carry their year-to-date rows that is the
// previous month's year to date plus this month's sums plus any rows dated
// after the month, which needs no pass over the year's rows; an account
// without exactly one year-to-date row at the end of the previous month
// (or before the start month, in the start month) is summed over the year.
bool year_to_date(platform::db::Connection& c, int year, int month, const StartDates& dates,
                  const std::vector<QString>& accounts, const AccountSums& month_sums, AccountSums& out) {
    if (month == 1) {
        out = month_sums;
        return true;
    }
    int y = 0, start_month = 0, before_month = 0, d = 0;
    platform::text::ymd_from_ole(dates.start_date, y, start_month, d);
    platform::text::ymd_from_ole(dates.day_before_start, y, before_month, d);
    const bool later_start = start_month != 1;
    // The previous year to date: the previous month's, or in the start month
    // the one before the start.
    const int previous = month - 1;
    const bool has_previous = month > start_month || later_start;
    AccountSums carried;
    QHash<QString, int> rows;
    if (has_previous) {
        const int from_month = month > start_month ? previous : before_month;
        platform::db::Recordset rs(c);
        if (!rs.open(QStringLiteral("select 科目,数量借 as sljf,借方 as jf,数量贷 as sldf,贷方 as df from 明细账 where "
                                    "摘要='本年累计' and 凭证日期>=? and 凭证日期<? and 凭证编号=9999"),
                     {ole_to_iso(first_day_of_month(year, from_month)), ole_to_iso(last_day_of_month(year, from_month) + 1)}))
            return false;
        for (; !rs.eof(); rs.move_next()) {
            QString a;
            rs.read_text(QStringLiteral("科目"), a);
            carried.insert(a, row_sums(rs));
            ++rows[a];
        }
    }
    // Rows dated after the month count in the year too.
    AccountSums after;
    if (!read_sums(c, kSums + QStringLiteral("凭证日期>=? and 凭证日期<? and 凭证编号<>9999 group by 科目 collate binary"),
                   {ole_to_iso(last_day_of_month(year, month) + 1), ole_to_iso(last_day_of_month(year, 12) + 1)}, after))
        return false;
    for (const QString& a : accounts) {
        LedgerSums s;
        if (has_previous && rows.value(a) == 1 && (month > start_month || before_month >= 1)) {
            s = plus(plus(carried.value(a), month_sums.value(a)), after.value(a));
        } else {
            // Summed over the year, as the rows stand.
            AccountSums one;
            const QString own = QStringLiteral("科目=? and 凭证日期>=? and 凭证日期<? and ");
            const QVariantList params = {a, ole_to_iso(first_day_of_month(year, 1)), ole_to_iso(last_day_of_month(year, 12) + 1)};
            if (!later_start) {
                if (!read_sums(c, kSums + own + QStringLiteral("凭证编号<>9999 group by 科目"), params, one)) return false;
            } else {
                QVariantList with = params;
                with << ole_to_iso(first_day_of_month(year, before_month)) << ole_to_iso(last_day_of_month(year, before_month) + 1);
                if (!read_sums(c, kSums + own + QStringLiteral("(凭证编号<>9999 or (摘要='本年累计' and 凭证日期>=? and 凭证日期<?)) "
                                                              "group by 科目"),
                               with, one))
                    return false;
            }
            s = one.value(a);
        }
        out.insert(a, s);
    }
    return true;
}

}  // namespace

bool accounts_with_rows(platform::db::Connection& c, std::vector<QString>& out) {
    platform::db::Statement query(c, QStringLiteral("select min(科目) as 科目 from 明细账 where 科目>?"));
    if (!query.ok()) return false;
    std::string account;  // an empty text, never NULL
    for (;;) {
        query.reset();
        if (!query.bind_text(1, account) || !query.next()) return false;
        std::string next;
        query.read_text(0, next);
        if (next.empty()) return true;  // no value: no further account
        out.push_back(QString::fromStdString(next));
        account = std::move(next);
    }
}

bool month_end_sums(platform::db::Connection& c, int year, int month, const StartDates& start,
                    const std::vector<QString>& accounts, AccountSums& month_sums, AccountSums& year_sums) {
    // The month's sums, grouped by account. Names are equal when their
    // bytes are, so grouping needs no GBK order.
    return read_sums(c, kSums + QStringLiteral("凭证日期>=? and 凭证日期<? and 凭证编号<>9999 group by 科目 collate binary"),
                     {ole_to_iso(first_day_of_month(year, month)), ole_to_iso(last_day_of_month(year, month) + 1)}, month_sums) &&
           // The year to date: the year's postings, and from a later start
           // month on the year to date before it. January's is its month.
           year_to_date(c, year, month, start, accounts, month_sums, year_sums);
}

namespace {

using Figures = std::map<QString, std::pair<double, double>>;  // account → (amount, quantity), debit positive

bool read_rows(platform::db::Recordset& rs, Figures& out) {
    for (; !rs.eof(); rs.move_next()) {
        QString account;
        double amount = 0, quantity = 0;
        rs.read_text(QStringLiteral("科目"), account);
        rs.read_double(QStringLiteral("额"), amount);
        rs.read_double(QStringLiteral("量"), quantity);
        auto& figures = out[account];
        figures.first += amount;
        figures.second += quantity;
    }
    return true;
}

// The ledger rows of one summary, summed per account.
bool read_ledger_figures(platform::db::Connection& c, const QString& summary, Figures& out) {
    platform::db::Recordset rs(c);
    return rs.open(QStringLiteral("select 科目, sum(借方-贷方) as 额, sum(数量借-数量贷) as 量 from 明细账 where 摘要=? "
                                  "group by 科目"),
                   {summary}) &&
           read_rows(rs, out);
}

// What the year on `c` carries into the next (see compare_carried_figures):
// its carry-over rows; without them, what closing December would write
// into them, each account's opening rows and its year to date as that
// closing sums it, from the books' own start and year.
bool read_carried(platform::db::Connection& c, Figures& out, bool& carried) {
    if (!read_ledger_figures(c, QStringLiteral("结转下年"), out)) return false;
    carried = !out.empty();
    if (carried) return true;
    OleDate start = 0, period = 0;
    {
        platform::db::Recordset rs(c);
        if (!rs.open(QStringLiteral("select 启用日期,会计期间 from 基本信息")) || rs.eof()) return false;
        rs.read_date(QStringLiteral("启用日期"), start);
        rs.read_date(QStringLiteral("会计期间"), period);
    }
    if (start == 0 || period == 0) return false;
    int year = 0, month = 0, day = 0;
    platform::text::ymd_from_ole(period, year, month, day);
    std::vector<QString> accounts;
    AccountSums december, year_sums;
    if (!accounts_with_rows(c, accounts) ||
        !month_end_sums(c, year, 12, start_dates_from(start), accounts, december, year_sums) ||
        !read_ledger_figures(c, QStringLiteral("年初余额"), out))
        return false;
    for (const QString& account : accounts) {
        const LedgerSums s = year_sums.value(account);
        auto& figures = out[account];
        figures.first += s.d - s.c;
        figures.second += s.qd - s.qc;
    }
    return true;
}

bool read_folder(const QString& folder, const std::function<bool(platform::db::Connection&)>& read) {
    platform::db::Connection c;
    return connect_data_set(c, folder, platform::db::OpenMode::ReadOnly) && read(c);
}

// The accounts whose figures differ, an account missing on one side counting
// as nothing there.
QStringList differing_accounts(const Figures& a, const Figures& b) {
    Figures all = a;
    all.insert(b.begin(), b.end());
    QStringList differing;
    for (const auto& [account, unused] : all) {
        const auto x = a.count(account) ? a.at(account) : std::pair<double, double>{0, 0};
        const auto y = b.count(account) ? b.at(account) : std::pair<double, double>{0, 0};
        // Amounts of cents, quantities of up to eight places.
        if (std::fabs(x.first - y.first) >= 0.005 || std::fabs(x.second - y.second) > 1e-8) differing << account;
    }
    return differing;
}

}  // namespace

CarriedComparison compare_carried_figures(const QString& folder, int later_year) {
    CarriedComparison out;
    Figures carried, opening;
    if (!read_folder(folder, [&](platform::db::Connection& c) { return read_carried(c, carried, out.carried); }) ||
        !read_folder(year_folder(set_name_of_folder(folder), later_year), [&](platform::db::Connection& c) {
            return read_ledger_figures(c, QStringLiteral("年初余额"), opening);
        }))
        return out;
    out.read = true;
    out.differing = differing_accounts(carried, opening);
    return out;
}

CarriedComparison compare_opening_with_carried(platform::db::Connection& books, const QString& year_before) {
    CarriedComparison out;
    Figures carried, opening;
    if (!read_folder(year_before,
                     [&](platform::db::Connection& c) { return read_ledger_figures(c, QStringLiteral("结转下年"), carried); }) ||
        !read_ledger_figures(books, QStringLiteral("年初余额"), opening))
        return out;
    out.read = true;
    out.carried = !carried.empty();
    if (out.carried) out.differing = differing_accounts(opening, carried);
    return out;
}

QString carried_figures_message(const QString& folder, int later_year, const CarriedComparison& comparison) {
    const int year = year_of_folder(folder);
    const QString how =
        comparison.carried
            ? QStringLiteral("如需更新，请登陆%1年度，在12月执行反记账后重新期末结账，结转下年后%2年度的年初余额即随之更新。")
            : QStringLiteral("恢复的%1年度还没有结转下年；做完%1年度12月的期末结账后，%2年度的年初余额即随之更新。");
    return QStringLiteral("恢复的%1年度期末数与%2年度的年初余额不一致（%3个科目，如%4）！")
               .arg(year)
               .arg(later_year)
               .arg(comparison.differing.size())
               .arg(comparison.differing.value(0)) +
           how.arg(year).arg(later_year);
}

}  // namespace shell
