#pragma once
// A chain of year data sets for the curve tests: each year a copy of the
// template with empty ledgers, into which the month-total rows that closing
// writes ("本月合计", dated the month's last day) and posted lines with
// quantities are put directly, so every figure of a curve is known.
#include <gtest/gtest.h>

#include <QString>

#include <map>
#include <memory>

#include "platform/db/sql_error_box.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "support/test_env.h"

namespace curvetest {

inline const QString kCurveSet = QStringLiteral("曲线测试");

class CurveBooks {
public:
    explicit CurveBooks(const testsupport::TempRunDir& dir) : dir_(dir) {}

    // Years first..last of the chain, with empty ledgers; the open period
    // is January of the year after the last, as after its year end.
    void chain(int first, int last) {
        for (int y = first; y <= last; ++y) {
            const QString folder = shell::year_folder(kCurveSet, y);
            ASSERT_TRUE(dir_.make_year_folder(folder));
            auto c = std::make_unique<shell::Connection>();
            ASSERT_TRUE(shell::connect_data_set(*c, folder));
            for (const char* t : {"明细账", "总账库"})
                ASSERT_TRUE(c->execute(QStringLiteral("delete from %1").arg(QString::fromUtf8(t))));
            years_[y] = std::move(c);
        }
        g_set_base_name = kCurveSet;
        g_first_chain_year = first;
        g_set_year = last;
        platform::text::ole_from_ymd(last + 1, 1, 1, g_current_period);
        platform::db::clear_sql_error_text();
    }

    static QString last_day(int year, int month) {
        platform::text::OleDate d = 0;
        platform::text::ole_from_ymd(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, d);
        return platform::text::ole_to_iso(d - 1);
    }
    static QString day(int year, int month, int d) {
        return QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    }

    // A month-total row of 总账库 (general) or 明细账.
    void total(int year, int month, const QString& account, double debit, double credit, bool general = true) {
        exec(year,
             QStringLiteral("insert into %1 (凭证日期,摘要,科目,借方,贷方) values (?,'本月合计',?,?,?)")
                 .arg(general ? QStringLiteral("总账库") : QStringLiteral("明细账")),
             {last_day(year, month), account, debit, credit});
    }
    void detail_total(int year, int month, const QString& account, double debit, double credit) {
        total(year, month, account, debit, credit, false);
    }

    // A row of 明细账 with quantities.
    void line(int year, const QString& date, int number, const QString& summary, const QString& account, double debit,
              double quantity_debit, double credit = 0) {
        exec(year,
             QStringLiteral("insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,数量借,贷方,数量贷) values (?,?,?,?,?,?,?,?)"),
             {date, number, summary, account, debit, quantity_debit, credit, credit > 0 ? 1.0 : 0.0});
    }

    // The year's connection, for a transaction around many rows.
    shell::Connection& db(int year) { return *years_.at(year); }

private:
    void exec(int year, const QString& sql, const QVariantList& params) {
        auto it = years_.find(year);
        ASSERT_NE(it, years_.end()) << year;
        ASSERT_TRUE(it->second->execute(sql, params)) << sql.toStdString();
    }

    const testsupport::TempRunDir& dir_;
    std::map<int, std::unique_ptr<shell::Connection>> years_;
};

}  // namespace curvetest
