#include "closing/month_close.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/batch_insert.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/db/statement.h"
#include "platform/text/exact_sum.h"
#include "platform/text/gb18030.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/flow_buttons.h"
#include "shell/globals.h"

namespace closing {

namespace {

using platform::text::first_day_of_month;
using platform::text::ole_to_iso;
using platform::text::ymd_from_ole;

constexpr int kClosingCacheMiB = 64;


// The four sums of an account's rows.
using Sums = shell::LedgerSums;

// Numbers reach the month rows as a 13-digit text would carry them. A value
// that is the nearest double to a whole number of cents below 1e11 has 13
// digits or fewer: the text gives it back unchanged, so it needs no text.
double as_written(double v) {
    if (std::fabs(v) < 1e11) {
        const double cents = std::nearbyint(v * 100);
        if (cents / 100 == v) return v;
    }
    return QString::number(v, 'g', 13).toDouble();
}

const QString kInsertMarker = QStringLiteral(
    "insert into 明细账(凭证日期 ,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)  values(?,9999,?,?,?,?,?,?)");

bool insert_marker(Connection& c, const QString& day, const QString& summary, const QString& account, const Sums& s) {
    return c.execute(kInsertMarker, {day, summary, account, as_written(s.qd), as_written(s.d), as_written(s.qc),
                                     as_written(s.c)});
}

// Marker rows of one date, written in their order many to a statement: one
// statement (and one AutoNumber update) per batch instead of per row.
class MarkerRows {
public:
    MarkerRows(Connection& c, const QString& day)
        : rows_(c, QStringLiteral("insert into 明细账(凭证日期 ,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)"), 8),
          day_(day.toStdString()) {}
    bool add(const QString& summary, const QString& account, const Sums& s) {
        rows_.text(day_);
        rows_.integer(kMarkerVoucherNumber);
        rows_.text(summary.toStdString());
        rows_.text(account.toStdString());
        for (double v : {s.qd, s.d, s.qc, s.c}) rows_.real(as_written(v));
        return rows_.end_row() && written();
    }
    // Runs `done` once the rows added so far are written.
    void on_write(std::function<void()> done) {
        if (rows_.held_rows() == 0)
            done();
        else
            pending_.push_back(std::move(done));
    }
    bool flush() { return rows_.flush() && written(); }

private:
    bool written() {
        if (rows_.held_rows() == 0) {
            for (const auto& done : pending_) done();
            pending_.clear();
        }
        return true;
    }
    platform::db::BatchInsert rows_;
    std::string day_;
    std::vector<std::function<void()>> pending_;
};

int count_of(Connection& c, const QString& sql, const QVariantList& params, bool& ok) {
    shell::Recordset rs(c);
    int n = 0;
    if (!rs.open(sql, params)) ok = false;
    rs.read_int(QStringLiteral("zs"), n);
    return n;
}

const QString kProfitLossAccounts = QStringLiteral(
    " and 科目 in (select 科目名称 from 会计科目 where 科目分类='损益类' and 科目名称 not like '以前年度%')");

// Month rows for the accounts of `accounts` whose last row lies before the
// month before `period_month`.
bool fill_lagging_accounts(Connection& c, int year, int period_month, const std::vector<QString>& accounts) {
    if (period_month - 1 < 2) return true;  // no month can lie before the previous one
    // Each account's last date: one seek of the index on 科目 and 凭证日期.
    platform::db::Statement last_date(c, QStringLiteral("select max(凭证日期) as 已记到月份 from 明细账 where 科目=?"));
    if (!last_date.ok()) return false;
    for (const QString& account : accounts) {
        OleDate last = 0;
        last_date.reset();
        if (!last_date.bind_text(1, account) || !last_date.next()) return false;
        last_date.read_date(0, last);
        last_date.reset();
        int y = 0, month = 0, d = 0;
        ymd_from_ole(last, y, month, d);
        if ((period_month - 1) - month <= 0) continue;
        Sums carried;
        bool found = false;
        {
            shell::Recordset rs(c);
            if (!rs.open(QStringLiteral("SELECT * FROM 明细账 where 科目=? and 摘要='本年累计' and 凭证日期=?"),
                         {account, ole_to_iso(last)}))
                return false;
            if (!rs.eof()) {
                found = true;
                rs.read_double(QStringLiteral("数量借"), carried.qd);
                rs.read_double(QStringLiteral("借方"), carried.d);
                rs.read_double(QStringLiteral("数量贷"), carried.qc);
                rs.read_double(QStringLiteral("贷方"), carried.c);
            }
        }
        // After a year to date the months that follow repeat it; otherwise
        // the last row's own month gets its zero rows too.
        for (int k = found ? month + 1 : month; k <= period_month - 1; ++k) {
            const QString day = ole_to_iso(month_end(year, k));
            if (!insert_marker(c, day, kMonthTotalSummary, account, {}) ||
                !insert_marker(c, day, kYearToDateSummary, account, found ? carried : Sums{}))
                return false;
        }
    }
    return true;
}

}  // namespace

ClosingRun closing_run_of_login() {
    ClosingRun run;
    run.dates = ledger_dates_of_login();
    return run;
}

bool fill_missing_month_totals(Connection& c, int year, int period_month) {
    std::vector<QString> accounts;
    return shell::accounts_with_rows(c, accounts) && fill_lagging_accounts(c, year, period_month, accounts);
}

bool write_carry_over_rows(Connection& c, int year) {
    const QString year_end = ole_to_iso(month_end(year, 12));
    // Every expression reads the summed row, so each side is netted from the
    // same four sums.
    return c.execute(
        QStringLiteral("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方) "
                       "select ?,9999,?,科目,iif(d-c>=0,qd-qc,0),iif(d-c>=0,d-c,0),iif(d-c<0,qc-qd,0),iif(d-c<0,c-d,0) "
                       "from (select 科目,sum(数量借) as qd,sum(借方) as d,sum(数量贷) as qc,sum(贷方) as c from 明细账 "
                       "where 摘要='年初余额' or (摘要='本年累计' and 凭证日期=?) group by 科目) as t "
                       "where 科目 in (select 科目 from 明细账 where 摘要='本年累计' and 凭证日期=?) order by 科目"),
        {year_end, kCarryOverSummary, year_end, year_end});
}

bool rebuild_general_ledger(Connection& c, int year, int month, const ClosingProgress& progress) {
    // Marker rows of the year up to the month, found by their summaries.
    const QString from = ole_to_iso(first_day_of_month(year, 1));
    const QString to = month >= 1 ? ole_to_iso(month_end(year, std::min(month, 12)) + 1) : from;
    bool ok = c.execute(QStringLiteral("delete * from 总账过渡"));
    progress.at(78);
    // One read of the marker rows: each goes to the work table with its
    // account cut to the top-level name (before the first "\"), and is
    // summed per date, summary and top-level account, as the general ledger
    // holds them. Equal names have equal bytes.
    struct Key {
        std::string date, summary, account;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const std::hash<std::string> h;
            return h(k.date) ^ (h(k.summary) * 31) ^ (h(k.account) * 131);
        }
    };
    struct Sum {
        platform::text::CompensatedSum debit, credit;
    };
    std::unordered_map<Key, Sum, KeyHash> sums;
    {
        platform::db::Statement markers(
            c, QStringLiteral("select 凭证日期,摘要,科目,借方,贷方 from 明细账 where 摘要 in ('年初余额','本月合计','本年累计',"
                              "'结转下年') and 凭证日期>=? and 凭证日期<? and 凭证编号=9999"));
        platform::db::BatchInsert work(c, QStringLiteral("insert into 总账过渡(凭证日期 ,摘要,科目,借方,贷方)"), 5);
        ok = ok && markers.ok() && markers.bind_text(1, from) && markers.bind_text(2, to);
        while (ok && markers.next()) {
            using T = platform::db::Statement::Type;
            Key key;
            // The date goes over as stored (the range above never matches
            // a NULL); it groups and orders by its text.
            key.date = markers.column_text(0);
            switch (markers.type(0)) {
            case T::Integer: work.integer(markers.column_int(0)); break;
            case T::Double: work.real(markers.column_double(0)); break;
            default: work.text(key.date); break;
            }
            key.summary = markers.column_text(1);
            const std::string_view account = markers.column_text(2);
            key.account = account.substr(0, account.find('\\'));
            const double debit = markers.type(3) == T::Null ? 0 : markers.column_double(3);
            const double credit = markers.type(4) == T::Null ? 0 : markers.column_double(4);
            work.text(key.summary);
            work.text(key.account);
            markers.type(3) == T::Null ? work.null() : work.real(debit);
            markers.type(4) == T::Null ? work.null() : work.real(credit);
            ok = work.end_row();
            Sum& s = sums[std::move(key)];
            s.debit += debit;
            s.credit += credit;
        }
        ok = ok && !markers.failed() && work.flush();
    }
    progress.at(79);
    ok = ok && c.execute(QStringLiteral("delete * from 总账库"));
    progress.at(80);
    // All four kinds, in their order (openings, month totals, years to date,
    // carry-overs), each by date and account; openings and carry-overs
    // netted to one side.
    const std::string kinds[] = {kOpeningSummary.toStdString(), kMonthTotalSummary.toStdString(),
                                 kYearToDateSummary.toStdString(), kCarryOverSummary.toStdString()};
    struct Row {
        int kind;
        const Key* key;
        const Sum* sum;
    };
    std::vector<Row> rows;
    rows.reserve(sums.size());
    for (const auto& [key, sum] : sums) {
        const int kind = static_cast<int>(std::find(std::begin(kinds), std::end(kinds), key.summary) - std::begin(kinds));
        rows.push_back({kind, &key, &sum});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.key->date != b.key->date) return a.key->date < b.key->date;
        return platform::text::compare_gb18030(a.key->account, b.key->account) < 0;
    });
    {
        platform::db::BatchInsert general(c, QStringLiteral("INSERT INTO 总账库 ( 凭证日期, 摘要, 科目, 借方, 贷方)"), 5);
        for (const Row& r : rows) {
            if (!ok) break;
            const double jf = r.sum->debit.value(), df = r.sum->credit.value();
            const bool netted = r.kind == 0 || r.kind == 3;
            general.text(r.key->date);
            general.text(r.key->summary);
            general.text(r.key->account);
            general.real(netted ? (jf - df >= 0 ? jf - df : 0) : jf);
            general.real(netted ? (jf - df < 0 ? df - jf : 0) : df);
            ok = general.end_row();
        }
        ok = ok && general.flush();
    }
    for (int at = 81; at <= 85; ++at) progress.at(at);
    progress.at(86);
    return ok;
}

