#include "shell/carried_forward.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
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

bool read_figures(const QString& folder, const QString& summary, Figures& out) {
    platform::db::Connection c;
    if (!connect_data_set(c, folder, platform::db::OpenMode::ReadOnly)) return false;
    platform::db::Recordset rs(c);
    if (!rs.open(QStringLiteral("select 科目, sum(借方-贷方) as 额, sum(数量借-数量贷) as 量 from 明细账 where 摘要=? "
                                "group by 科目"),
                 {summary}))
        return false;
    for (; !rs.eof(); rs.move_next()) {
        QString account;
        double amount = 0, quantity = 0;
        rs.read_text(QStringLiteral("科目"), account);
        rs.read_double(QStringLiteral("额"), amount);
        rs.read_double(QStringLiteral("量"), quantity);
        out[account] = {amount, quantity};
    }
    return true;
}

}  // namespace

CarriedComparison compare_carried_figures(const QString& folder, int later_year) {
    CarriedComparison out;
    Figures carried, opening;
    if (!read_figures(folder, QStringLiteral("结转下年"), carried) ||
        !read_figures(year_folder(set_name_of_folder(folder), later_year), QStringLiteral("年初余额"), opening))
        return out;
    out.read = true;
    out.carried = !carried.empty();
    Figures all = carried;
    all.insert(opening.begin(), opening.end());
    for (const auto& [account, unused] : all) {
        const auto a = carried.count(account) ? carried[account] : std::pair<double, double>{0, 0};
        const auto b = opening.count(account) ? opening[account] : std::pair<double, double>{0, 0};
        // Amounts of cents, quantities of up to eight places.
        if (std::fabs(a.first - b.first) >= 0.005 || std::fabs(a.second - b.second) > 1e-8)
            out.differing << account;
    }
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
