/*
 * Builds the three-column detail and general ledger pages as cell texts, and supplies the
 * direction, amount, period and year texts and the month fold that the other books share.
 * build_three_column_page reads the rows. For a sub-account's general ledger those rows are its
 * own and its descendants' 明细账 rows, summed by summed_general_rows. three_column_rows turns the
 * rows into cells with a running balance, and then the titles and period line are filled. The
 * months before the start month are folded last, after the balance is worked out, because the
 * opening row keeps the balance its source row carried.
 */
#include "books/ledger_page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "closing/ledger_rows.h"
#include "platform/text/exact_sum.h"
#include "platform/text/numbers.h"

namespace books {

namespace {

// A balance or amount within this distance of zero counts as zero: its direction is "平", it gets
// no amount text, and on a total row it shows "0.00".
constexpr double kTolerance = closing::kAmountTolerance;
const QString kZeroTotal = QStringLiteral("0.00");
const QString kOpeningLabel = QStringLiteral("期初余额");

void ymd(OleDate d, int& y, int& m, int& day) { platform::text::ymd_from_ole(d, y, m, day); }

// A row with one of these four summaries is marked, so its summary takes the totals colour; any
// other summary is an ordinary posting.
bool is_marker_summary(const QString& s) {
    return s == closing::kOpeningSummary || s == closing::kMonthTotalSummary || s == closing::kYearToDateSummary ||
           s == closing::kCarryOverSummary;
}

}  // namespace

QString balance_direction(double balance) {
    if (balance > kTolerance) return QStringLiteral("借");
    if (balance < -kTolerance) return QStringLiteral("贷");
    return QStringLiteral("平");
}

QString amount_text(double amount, int decimals) { return platform::text::format_number(amount, decimals); }

// Only the year and month are used and the days are dropped: a query from day 15 of month 3 to day
// 2 of month 5 of year Y gives "月份:Y.3-Y.5".
QString period_line(OleDate start, OleDate end) {
    int y1, m1, d1, y2, m2, d2;
    ymd(start, y1, m1, d1);
    ymd(end, y2, m2, d2);
    return QStringLiteral("月份:%1.%2-%3.%4").arg(y1).arg(m1).arg(y2).arg(m2);
}

QString year_line(OleDate period) {
    int y, m, d;
    ymd(period, y, m, d);
    return QString::number(y) + QStringLiteral(" 年");
}

void fold_months_before_start(std::vector<PageRow>& rows, int start_month, int summary_column,
                              const std::vector<int>& cleared_columns) {
    // Columns outside 1..size of the row are skipped, so a short row is never indexed past its
    // end.
    fold_months_before_start(rows, start_month, summary_column, [&](QStringList& cells) {
        for (int column : cleared_columns)
            if (column >= 1 && column <= cells.size()) cells[column - 1].clear();
    });
}

void fold_months_before_start(std::vector<PageRow>& rows, int start_month, int summary_column,
                              const std::function<void(QStringList&)>& make_opening) {
    if (rows.empty()) return;
    // Every row is looked at, the last one too: a page for a month without
    // postings yet ends with the previous month's year-to-date row, which
    // must become its opening row.
    size_t stop = rows.size() - 1;
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList& cells = rows[r].cells;
        const int month = cells.value(0).toInt();
        if (month >= start_month) {
            stop = r;
            break;
        }
        // Example: with start_month 4, the rows of months 1 to 3 are passed over until the month-3
        // 本年累计 row. That row becomes month 4, day 1, 期初余额, with its balance cells untouched, and
        // every row above it is erased.
        if (month == start_month - 1 && cells.value(summary_column - 1) == closing::kYearToDateSummary) {
            cells[0] = QString::number(start_month);
            if (cells.size() > 1) cells[1] = QStringLiteral("1");
            cells[summary_column - 1] = kOpeningLabel;
            make_opening(cells);
            stop = r;
            break;
        }
    }
    // The row at stop is kept. When the scan stopped on a row of start_month or later and no
    // year-to-date row came before it, the earlier rows are dropped and no opening row is added.
    rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(stop));
}

void fill_three_column_titles(BookPage& page, const QString& account, bool general, OleDate period) {
    page.sub_account_line.clear();
    if (general) {
        page.title = account + QStringLiteral("总分类账");
    } else {
        const int p = int(account.lastIndexOf(u'\\'));
        if (p < 0) {
            page.title = account + QStringLiteral("明细分类账");
        } else {
            page.sub_account_line = QStringLiteral("明细科目：") + account.mid(p + 1);
            page.title = account.left(p) + QStringLiteral("明细分类账");
        }
    }
    page.year_line = year_line(period);
}

