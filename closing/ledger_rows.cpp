#include "closing/ledger_rows.h"

#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/db/batch_insert.h"
#include "platform/db/statement.h"
#include "platform/text/gb18030.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace closing {

namespace {

using platform::text::ole_to_iso;
using platform::text::ymd_from_ole;

int month_of(OleDate date) {
    int y = 0, m = 0, d = 0;
    ymd_from_ole(date, y, m, d);
    return m;
}

}  // namespace

LineRow line_row(double debit, double credit) {
    if (std::fabs(credit) > kAmountTolerance) return std::fabs(debit) > kAmountTolerance ? LineRow::None : LineRow::Credit;
    return LineRow::Debit;
}

OleDate month_end(int year, int month) { return platform::text::last_day_of_month(year, month); }

LedgerDates ledger_dates_of_login() {
    return {g_start_date, g_start_year_first_day, g_day_before_start, g_current_period};
}

struct LedgerRowWriter::State {
    platform::db::BatchInsert rows;
    // The date text of the last date added (rows come page by page).
    OleDate last_date = -1e9;
    std::string last_iso;

    explicit State(Connection& c)
        : rows(c, QStringLiteral("insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)"), 8) {}
};

LedgerRowWriter::LedgerRowWriter(Connection& c) : s_(std::make_unique<State>(c)) {}
LedgerRowWriter::~LedgerRowWriter() = default;

bool LedgerRowWriter::add(OleDate date, int number, std::string_view summary, std::string_view account,
                          double debit_quantity, double debit, double credit_quantity, double credit) {
    State& s = *s_;
    if (!s.rows.ok()) return false;
    if (date != s.last_date) {
        s.last_date = date;
        s.last_iso = ole_to_iso(date).toStdString();
    }
    s.rows.text(s.last_iso);
    s.rows.integer(number);
    s.rows.text(summary);
    s.rows.text(account);
    for (double v : {debit_quantity, debit, credit_quantity, credit}) s.rows.real(v);
    return s.rows.end_row();
}

bool LedgerRowWriter::flush() { return s_->rows.flush(); }

struct OpeningRows::State {
    LedgerDates dates;
    LedgerRowWriter& rows;
    bool ok = false;
    // The GB18030 forms of the accounts with an opening row: the collation
    // of 明细账.科目 compares those bytes, so equal forms are equal accounts.
    std::unordered_set<std::string> opened;
    // Accounts met in this run, as given, once they have their rows.
    std::unordered_set<std::string> done;
    const std::string opening = kOpeningSummary.toStdString(), month_total = kMonthTotalSummary.toStdString(),
                      year_to_date = kYearToDateSummary.toStdString();

    State(const LedgerDates& d, LedgerRowWriter& w) : dates(d), rows(w) {}
    // Marker rows: voucher number 9999, zero amounts and quantities.
    bool marker(OleDate date, const std::string& summary, std::string_view account) {
        return rows.add(date, kMarkerVoucherNumber, summary, account, 0, 0, 0, 0);
    }
};

OpeningRows::OpeningRows(Connection& c, const LedgerDates& dates, LedgerRowWriter& rows)
    : s_(std::make_unique<State>(dates, rows)) {
    // One read of the opening rows instead of a query per account; the date
    // bound keeps it to the rows of 1 January of the start year.
    platform::db::Statement opened(
        c, QStringLiteral("SELECT 科目 FROM 明细账 where 摘要='年初余额' and 凭证日期<=?"));
    if (!opened.bind_text(1, ole_to_iso(dates.start_year_first_day))) return;
    while (opened.next()) s_->opened.insert(platform::text::to_gb18030(opened.column_text(0)));
    s_->ok = !opened.failed();
}

OpeningRows::~OpeningRows() = default;

bool OpeningRows::ok() const { return s_->ok; }

bool OpeningRows::ensure(std::string_view account) {
    State& s = *s_;
    if (!s.ok) return false;
    std::string key(account);
    if (s.done.count(key)) return true;
    if (!s.opened.insert(platform::text::to_gb18030(account)).second) {
        s.done.insert(std::move(key));
        return true;
    }
    const LedgerDates& dates = s.dates;
    bool ok = s.marker(dates.start_year_first_day, s.opening, account);
    const int start_month = month_of(dates.start_date);
    int year = 0, period_month = 0, day = 0;
    ymd_from_ole(dates.period, year, period_month, day);
    // A later start: the year to date before the start month, as enabling
    // writes it for the accounts with figures.
    if (start_month >= 2) ok = ok && s.marker(dates.day_before_start, s.year_to_date, account);
    // The months already closed get their zero month rows, so every book of
    // the account shows every month.
    for (int k = start_month; ok && k < period_month; ++k) {
        const OleDate end = month_end(year, k);
        ok = s.marker(end, s.month_total, account) && s.marker(end, s.year_to_date, account);
    }
    if (ok) s.done.insert(std::move(key));
    return ok;
}

}  // namespace closing