bool rebuild_account_balance_table(Connection& c, int year, int month, const ClosingProgress& progress) {
    bool ok = c.execute(QStringLiteral("delete * from 科目余额表"));
    progress.at(87);
    // Leaf accounts; a chart row without a parent names no parent.
    ok = ok && c.execute(QStringLiteral("INSERT INTO 科目余额表 ( 科目) SELECT 科目名称 FROM 会计科目 WHERE 科目名称 not in "
                                        "(select 上级科目 from 会计科目 where 上级科目 is not null)"));
    progress.at(88);
    ok = ok && c.execute(QStringLiteral("update 科目余额表 a,账务初始化 b set a.数量年初=b.数量年初,a.年初余额=b.年初余额,"
                                        "a.方向年初=b.方向年初 where a.科目=b.科目"));
    ok = ok && c.execute(QStringLiteral("update 科目余额表  set 方向年初='平' where 年初余额=0"));
    if (month >= 1 && month <= 12)
        ok = ok && c.execute(QStringLiteral("update 科目余额表 a,(select 科目,数量借,借方,数量贷,贷方 FROM 明细账  where "
                                            "摘要='本年累计' and 凭证日期>=? and 凭证日期<?) c set a.数量借=c.数量借,"
                                            "a.借方累计=c.借方,a.数量贷=c.数量贷,a.贷方累计=c.贷方  where a.科目=c.科目"),
                             {ole_to_iso(first_day_of_month(year, month)), ole_to_iso(month_end(year, month) + 1)});
    progress.at(89);
    ok = ok && c.execute(QStringLiteral(
                   "update 科目余额表 set 数量=iif(方向年初='借',数量年初+数量借-数量贷,-数量年初+数量借-数量贷),"
                   "余额=iif(方向年初='借',年初余额+借方累计-贷方累计,-年初余额+借方累计-贷方累计)"));
    progress.at(90);
    // Amounts within 1e-7 are equal: what binary fractions leave of figures
    // that net to nothing is a level balance of 0, as at enabling. One pass:
    // the direction from the signed balance, then balance and quantity
    // without sign (a missing balance keeps its direction).
    ok = ok && c.execute(QStringLiteral(
                   "update 科目余额表 set 方向=iif(余额>0.0000001,'借',iif(余额<-0.0000001,'贷',iif(abs(余额)<=0.0000001,"
                   "'平',方向))),余额=iif(abs(余额)<=0.0000001,0,Abs(余额)),数量=Abs(数量)"));
    return ok;
}