BookPage three_column_rows(const std::vector<LedgerRow>& input, const ThreeColumnRequest& request) {
    BookPage page;
    const bool general = request.general;
    double balance = 0;
    bool seen = false;
    page.rows.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const LedgerRow& row = input[i];
        const QString& s = row.summary;
        const double d = row.debit, c = row.credit;
        const bool month_total = s == closing::kMonthTotalSummary;
        const bool year_to_date = s == closing::kYearToDateSummary;
        const bool carry_over = s == closing::kCarryOverSummary;
        if (month_total) seen = true;
        // The year to date before the first month total (the turnover before
        // the start) moves the balance; later ones only repeat totals.
        if (year_to_date && !seen) balance += d - c;
        // The general ledger moves the balance by openings and month totals, since 总账库 holds no
        // postings. The detail ledger moves it by openings and postings only, because its totals
        // repeat postings already counted.
        if (general ? !(year_to_date || carry_over) : !(month_total || year_to_date || carry_over))
            balance += d - c;
        // Any balance move this row made above is near zero, so skipping the row leaves the
        // balance right. The 本年累计 row is skipped only when it comes directly after.
        if (month_total && request.hide_empty_months && std::fabs(d) <= kTolerance && std::fabs(c) <= kTolerance) {
            // A month without movement shows neither its total nor its year to date.
            if (i + 1 < input.size() && input[i + 1].summary == closing::kYearToDateSummary) ++i;
            continue;
        }
        int y, m, day;
        ymd(row.date, y, m, day);
        PageRow out;
        out.cells.reserve(kThreeColumnCount);
        out.cells << QString::number(m) << QString::number(day);
        if (!general && row.voucher_number != closing::kMarkerVoucherNumber)
            out.cells << QStringLiteral("记") << QString::number(row.voucher_number);
        else
            out.cells << QString() << QString();
        out.cells << s;
        out.marker = general || is_marker_summary(s);
        const bool total_row = month_total || year_to_date;
        // In the general ledger only total rows show amounts, and a zero shows as "0.00". In the
        // detail ledger an opening or carry-over row shows no amount even when it is nonzero,
        // because its sum lives in the balance; a zero amount shows "0.00" on total rows and
        // nothing elsewhere.
        for (double amount : {d, c}) {
            if (general) {
                out.cells << (total_row ? (std::fabs(amount) <= kTolerance ? kZeroTotal
                                                                          : amount_text(amount, request.decimals))
                                        : QString());
            } else if (std::fabs(amount) > kTolerance) {
                out.cells << (s == closing::kOpeningSummary || carry_over ? QString()
                                                                           : amount_text(amount, request.decimals));
            } else {
                out.cells << (total_row ? kZeroTotal : QString());
            }
        }
        // The balance is shown unsigned with its side: a running balance of -150 with 2 decimals
        // gives "贷" and "150.00".
        out.cells << balance_direction(balance) << amount_text(std::fabs(balance), request.decimals);
        page.rows.push_back(std::move(out));
    }
    // A carry-over that leaves nothing to carry is not shown.
    if (!page.rows.empty() && page.rows.back().cells[4] == closing::kCarryOverSummary &&
        page.rows.back().cells[7] == QStringLiteral("平"))
        page.rows.pop_back();
    page.balance = balance;
    page.month_total_seen = seen;
    return page;
}

std::vector<LedgerRow> summed_general_rows(const std::vector<LedgerRow>& detail) {
    const QString kinds[] = {closing::kOpeningSummary, closing::kMonthTotalSummary, closing::kYearToDateSummary,
                             closing::kCarryOverSummary};
    struct Sum {
        platform::text::CompensatedSum debit, credit;
    };
    // Only rows with the marker voucher number and one of the four summaries are summed. The key
    // (date, index in kinds) makes the output come out by date and then in kinds order, whatever
    // the input order.
    std::map<std::pair<OleDate, int>, Sum> sums;
    for (const LedgerRow& row : detail) {
        if (row.voucher_number != closing::kMarkerVoucherNumber) continue;
        const auto kind = std::find(std::begin(kinds), std::end(kinds), row.summary);
        if (kind == std::end(kinds)) continue;
        Sum& s = sums[{row.date, int(kind - std::begin(kinds))}];
        s.debit += row.debit;
        s.credit += row.credit;
    }
    std::vector<LedgerRow> out;
    out.reserve(sums.size());
    for (const auto& [key, sum] : sums) {
        LedgerRow r;
        r.id = int(out.size()) + 1;
        r.date = key.first;
        r.summary = kinds[key.second];
        const double d = sum.debit.value(), c = sum.credit.value();
        // Openings (index 0) and carry-overs (index 3) are netted to one side: debit 500 and
        // credit 200 give debit 300 and credit 0, while debit 100 and credit 400 give debit 0 and
        // credit 300.
        const bool netted = key.second == 0 || key.second == 3;
        r.debit = netted ? (d - c >= 0 ? d - c : 0) : d;
        r.credit = netted ? (d - c < 0 ? c - d : 0) : c;
        out.push_back(std::move(r));
    }
    return out;
}

BookPage build_three_column_page(Connection& c, const ThreeColumnRequest& request) {
    std::vector<LedgerRow> input;
    if (request.general && request.account.contains(u'\\')) {
        input = read_ledger_rows(c, request.account, request.year_first_day, request.end, LedgerTable::detail);
        const std::vector<LedgerRow> under = read_rows_under(c, request.account, request.year_first_day, request.end);
        input.insert(input.end(), under.begin(), under.end());
        input = summed_general_rows(input);
    } else {
        input = read_ledger_rows(c, request.account, request.year_first_day, request.end,
                                 request.general ? LedgerTable::general : LedgerTable::detail);
    }
    BookPage page = three_column_rows(input, request);
    fill_three_column_titles(page, request.account, request.general, request.period);
    page.period_line = period_line(request.start, request.end);
    int y, m, d;
    ymd(request.start, y, m, d);
    // On the opening row, columns 6 and 7 (debit and credit) are emptied; the balance columns keep
    // what the year-to-date row of the month before carried.
    fold_months_before_start(page.rows, m, kThreeColumnSummary, {6, 7});
    return page;
}

}  // namespace books
