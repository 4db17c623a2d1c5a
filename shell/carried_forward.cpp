#include "shell/carried_forward.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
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

// The closing balances of the balance table, signed as the month end sums
// them before it stores them without sign: the amount by its side, the
// quantity from the opening quantity on the opening side and the year's
// quantities.
bool read_balance_table(platform::db::Connection& c, Figures& out) {
    platform::db::Recordset rs(c);
    return rs.open(QStringLiteral("select 科目, iif(方向='贷', -nz(余额,0), nz(余额,0)) as 额, "
                                  "iif(方向年初='借', nz(数量年初,0), -nz(数量年初,0)) + nz(数量借,0) - "
                                  "nz(数量贷,0) as 量 from 科目余额表")) &&
           read_rows(rs, out);
}

// What the year on `c` carries into the next (see compare_carried_figures).
bool read_carried(platform::db::Connection& c, Figures& out, bool& carried) {
    if (!read_ledger_figures(c, QStringLiteral("结转下年"), out)) return false;
    carried = !out.empty();
    return carried || read_balance_table(c, out);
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