namespace {

// What the closing relies on, read again inside its transaction: another
// writer (a voucher saved on a set in a shared folder, another tool) may have
// changed the books since the first look. Refused: the outcome and message
// are set and false returned.
bool month_may_close(Connection& c, const ClosingRun& run, ClosingResult& result) {
    int year = 0, month = 0, day = 0;
    ymd_from_ole(run.dates.period, year, month, day);
    const QString first = ole_to_iso(first_day_of_month(year, month)), next = ole_to_iso(month_end(year, month) + 1);
    // Guards: the month still the open one; the year still open; every
    // voucher posted; profit and loss carried forward.
    OleDate stored = 0;
    if (!shell::read_stored_period(c, stored)) {
        result.message = platform::db::with_failure_words(kClosingFailedMessage, platform::db::last_sql_failure_words());
        return false;
    }
    if (stored != run.dates.period) {
        result.outcome = ClosingOutcome::PeriodMoved;
        result.message = kPeriodMovedMessage;
        return false;
    }
    if (shell::year_carried_forward(c)) {
        result.outcome = ClosingOutcome::YearClosed;
        result.message = shell::kYearCarriedForwardMessage;
        return false;
    }
    bool ok = true;
    const int unposted = count_of(
        c, QStringLiteral("select count(*) as zs from 凭证库 where 日期>=? and 日期<? and 登账='-'"), {first, next}, ok);
    if (!ok) {
        result.message = platform::db::with_failure_words(kClosingFailedMessage, platform::db::last_sql_failure_words());
        return false;
    }
    if (unposted >= 1) {
        result.outcome = ClosingOutcome::Unposted;
        result.message = kUnpostedMessage;
        return false;
    }
    // Profit and loss is carried forward when the month has posted
    // carry-forward lines on its accounts (found through the index on 摘要),
    // or else no profit-and-loss postings at all.
    const int carried = count_of(
        c, QStringLiteral("select count(*) as zs from 明细账 where 凭证日期>=? and 凭证日期<? and 摘要=?") + kProfitLossAccounts,
        {first, next, kCarryForwardSummary}, ok);
    const int postings =
        carried > 0 || !ok
            ? 0
            : count_of(c,
                       QStringLiteral("select count(*) as zs from 明细账 where 凭证日期>=? and 凭证日期<? and "
                                      "摘要<>'本月合计' and 摘要<>'年初余额' and 摘要<>'本年累计' and 摘要<>?") +
                           kProfitLossAccounts,
                       {first, next, kCarryForwardSummary}, ok);
    if (!ok) {
        result.message = platform::db::with_failure_words(kClosingFailedMessage, platform::db::last_sql_failure_words());
        return false;
    }
    // A profit-and-loss posting after the carry-forward leaves a residue that
    // would stay in the year's profit for good.
    const double residue = shell::read_flow_residue(c, run.dates.period);
    if ((postings >= 1 && carried == 0) || std::fabs(residue) > kAmountTolerance) {
        result.outcome = ClosingOutcome::NotCarriedForward;
        result.message = kNotCarriedForwardMessage;
        return false;
    }
    return true;
}

}  // namespace

