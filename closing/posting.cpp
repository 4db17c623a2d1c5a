/*
 * Reads the open month's vouchers in 凭证库 for the window's counts and button states, and posts
 * them. Every query limits 日期 to the half-open month range from month_range. post_audited_vouchers
 * holds one transaction for the whole run. It checks the year and the month in the books, refuses
 * on unaudited pages, and reads every unposted audited page into memory. It refuses on a too-large
 * voucher number, then writes one 明细账 row per line through LedgerRowWriter, calling
 * OpeningRows.ensure for each account first. Last it marks the pages posted and commits.
 */
#include "closing/posting.h"

#include <array>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace closing {

namespace {

using platform::text::ole_to_iso;
using platform::text::ymd_from_ole;

// The month of `period` as a range of 凭证库.日期 (first day, first day of
// the next month), so the date index serves it.
struct MonthRange {
    QString first, next;
};
// Example: a period of 15 March 2024 gives first 2024-03-01 and next month_end + 1 = 2024-04-01.
// December's next is 1 January of the following year.
MonthRange month_range(OleDate period) {
    int y = 0, m = 0, d = 0;
    ymd_from_ole(period, y, m, d);
    OleDate first = 0;
    platform::text::ole_from_ymd(y, m, 1, first);
    return {ole_to_iso(first), ole_to_iso(month_end(y, m) + 1)};
}

// Counts distinct (月编号, 日期) pairs in the range. `condition` is appended to the where clause as
// given, so it is empty or begins with " and".
int distinct_vouchers(Connection& c, const MonthRange& r, const QString& condition) {
    shell::Recordset rs(c);
    rs.open(QStringLiteral("select distinct 月编号,日期 from 凭证库 where 日期>=? and 日期<?") + condition, {r.first, r.next});
    return rs.record_count();
}

// Reads the one count column aliased zs. n stays 0 when the query cannot be opened, so a failed
// count reads as zero.
int count_of(Connection& c, const QString& sql, const QVariantList& params) {
    shell::Recordset rs(c);
    int n = 0;
    if (rs.open(sql, params)) rs.read_int(QStringLiteral("zs"), n);
    return n;
}

// The columns a page is posted from: 日期, 月编号, then per line 1 to 7 its
// summary, account, debit, credit and quantity.
QString page_columns() {
    QString cols = QStringLiteral("日期,月编号");
    // Each line adds five columns after 日期 and 月编号, 37 columns in all.
    for (int i = 1; i <= 7; ++i) cols += QStringLiteral(",摘要%1,科目%1,借方金额%1,贷方金额%1,数量%1").arg(i);
    return cols;
}
// Line i (0-based) starts at kFirstLineColumn + i * kColumnsPerLine. For example, the third line
// starts at 2 + 2*5 = 12, with its quantity at 16.
constexpr int kFirstLineColumn = 2;
// The page cache of a posting run.
constexpr int kPostingCacheMiB = 64;
constexpr int kColumnsPerLine = 5;

struct Line {
    std::string summary, account;
    double debit = 0, credit = 0, quantity = 0;
};
struct Page {
    OleDate date = 0;
    int number = 0;
    std::array<Line, 7> lines;
};

}  // namespace

VoucherCounts count_vouchers(Connection& c, OleDate period) {
    const MonthRange r = month_range(period);
    return {distinct_vouchers(c, r, {}), distinct_vouchers(c, r, QStringLiteral(" and 登账<>'-'")),
            distinct_vouchers(c, r, QStringLiteral(" and 审核='-'"))};
}

// The rules are checked in order. Total 10, posted 7, unaudited 0 enables posting only. Total 10,
// posted 10 enables carry-forward and leaves closing as it is. Any unaudited voucher disables all
// three.
OperationButtons operation_buttons(const VoucherCounts& counts) {
    if (counts.unaudited > 0) return {ButtonState::Disabled, ButtonState::Disabled, ButtonState::Disabled};
    if (counts.total - counts.posted > 0)
        return {ButtonState::Enabled, ButtonState::Disabled, ButtonState::Disabled};
    return {ButtonState::Disabled, ButtonState::Enabled, ButtonState::Unchanged};
}

// Counts the month's 明细账 rows with the carry-forward summary. A failed query yields 0, as it does
// in year_closed_rows.
int carry_forward_rows(Connection& c, OleDate period) {
    const MonthRange r = month_range(period);
    return count_of(c, QStringLiteral("select count(*) as zs from 明细账 where 凭证日期>=? and 凭证日期<? and 摘要=?"),
                    {r.first, r.next, kCarryForwardSummary});
}

int year_closed_rows(Connection& c, OleDate period) {
    const MonthRange r = month_range(period);
    return count_of(c, QStringLiteral("select count(*) as zs from 总账库 where 凭证日期>=? and 凭证日期<? and 摘要=?"),
                    {r.first, r.next, kCarryOverSummary});
}

// Takes the open month and start dates from the login, and the operator name for the 登账 mark. The
// run has no progress callback.
PostingRun posting_run_of_login() { return {ledger_dates_of_login(), g_operator_name, {}}; }

