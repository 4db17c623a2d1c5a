#pragma once
// Small books for the statements' tests: a chart, opening rows, posted lines
// and the marker rows that posting and month-end closing write into 明细账
// and 总账库, and voucher pages in 凭证库.
//
//   明细账: "年初余额" dated 1 January (凭证编号 9999); one row per posted
//           line; closing month k writes, for every account with rows,
//           "本月合计" (the month's totals) and "本年累计" (the year to date),
//           dated the month's last day, 凭证编号 9999; a set started in month
//           S holds "本年累计" rows dated the last day of month S-1.
//   总账库: rebuilt at every closing from 明细账's marker rows cut to the
//           top-level account, "年初余额" netted to one side; closing
//           December adds "结转下年" rows.
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/test_env.h"

namespace stmttest {

struct Line {
    QString account;
    double debit = 0;
    double credit = 0;
};

class LedgerBooks {
public:
    LedgerBooks(shell::Connection& c, int year) : c_(c), year_(year) {}

    static QString iso(int year, int month, int day) {
        return QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    }
    QString last_day(int month) const {
        platform::text::OleDate d = 0;
        platform::text::ole_from_ymd(month == 12 ? year_ + 1 : year_, month == 12 ? 1 : month + 1, 1, d);
        return platform::text::ole_to_iso(d - 1);
    }

    // Accounts: the name's path gives parent and level.
    void chart(const QStringList& names, const QString& klass) {
        for (const QString& name : names) {
            const int cut = name.lastIndexOf(u'\\');
            const QString parent = cut < 0 ? QString() : name.left(cut);
            exec(QStringLiteral("insert into 会计科目 (科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
                                "values (?,?,?,?,'借',?)"),
                 {QString::number(++codes_), name, parent, klass, int(name.count(u'\\'))});
        }
    }

    void opening(const QString& account, double debit, double credit) {
        marker(iso(year_, 1, 1), QStringLiteral("年初余额"), account, debit, credit);
        rebuild_general_ledger();  // enabling writes 总账库 too
    }
    // The year to date brought in by a set started in `start_month`.
    void brought_in(int start_month, const QString& account, double debit, double credit) {
        marker(last_day(start_month - 1), QStringLiteral("本年累计"), account, debit, credit);
        ytd_[account].first += debit;
        ytd_[account].second += credit;
        rebuild_general_ledger();
    }

    // A posted voucher line (and its page in 凭证库, audited and posted).
    void post(int month, int day, const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            exec(QStringLiteral("insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values (?,1,'过账',?,?,?)"),
                 {iso(year_, month, day), l.account, l.debit, l.credit});
            posted_.push_back({month, l});
            accounts_ << l.account;
            accounts_.removeDuplicates();
        }
        voucher(month, day, lines, true);
    }

    // A voucher page in 凭证库 only (entered, not posted).
    void voucher(int month, int day, const std::vector<Line>& lines, bool audited) {
        QString cols = QStringLiteral("日期,月编号,页号,总页号,审核,登账");
        QString marks = QStringLiteral("?,?,1,1,?,?");
        QVariantList values{iso(year_, month, day), ++voucher_number_, audited ? QStringLiteral("李审核") : "-",
                            audited ? QStringLiteral("张会计") : "-"};
        for (size_t n = 0; n < lines.size(); ++n) {
            cols += QStringLiteral(",科目%1,借方金额%1,贷方金额%1").arg(n + 1);
            marks += QStringLiteral(",?,?,?");
            values << lines[n].account << lines[n].debit << lines[n].credit;
        }
        exec("insert into 凭证库 (" + cols + ") values (" + marks + ")", values);
    }

    // Month-end closing of `month`: marker rows of every account with rows,
    // then 总账库 rebuilt.
    void close(int month) {
        const QStringList accounts = accounts_;
        for (const QString& a : accounts) {
            double d = 0, c = 0;
            for (const auto& p : posted_)
                if (p.month == month && p.line.account == a) {
                    d += p.line.debit;
                    c += p.line.credit;
                }
            ytd_[a].first += d;
            ytd_[a].second += c;
            marker(last_day(month), QStringLiteral("本月合计"), a, d, c);
            marker(last_day(month), QStringLiteral("本年累计"), a, ytd_[a].first, ytd_[a].second);
        }
        rebuild_general_ledger();
    }

    // Closing December's carry-forward: a "结转下年" row per top-level
    // account in 总账库 (all but `skip`).
    void carry_forward(const QString& skip = {}) {
        QStringList tops;
        for (const Marker& m : markers_)
            if (!tops.contains(top(m.account)) && top(m.account) != skip) tops << top(m.account);
        for (const QString& t : tops)
            exec(QStringLiteral("insert into 总账库 (凭证日期,摘要,科目,借方,贷方) values (?,'结转下年',?,0,0)"),
                 {last_day(12), t});
    }

private:
    struct Marker {
        QString date, summary, account;
        double debit, credit;
    };
    struct Posted {
        int month;
        Line line;
    };

    static QString top(const QString& a) { return a.section(u'\\', 0, 0); }

    void exec(const QString& sql, const QVariantList& params) { ASSERT_TRUE(c_.execute(sql, params)) << sql.toStdString(); }

    void marker(const QString& date, const QString& summary, const QString& account, double d, double c) {
        exec(QStringLiteral("insert into 明细账 (凭证日期,凭证编号,摘要,科目,借方,贷方) values (?,9999,?,?,?,?)"),
             {date, summary, account, d, c});
        markers_.push_back({date, summary, account, d, c});
        accounts_ << account;
        accounts_.removeDuplicates();
    }

    void rebuild_general_ledger() {
        exec(QStringLiteral("delete from 总账库"), {});
        QMap<QString, Marker> sums;  // by date, summary, top-level account
        for (const Marker& m : markers_) {
            const QString key = m.date + u'|' + m.summary + u'|' + top(m.account);
            auto it = sums.find(key);
            if (it == sums.end()) it = sums.insert(key, {m.date, m.summary, top(m.account), 0, 0});
            it->debit += m.debit;
            it->credit += m.credit;
        }
        for (Marker m : sums) {
            if (m.summary == u"年初余额") {
                const double net = m.debit - m.credit;
                m.debit = net > 0 ? net : 0;
                m.credit = net < 0 ? -net : 0;
            }
            exec(QStringLiteral("insert into 总账库 (凭证日期,摘要,科目,借方,贷方) values (?,?,?,?,?)"),
                 {m.date, m.summary, m.account, m.debit, m.credit});
        }
    }

    shell::Connection& c_;
    int year_;
    int codes_ = 1000;
    int voucher_number_ = 0;
    QStringList accounts_;
    QMap<QString, std::pair<double, double>> ytd_;
    std::vector<Marker> markers_;
    std::vector<Posted> posted_;
};

// A year data set of 2015 with an empty chart, open on its own connection.
class StatementsBooksTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run_dir_.make_year_folder(kFolder));
        ASSERT_TRUE(shell::connect_data_set(db_, kFolder));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 会计科目")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 明细账")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 总账库")));
        ASSERT_TRUE(db_.execute(QStringLiteral("delete from 凭证库")));
        platform::db::clear_sql_error_text();
    }
    void set_open_month(int month) { ASSERT_TRUE(platform::text::ole_from_ymd(2015, month, 1, g_current_period)); }

    inline static const QString kFolder = QStringLiteral("报表测试(2015)");
    shell::Connection db_;
    LedgerBooks books_{db_, 2015};
};

}  // namespace stmttest