ClosingResult close_month(Connection& c, const ClosingRun& run) {
    // A failure's message says why (a full disk, books held elsewhere).
    platform::db::clear_sql_failure_words();
    ClosingResult result;
    int year = 0, month = 0, day = 0;
    ymd_from_ole(run.dates.period, year, month, day);
    const OleDate end = month_end(year, month);
    const QString first = ole_to_iso(first_day_of_month(year, month)), next = ole_to_iso(end + 1);
    const QString end_text = ole_to_iso(end);

    // A first look refuses before anything is shown or staged; the closing's
    // transaction looks again before it writes.
    if (!month_may_close(c, run, result)) return result;
    bool ok = true;

    // The year end is decided, shown and staged before anything changes.
    YearEnd ye;
    const bool year_end = month == 12 && run.year_end;
    if (year_end) {
        const YearEndStart start = begin_year_end(c, run.set_folder, year, run.year_end_hooks, ye);
        if (start != YearEndStart::Ready) {
            result.message = start == YearEndStart::CannotAttach ? kNextYearConnectFailure
                             : start == YearEndStart::NotAFolder
                                 ? kNextYearBlockedMessage.arg(ye.next_folder)
                             : start == YearEndStart::HeldElsewhere
                                 ? shell::kNextYearHeldElsewhereMessage.arg(ye.next_folder)
                                 : platform::db::with_failure_words(kClosingFailedMessage, ye.failure_reason);
            result.next_year_folder = ye.next_folder;
            result.next_year_unreachable = start == YearEndStart::CannotAttach;
            return result;
        }
    }

    const ClosingProgress& progress = run.progress;
    int n = 0;
    OleDate next_period = 0;
    ClosingResult refusal;
    // December's rows and the next year commit together.
    const bool committed = [&] {
        progress.show(kLedgerPhase);
        // The month rows and both rebuilds change pages all over the ledger's
        // indexes; they stay in memory until the commit.
        platform::db::CacheScope cache(c, kClosingCacheMiB);
        shell::Transaction change(c);
        // Vouchers saved, or the period moved, while the year end waited or
        // staged its copy count here.
        if (!month_may_close(c, run, refusal)) return false;
        // Month rows an interrupted or undone closing left in this month.
        ok = c.execute(QStringLiteral("delete from 明细账 where 凭证编号=9999 and 摘要 in ('本月合计','本年累计','结转下年') "
                                      "and 凭证日期>=? and 凭证日期<?"),
                       {first, next});
        std::vector<QString> accounts;
        ok = ok && shell::accounts_with_rows(c, accounts);
        ok = ok && fill_lagging_accounts(c, year, month, accounts);
        progress.at(5);

        // The month's sums and the year to date, as the comparison of what
        // a year carries forward sums them too.
        shell::AccountSums month_sums, year_sums;
        ok = ok && shell::month_end_sums(c, year, month,
                                         {run.dates.start_date, run.dates.start_year_first_day, run.dates.day_before_start},
                                         accounts, month_sums, year_sums);

        n = static_cast<int>(accounts.size());
        MarkerRows rows(c, end_text);
        for (int i = 0; ok && i < n; ++i) {
            const QString& a = accounts[static_cast<size_t>(i)];
            ok = rows.add(kMonthTotalSummary, a, month_sums.value(a)) && rows.add(kYearToDateSummary, a, year_sums.value(a));
            rows.on_write([&progress, i, n] { progress.at((i + 1) * 72 / n + 5); });
        }
        ok = ok && rows.flush();
        if (ok && month == 12) ok = write_carry_over_rows(c, year);
        next_period = month < 12 ? first_day_of_month(year, month + 1) : run.dates.period;
        if (ok && month < 12)
            ok = c.execute(QStringLiteral("update  基本信息 set 会计期间=?"), {ole_to_iso(next_period)});
        progress.show(kGeneralLedgerPhase);
        ok = ok && rebuild_general_ledger(c, year, month, progress);
        progress.show(kBalanceTablePhase);
        ok = ok && rebuild_account_balance_table(c, year, month, progress);
        if (ok && year_end) ok = write_year_end(c, ye);
        progress.show(QStringLiteral(" "));
        return ok && change.commit();
    }();
    if (!committed) {
        if (year_end) abandon_year_end(c, ye);
        if (refusal.outcome != ClosingOutcome::Failed) return refusal;
        result = {};
        result.message = platform::db::with_failure_words(kClosingFailedMessage, platform::db::last_sql_failure_words());
        return result;
    }
    if (year_end) {
        result.next_year_folder = ye.next_folder;
        result.next_year_staged = !finish_year_end(c, ye);
    }
    result.outcome = ClosingOutcome::Closed;
    result.accounts = n;
    result.next_period = next_period;
    return result;
}

}  // namespace closing