PostingResult post_audited_vouchers(Connection& c, const PostingRun& run) {
    // A failure's message says why (a full disk, books held elsewhere).
    platform::db::clear_sql_failure_words();
    PostingResult result;
    const MonthRange r = month_range(run.dates.period);
    const QString failed = QStringLiteral("记账失败，账簿没有改变。");
    // A month of rows changes pages all over the ledger's indexes; they stay
    // in memory until the commit.
    platform::db::CacheScope cache(c, kPostingCacheMiB);
    // What the posting relies on is read inside its transaction: a voucher
    // saved or a month closed meanwhile by another writer counts.
    shell::Transaction change(c);
    // The checks go year, month, audit. Each refusal returns before anything is written, without
    // committing `change`.
    if (shell::year_carried_forward(c)) {
        result.outcome = PostingOutcome::YearClosed;
        result.message = shell::kYearCarriedForwardMessage;
        return result;
    }
    if (shell::month_in_books(c, run.dates.period) == shell::MonthInBooks::closed) {
        result.outcome = PostingOutcome::MonthClosed;
        result.message = shell::month_closed_message(run.dates.period);
        return result;
    }
    {
        shell::Recordset guard(c);
        // One unaudited page refuses the whole month, though only audited pages would be posted. A
        // failed open keeps the default outcome, Failed.
        if (!guard.open(QStringLiteral("select 月编号 from 凭证库 where 日期>=? and 日期<? and 审核='-'"), {r.first, r.next})) {
            result.message = platform::db::with_failure_words(failed, platform::db::last_sql_failure_words());
            return result;
        }
        if (guard.record_count() > 0) {
            result.outcome = PostingOutcome::Unaudited;
            result.message = kUnauditedMessage;
            return result;
        }
    }

    // The whole month's pages are read before any line is posted.
    std::vector<Page> pages;
    {
        // Only audited pages still marked '-' in 登账 are read, in 月编号 then 页号 order. That is the
        // order their rows reach the ledger.
        platform::db::Statement query(c, QStringLiteral("select ") + page_columns() +
                                             QStringLiteral(" from 凭证库 where 日期>=? and 日期<? and 登账='-' and "
                                                            "审核<>'-' order by 月编号,页号"));
        if (!query.bind_text(1, r.first) || !query.bind_text(2, r.next)) {
            result.message = platform::db::with_failure_words(failed, platform::db::last_sql_failure_words());
            return result;
        }
        while (query.next()) {
            Page& p = pages.emplace_back();
            query.read_date(0, p.date);
            query.read_int(1, p.number);
            for (int i = 0; i < 7; ++i) {
                const int col = kFirstLineColumn + i * kColumnsPerLine;
                Line& l = p.lines[static_cast<size_t>(i)];
                query.read_text(col, l.summary);
                query.read_text(col + 1, l.account);
                query.read_double(col + 2, l.debit);
                query.read_double(col + 3, l.credit);
                query.read_double(col + 4, l.quantity);
            }
        }
        if (query.failed()) {
            result.message = platform::db::with_failure_words(failed, platform::db::last_sql_failure_words());
            return result;
        }
    }
    // A posted row numbered 9999 would read as a marker row in every book.
    for (const Page& p : pages) {
        if (p.number >= kMarkerVoucherNumber) {
            result.outcome = PostingOutcome::NumberTooLarge;
            result.voucher = QStringLiteral("%1 %2号").arg(platform::text::ole_to_date_text(p.date)).arg(p.number);
            result.message = QStringLiteral("凭证 %1 的编号不能大于9998，本月凭证没有记账，请先重新整理凭证编号。")
                                 .arg(result.voucher);
            return result;
        }
    }

    LedgerRowWriter rows(c);
    OpeningRows opening(c, run.dates, rows);
    bool ok = opening.ok();
    const int total = static_cast<int>(pages.size());
    int done = 0;
    // Lines without an account are skipped. Otherwise the account's opening rows are ensured
    // first, then one row is added on the side line_row picks, with the quantity beside that
    // side's amount and zeros on the other side. The first failure ends both loops.
    for (const Page& p : pages) {
        for (const Line& l : p.lines) {
            if (!ok) break;
            if (l.account.empty()) continue;
            ok = opening.ensure(l.account);
            switch (line_row(l.debit, l.credit)) {
            case LineRow::None:
                break;
            case LineRow::Credit:
                ok = ok && rows.add(p.date, p.number, l.summary, l.account, 0, 0, l.quantity, l.credit);
                ++result.rows;
                break;
            case LineRow::Debit:
                ok = ok && rows.add(p.date, p.number, l.summary, l.account, l.quantity, l.debit, 0, 0);
                ++result.rows;
                break;
            }
        }
        if (!ok) break;
        ++result.pages;
        // Reported once a page's lines are all written, so done runs 1 to total.
        if (run.progress) run.progress(++done, total);
    }
    // Writes out what the row writer still holds before the pages are marked posted.
    ok = ok && rows.flush();
    // Every page read above is marked posted (inside the transaction no
    // other page can have joined them).
    ok = ok && (pages.empty() ||
                c.execute(QStringLiteral("update 凭证库 set 登账=? where 日期>=? and 日期<? and 登账='-' and 审核<>'-'"),
                          {run.operator_name, r.first, r.next}));
    // Runs on every successful run, even one that posted no page.
    ok = ok && c.execute(QStringLiteral("update 会计科目 set 是否启用=true  where 科目名称 in (select 科目 from 科目余额表  "
                                        "where  年初余额<>0 or 借方累计<>0 or 贷方累计<>0) "));
    // On any failure the partial counts are wiped, so the caller sees only Failed and the message.
    if (!ok || !change.commit()) {
        result = {};
        result.message = platform::db::with_failure_words(failed, platform::db::last_sql_failure_words());
        return result;
    }
    result.outcome = PostingOutcome::Posted;
    return result;
}

}  // namespace closing
