/*
 * Builds the pages of four ledger books from 明细账 rows: the journal, the quantity-and-amount
 * ledger, the multi-column ledger and the goods receipt-issue-stock monthly report. The journal
 * and the quantity ledger read one account's rows from the year's first day to the end date, keep
 * a running balance while turning each row into cells, and then pass the rows to
 * fold_months_before_start with the start month. The multi-column ledger spreads each row into the
 * column of its sub-account through a per-page builder, month by month. The goods report is
 * computed in SQL inside the work table 收发存月报表 and then read back.
 */
#include "books/ledger_books.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

#include "closing/ledger_rows.h"
#include "platform/db/sql_text.h"
#include "platform/text/names.h"
#include "platform/text/numbers.h"
#include "shell/db_access.h"

namespace books {

namespace {

// Amounts within this distance of zero count as zero throughout, both for blank cells and for
// hiding empty months and idle accounts.
constexpr double kTolerance = closing::kAmountTolerance;
const QString kZeroTotal = QStringLiteral("0.00");

bool nil(double x) { return std::fabs(x) <= kTolerance; }

void ymd(OleDate d, int& y, int& m, int& day) { platform::text::ymd_from_ole(d, y, m, day); }

int month_of(OleDate d) {
    int y, m, day;
    ymd(d, y, m, day);
    return m;
}

bool is_marker_summary(const QString& s) {
    return s == closing::kOpeningSummary || s == closing::kMonthTotalSummary || s == closing::kYearToDateSummary ||
           s == closing::kCarryOverSummary;
}

// "<base><suffix>" with "明细科目：<last name>" below for a sub-account.
void leaf_titles(BookPage& page, const QString& account, const QString& suffix) {
    page.sub_account_line.clear();
    // Splits at the last backslash: "A\B\C" gives the title "A\B" plus the suffix and the line
    // 明细科目：C; a name without a backslash keeps the whole name in the title and gets no sub-account
    // line.
    const int p = int(account.lastIndexOf(u'\\'));
    if (p < 0) {
        page.title = account + suffix;
    } else {
        page.sub_account_line = QStringLiteral("明细科目：") + account.mid(p + 1);
        page.title = account.left(p) + suffix;
    }
}

QString year_alone(OleDate period) {
    int y, m, d;
    ymd(period, y, m, d);
    return QString::number(y);
}

// Month, day, voucher word and number (both empty on a marker row), summary.
QStringList fixed_cells(const LedgerRow& row) {
    // The five cells sit at indices 0 to 4, so the summary is always cell 4, which the carry-over
    // checks after the loops rely on.
    int y, m, day;
    ymd(row.date, y, m, day);
    QStringList cells;
    cells << QString::number(m) << QString::number(day);
    if (row.voucher_number != closing::kMarkerVoucherNumber)
        cells << QStringLiteral("记") << QString::number(row.voucher_number);
    else
        cells << QString() << QString();
    cells << row.summary;
    return cells;
}

QString text_or_empty(double value, int decimals) {
    return nil(value) ? QString() : amount_text(value, decimals);
}

}  // namespace

// ---------------------------------------------------------------- journal

void write_journal_titles(BookPage& page, const QString& account, OleDate period) {
    leaf_titles(page, account, QStringLiteral("日记账"));
    page.year_line = year_alone(period);
}

// Row cells: the five fixed cells, an empty cell 5, debit 6, credit 7, balance direction 8 and
// absolute balance 9. The balance is debit minus credit summed over opening and ordinary rows, so
// a credit balance is a negative number until it is shown.
BookPage journal_rows(const std::vector<LedgerRow>& input, const BookRequest& request) {
    BookPage page;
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
        const bool opening = s == closing::kOpeningSummary;
        if (month_total) seen = true;
        // A year-to-date row met before any month total is turnover brought in before the set
        // began, so it moves the balance; one after a month total only totals rows already
        // counted.
        if (year_to_date && !seen) balance += d - c;
        if (!(month_total || year_to_date || carry_over)) balance += d - c;
        // With hide_empty_months an all-zero month total is left out together with the
        // year-to-date row right after it; total rows never move the balance here, so skipping
        // them changes only what is shown.
        if (month_total && request.hide_empty_months && nil(d) && nil(c)) {
            if (i + 1 < input.size() && input[i + 1].summary == closing::kYearToDateSummary) ++i;
            continue;
        }
        PageRow out;
        out.cells = fixed_cells(row);
        out.cells << QString();  // column 6
        out.marker = is_marker_summary(s);
        const bool total_row = month_total || year_to_date;
        // Opening and carry-over rows hide their amounts and show only the balance; a zero amount
        // prints as "0.00" on total rows but as an empty cell elsewhere.
        for (double amount : {d, c}) {
            if (!nil(amount))
                out.cells << (opening || carry_over ? QString() : amount_text(amount, request.decimals));
            else
                out.cells << (total_row ? kZeroTotal : QString());
        }
        out.cells << balance_direction(balance) << amount_text(std::fabs(balance), request.decimals);
        page.rows.push_back(std::move(out));
    }
    // A year that ends with nothing on hand is not carried over.
    if (!page.rows.empty() && page.rows.back().cells[4] == closing::kCarryOverSummary &&
        page.rows.back().cells[8] == QStringLiteral("平"))
        page.rows.pop_back();
    page.balance = balance;
    page.month_total_seen = seen;
    return page;
}

BookPage build_journal_ledger(Connection& c, const BookRequest& request) {
    // Rows are read from the first day of the year, not from the start date, so the running
    // balance already holds the earlier months when the first wanted month begins.
    BookPage page =
        journal_rows(read_ledger_rows(c, request.account, request.year_first_day, request.end), request);
    write_journal_titles(page, request.account, request.period);
    page.period_line = period_line(request.start, request.end);
    // The fold gets the start month and the debit, credit and direction columns 6 to 8.
    fold_months_before_start(page.rows, month_of(request.start), 5, {6, 7, 8});
    return page;
}

// ---------------------------------------------------------- quantity ledger

void write_quantity_ledger_titles(BookPage& page, const QString& account, OleDate period) {
    leaf_titles(page, account, QStringLiteral("数量金额式明细账"));
    page.year_line = year_alone(period);
}

// Row cells: the five fixed cells, then quantity, unit price and amount for the debit side (5 to
// 7) and for the credit side (8 to 10), then balance quantity, unit price and value (11 to 13).
// Quantity and value run together under the same rule as the journal's balance.
BookPage quantity_rows(const std::vector<LedgerRow>& input, const BookRequest& request) {
    BookPage page;
    double quantity = 0, value = 0;
    bool seen = false;
    page.rows.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const LedgerRow& row = input[i];
        const QString& s = row.summary;
        const bool month_total = s == closing::kMonthTotalSummary;
        const bool year_to_date = s == closing::kYearToDateSummary;
        const bool carry_over = s == closing::kCarryOverSummary;
        const bool opening = s == closing::kOpeningSummary;
        if (month_total) seen = true;
        if ((year_to_date && !seen) || !(month_total || year_to_date || carry_over)) {
            quantity += row.quantity_debit - row.quantity_credit;
            value += row.debit - row.credit;
        }
        // The amounts decide whether a month is empty, not the quantities.
        if (month_total && request.hide_empty_months && nil(row.debit) && nil(row.credit)) {
            if (i + 1 < input.size() && input[i + 1].summary == closing::kYearToDateSummary) ++i;
            continue;
        }
        PageRow out;
        out.cells = fixed_cells(row);
        out.marker = is_marker_summary(s);
        for (auto [q, amount] : {std::pair{row.quantity_debit, row.debit}, std::pair{row.quantity_credit, row.credit}}) {
            if (opening || carry_over) {
                out.cells << QString() << QString() << QString();
                continue;
            }
            // A unit price is amount over quantity, blank when the quantity is zero: 1500 for 300
            // units gives 5 per unit.
            out.cells << text_or_empty(q, request.quantity_decimals)
                      << (nil(q) ? QString() : amount_text(amount / q, request.price_decimals))
                      << text_or_empty(amount, request.decimals);
        }
        // Balance cells are always printed, zero included, so only the balance price can be blank.
        out.cells << amount_text(quantity, request.quantity_decimals)
                  << (nil(quantity) ? QString() : amount_text(value / quantity, request.price_decimals))
                  << amount_text(value, request.decimals);
        page.rows.push_back(std::move(out));
    }
    // Only an exact "0.00" drops the carry-over: with more amount decimals
    // the nil text differs and the row stays.
    if (!page.rows.empty() && page.rows.back().cells[4] == closing::kCarryOverSummary &&
        page.rows.back().cells[13] == kZeroTotal)
        page.rows.pop_back();
    page.balance = value;
    page.month_total_seen = seen;
    return page;
}

BookPage build_quantity_ledger(Connection& c, const BookRequest& request) {
    // As with the journal, reading from the year's first day lets the balance columns carry the
    // earlier months; the fold here takes columns 6 to 11.
    BookPage page =
        quantity_rows(read_ledger_rows(c, request.account, request.year_first_day, request.end), request);
    write_quantity_ledger_titles(page, request.account, request.period);
    page.period_line = period_line(request.start, request.end);
    fold_months_before_start(page.rows, month_of(request.start), 5, {6, 7, 8, 9, 10, 11});
    return page;
}

// ------------------------------------------------------- multi-column ledger

void fill_multi_column_titles(BookPage& page, const QString& account, OleDate period) {
    page.sub_account_line.clear();
    page.title = account + QStringLiteral("多栏明细分类账");
    page.year_line = year_line(period);
}

// Fills the headings from the account's direct children in the chart, ordered by balance side and
// then name; both lists are cleared first, so an account without children leaves them empty.
void multi_column_headings(Connection& c, const QString& account, QStringList& debit, QStringList& credit) {
    debit.clear();
    credit.clear();
    shell::Recordset rs(c);
    shell::open_recordset_sql(
        rs, QStringLiteral("select 科目名称,余额方向 from 会计科目 where 上级科目=? order by 余额方向,科目名称"),
        {account});
    for (; !rs.eof(); rs.move_next()) {
        QString name, direction;
        rs.read_text(QStringLiteral("科目名称"), name);
        rs.read_text(QStringLiteral("余额方向"), direction);
        name = name.trimmed();
        // A child stored as "<account>\<name>" is headed by <name> alone, which column_of later
        // matches against the part after the prefix.
        const QString heading = name.startsWith(account + u'\\') ? name.mid(account.size() + 1) : name;
        direction = direction.trimmed();
        // A child whose 余额方向 is neither 借 nor 贷 gets no column.
        if (direction == QStringLiteral("借"))
            debit << heading;
        else if (direction == QStringLiteral("贷"))
            credit << heading;
    }
}

namespace {

// The page being built: the column that takes a row, the cells of a row.
class MultiColumnBuilder {
public:
    // Columns are numbered debit headings first, then credit headings, so column j below debits_
    // is a debit column and n_ counts both lists.
    MultiColumnBuilder(MultiColumnPage& page, const MultiColumnRequest& request)
        : page_(page), request_(request), prefix_(request.account + u'\\'),
          debits_(int(page.debit_headings.size())),
          n_(int(page.debit_headings.size() + page.credit_headings.size())) {}

    int n() const { return n_; }

    // The sub-account column (0-based) that takes rows of `account`, or −1:
    // the account is the sub-account or lies below it.
    int column_of(const QString& account) {
        // Results, −1 included, are cached per account name, since every row of the page asks
        // again.
        auto found = cache_.constFind(account);
        if (found != cache_.constEnd()) return *found;
        int out = -1;
        if (account.startsWith(prefix_)) {
            for (int j = 0; j < n_ && out < 0; ++j) {
                const QString& h = heading(j);
                const qsizetype end = prefix_.size() + h.size();
                // A heading matches only a whole name part: with account A and heading B, "A\B"
                // and "A\B\C" go to B's column but "A\BC" does not; the first matching column in
                // order wins.
                if (QStringView(account).mid(prefix_.size()).startsWith(h) &&
                    (account.size() == end || account[end] == u'\\'))
                    out = j;
            }
        }
        cache_.insert(account, out);
        return out;
    }
    bool debit_column(int j) const { return j < debits_; }
    // own and other read the column's normal side first, so own minus other is positive when the
    // sub-account moves towards its balance side.
    double own(int j, const LedgerRow& r) const { return debit_column(j) ? r.debit : r.credit; }
    double other(int j, const LedgerRow& r) const { return debit_column(j) ? r.credit : r.debit; }

    // A row: the fixed cells, n empty sub-account cells, direction, balance.
    PageRow row(const LedgerRow& from, bool marker, double balance) const {
        // Column cells start at index 5, after the fixed cells; direction and absolute balance
        // follow the n column cells.
        PageRow out;
        out.cells = fixed_cells(from);
        // Marker rows lose the voucher cells even when their voucher number is not the marker
        // number.
        if (marker) out.cells[2].clear(), out.cells[3].clear();
        for (int j = 0; j < n_; ++j) out.cells << QString();
        out.cells << balance_direction(balance) << amount_text(std::fabs(balance), request_.decimals);
        out.marker = marker;
        return out;
    }

    QString total_cell(double net, double own_side, double other_side, bool& tall) const {
        const int dec = request_.decimals;
        // In three-line mode a cell with any movement shows the own side, the other side after a
        // minus, and the net on the third line, as 500 and 200 over a net of 300; tall tells the
        // caller the row needs the extra height. Otherwise, or when both sides are zero, only the
        // net.
        if (request_.three_lines && (!nil(own_side) || !nil(other_side))) {
            tall = true;
            return QStringLiteral("( ") + platform::text::format_number(own_side, dec, false) +
                   QStringLiteral("\r\n-") + platform::text::format_number(other_side, dec, false) +
                   QStringLiteral(" )\r\n") + platform::text::format_number(net, dec, false);
        }
        return platform::text::format_number(net, dec, false);
    }

private:
    const QString& heading(int j) const {
        return j < debits_ ? page_.debit_headings[j] : page_.credit_headings[j - debits_];
    }
    MultiColumnPage& page_;
    const MultiColumnRequest& request_;
    QString prefix_;
    int debits_;
    int n_;
    QHash<QString, int> cache_;
};

}  // namespace

// Walks month by month from the month of year_first_day to the month of request.end, taking each
// month's rows from input in turn while they lie in that month, so input must be in date order;
// rows after the end month are not read.
MultiColumnPage multi_column_rows(const std::vector<LedgerRow>& input, const QStringList& debit,
                                  const QStringList& credit, const MultiColumnRequest& request) {
    MultiColumnPage page;
    page.debit_headings = debit;
    page.credit_headings = credit;
    MultiColumnBuilder b(page, request);
    const int n = b.n();
    const int dec = request.decimals;
    // Sized to the columns the page has.
    std::vector<double> row_amount(size_t(n), 0.0), month_own(size_t(n), 0.0), month_other(size_t(n), 0.0),
        year_own(size_t(n), 0.0), year_other(size_t(n), 0.0);
    page.year_opening.assign(size_t(n), 0.0);
    auto clear = [](std::vector<double>& v) { std::fill(v.begin(), v.end(), 0.0); };

    int y, m, d, end_y, end_m;
    ymd(request.year_first_day, y, m, d);
    ymd(request.end, end_y, end_m, d);
    size_t at = 0;
    auto in_month = [&](const LedgerRow& r, int yy, int mm) {
        int ry, rm, rd;
        ymd(r.date, ry, rm, rd);
        return ry == yy && rm == mm;
    };
    // Rows of months before the first one are not read.
    while (at < input.size()) {
        int ry, rm, rd;
        ymd(input[at].date, ry, rm, rd);
        if (ry * 12 + rm >= y * 12 + m) break;
        ++at;
    }

    double balance = 0;
    bool seen = false;
    bool first_month = true;
    std::vector<const LedgerRow*> lines, month_totals, year_totals, carry_overs, openings;
    while (y * 12 + m <= end_y * 12 + end_m) {
        lines.clear(), month_totals.clear(), year_totals.clear(), carry_overs.clear(), openings.clear();
        for (; at < input.size() && in_month(input[at], y, m); ++at) {
            const LedgerRow& r = input[at];
            if (r.summary == closing::kOpeningSummary)
                openings.push_back(&r);
            else if (r.summary == closing::kMonthTotalSummary)
                month_totals.push_back(&r);
            else if (r.summary == closing::kYearToDateSummary)
                year_totals.push_back(&r);
            else if (r.summary == closing::kCarryOverSummary)
                carry_overs.push_back(&r);
            else
                lines.push_back(&r);
        }
        // Only the first month's opening rows are used: their debit minus credit over all accounts
        // starts the balance, and each column's share, taken on the column's own side, is kept in
        // year_opening for the opening row and for the fold.
        if (first_month) {
            first_month = false;
            double sum = 0;
            for (const LedgerRow* r : openings) {
                sum += r->debit - r->credit;
                const int j = b.column_of(r->account);
                if (j >= 0) page.year_opening[size_t(j)] += b.debit_column(j) ? r->debit - r->credit : r->credit - r->debit;
            }
            if (!openings.empty()) {
                PageRow out = b.row(*openings.back(), true, sum);
                for (int j = 0; j < n; ++j) out.cells[5 + j] = amount_text(page.year_opening[size_t(j)], dec);
                page.rows.push_back(std::move(out));
            }
            balance = sum;
        }
        // Ordinary rows move the balance and show their net in their sub-account's column; a row
        // of an account without a column still shows with its balance and empty column cells.
        for (const LedgerRow* r : lines) {
            balance += r->debit - r->credit;
            PageRow out = b.row(*r, false, balance);
            const int j = b.column_of(r->account);
            if (j >= 0) out.cells[5 + j] = text_or_empty(b.own(j, *r) - b.other(j, *r), dec);
            page.rows.push_back(std::move(out));
        }
        clear(row_amount), clear(month_own), clear(month_other);
        // Month totals add to the month's sides and to the year's running sides; the single row
        // shown sums them over all accounts and takes the date and summary of the last total row.
        if (!month_totals.empty()) {
            seen = true;
            for (const LedgerRow* r : month_totals) {
                const int j = b.column_of(r->account);
                if (j < 0) continue;
                const double own = b.own(j, *r), other = b.other(j, *r);
                row_amount[size_t(j)] += own - other;
                month_own[size_t(j)] += own, month_other[size_t(j)] += other;
                year_own[size_t(j)] += own, year_other[size_t(j)] += other;
            }
            PageRow out = b.row(*month_totals.back(), true, balance);
            for (int j = 0; j < n; ++j)
                out.cells[5 + j] =
                    b.total_cell(row_amount[size_t(j)], month_own[size_t(j)], month_other[size_t(j)], out.tall);
            page.rows.push_back(std::move(out));
        }
        clear(row_amount);
        // The year-to-date row shows per column the net of the year-to-date rows themselves, but
        // in three-line mode its two sides come from the year's running sides.
        if (!year_totals.empty()) {
            for (const LedgerRow* r : year_totals) {
                const int j = b.column_of(r->account);
                // Before any month total: the turnover before the set began,
                // which the year's sides count from here on.
                if (!seen) {
                    balance += r->debit - r->credit;
                    if (j >= 0) year_own[size_t(j)] += b.own(j, *r), year_other[size_t(j)] += b.other(j, *r);
                }
                if (j >= 0) row_amount[size_t(j)] += b.own(j, *r) - b.other(j, *r);
            }
            PageRow out = b.row(*year_totals.back(), true, balance);
            for (int j = 0; j < n; ++j)
                out.cells[5 + j] =
                    b.total_cell(row_amount[size_t(j)], year_own[size_t(j)], year_other[size_t(j)], out.tall);
            page.rows.push_back(std::move(out));
        }
        // Carry-over rows count only in December; their row shows their own sum as its balance,
        // not the running balance, which they leave unchanged.
        if (m == 12) {
            clear(row_amount);
            double sum = 0;
            for (const LedgerRow* r : carry_overs) {
                sum += r->debit - r->credit;
                const int j = b.column_of(r->account);
                if (j >= 0) row_amount[size_t(j)] += b.own(j, *r) - b.other(j, *r);
            }
            if (!carry_overs.empty()) {
                PageRow out = b.row(*carry_overs.back(), true, sum);
                for (int j = 0; j < n; ++j) out.cells[5 + j] = amount_text(row_amount[size_t(j)], dec);
                page.rows.push_back(std::move(out));
            }
        }
        // The month wraps to January of the next year, so the walk also crosses a year end.
        if (++m > 12) m = 1, ++y;
    }
    page.balance = balance;
    page.month_total_seen = seen;
    return page;
}

MultiColumnPage build_multi_column_ledger(Connection& c, const MultiColumnRequest& request) {
    QStringList debit, credit;
    multi_column_headings(c, request.account, debit, credit);
    int y, m, d;
    ymd(request.end, y, m, d);
    // Rows are read through the end of the end date's month, so a period ending mid-month still
    // gets that month's total rows.
    const std::vector<LedgerRow> input = read_rows_under(c, request.account, request.year_first_day, closing::month_end(y, m));
    MultiColumnPage page = multi_column_rows(input, debit, credit, request);
    fill_multi_column_titles(page, request.account, request.period);
    page.period_line = period_line(request.start, request.end);
    const int n = int(debit.size() + credit.size());
    const bool three_lines = request.three_lines;
    const int dec = request.decimals;
    const std::vector<double> opening = page.year_opening;
    // For the rows the fold rewrites, each column cell becomes the column's year opening plus the
    // net the cell shows; in three-line mode the net is the text after the last line break.
    // Opening 1000 and a cell with sides 500 and 200 over a net of 300 give 1300.
    fold_months_before_start(page.rows, month_of(request.start), 5, [&](QStringList& cells) {
        for (int j = 0; j < n; ++j) {
            QString text = cells[5 + j];
            if (three_lines) {
                const int p = int(text.lastIndexOf(QStringLiteral("\r\n")));
                if (p >= 0) text = text.mid(p + 2);
            }
            cells[5 + j] = amount_text(opening[size_t(j)] + platform::text::leading_number(text), dec);
        }
    });
    return page;
}

// ------------------------------------------------------------ goods report

void write_goods_report_titles(GoodsReport& report, const QString& account, int year, int month) {
    // Titles as for the other books: the name before the last backslash with the report's suffix,
    // and the last part on the sub-account line.
    report.sub_account_line.clear();
    QString base = account;
    const int p = int(account.lastIndexOf(u'\\'));
    if (p >= 0) {
        report.sub_account_line = QStringLiteral("明细科目：") + account.mid(p + 1);
        base = account.left(p);
    }
    report.title = base + QStringLiteral("收发存月报表");
    report.month_line = QStringLiteral("%1年%2月").arg(year).arg(month);
}

namespace {

// The total row lines up with the report's eleven columns; only the four amounts are summed,
// quantities and prices show dashes.
QStringList goods_total_row(const double (&sums)[4], int decimals) {
    const QString dash = QStringLiteral("---");
    return {QStringLiteral("合  计"), dash, dash, amount_text(sums[0], decimals), dash, amount_text(sums[1], decimals),
            dash, amount_text(sums[2], decimals), dash, dash, amount_text(sums[3], decimals)};
}

}  // namespace

GoodsReport build_goods_monthly_report(Connection& c, const GoodsRequest& request) {
    GoodsReport report;
    write_goods_report_titles(report, request.account, request.year, request.month);
    // The account keeps its prefix meaning (every account that begins with
    // the text), its wildcards matching only themselves.
    const QString like = QStringLiteral(" like '") + platform::db::like_escape(request.account) +
                         QStringLiteral("%' escape '!'");
    const QString y = QString::number(request.year), m = QString::number(request.month);
    // The work table is emptied first, so it holds only this request's accounts, and stays empty
    // when the text is refused below.
    shell::execute_sql(c, QStringLiteral("delete * from 收发存月报表"));
    // No account name holds a control character, and a NUL would end the
    // statement's text inside SQLite: such a text lists nothing.
    if (platform::text::has_control_characters(request.account)) {
        const double none[4] = {0, 0, 0, 0};
        report.total = goods_total_row(none, request.decimals);
        return report;
    }
    // Only accounts with a month-total row for the year and month enter the table; the updates
    // below fill the other columns of those accounts alone, matched by 科目.
    shell::execute_sql(c, QStringLiteral("insert into 收发存月报表(科目,本月合计借方数量,本月合计借方,本月合计贷方数量,"
                                         "本月合计贷方) SELECT 科目,数量借,借方,数量贷,贷方  FROM 明细账  where "
                                         "摘要='本月合计' and year(凭证日期)=") +
                              y + QStringLiteral(" and month(凭证日期)=") + m + QStringLiteral(" and 科目") + like +
                              QStringLiteral(" order by 科目"));
    shell::execute_sql(c, QStringLiteral("update  收发存月报表 a,(SELECT 科目,数量借,借方,数量贷,贷方 FROM 明细账  "
                                         "where 摘要='本年累计' and  month(凭证日期)=") +
                              m + QStringLiteral(" and 科目") + like +
                              QStringLiteral(") b set a.本年累计借方数量=b.数量借,a.本年累计借方=b.借方,"
                                             "a.本年累计贷方数量=b.数量贷,a.本年累计贷方=b.贷方 where a.科目=b.科目"));
    shell::execute_sql(c, QStringLiteral("update  收发存月报表 a,(SELECT 科目,数量借,借方,数量贷,贷方 FROM 明细账  "
                                         "where 摘要='年初余额' and 科目") +
                              like +
                              QStringLiteral(") b set a.年初余额借方数量=b.数量借,a.年初余额借方=b.借方,"
                                             "a.年初余额贷方数量=b.数量贷,a.年初余额贷方=b.贷方 where a.科目=b.科目"));
    // Closing stock is the year opening plus the year to date, debit minus credit, for quantity
    // and amount alike.
    shell::execute_sql(c, QStringLiteral("update  收发存月报表  set 期末结存借方数量=年初余额借方数量-年初余额贷方数量+"
                                         "本年累计借方数量-本年累计贷方数量,期末结存借方=年初余额借方-年初余额贷方+"
                                         "本年累计借方-本年累计贷方"));
    // The month's opening is the closing less this month's net: opening 100, year to date in 50
    // and out 20 give a closing of 130; a month in 10 and out 5 then gives a month opening of 125.
    shell::execute_sql(c, QStringLiteral("update  收发存月报表  set 期初结存借方数量=期末结存借方数量-(本月合计借方数量-"
                                         "本月合计贷方数量),期初结存借方=期末结存借方-(本月合计借方-本月合计贷方)"));

    double sums[4] = {0, 0, 0, 0};
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("SELECT * FROM 收发存月报表 order by 科目"));
    const int qd = request.quantity_decimals, pd = request.price_decimals, ad = request.decimals;
    for (; !rs.eof(); rs.move_next()) {
        QString account;
        double oq = 0, ov = 0, rq = 0, rv = 0, iq = 0, iv = 0, cq = 0, cv = 0;
        rs.read_text(QStringLiteral("科目"), account);
        rs.read_double(QStringLiteral("期初结存借方数量"), oq);
        rs.read_double(QStringLiteral("期初结存借方"), ov);
        rs.read_double(QStringLiteral("本月合计借方数量"), rq);
        rs.read_double(QStringLiteral("本月合计借方"), rv);
        rs.read_double(QStringLiteral("本月合计贷方数量"), iq);
        rs.read_double(QStringLiteral("本月合计贷方"), iv);
        rs.read_double(QStringLiteral("期末结存借方数量"), cq);
        rs.read_double(QStringLiteral("期末结存借方"), cv);
        // hide_idle drops an account with no movement this month and nothing at the close; its
        // month opening is then zero too, being the closing less the month's net.
        if (request.hide_idle && nil(rq) && nil(rv) && nil(iq) && nil(iv) && nil(cq) && nil(cv)) continue;
        // Only shown accounts count in the four sums: month opening, receipts, issues and closing
        // amounts.
        sums[0] += ov, sums[1] += rv, sums[2] += iv, sums[3] += cv;
        report.rows.push_back(QStringList{account,
                                          text_or_empty(oq, qd),
                                          nil(oq) ? QString() : text_or_empty(ov / oq, pd),
                                          text_or_empty(ov, ad),
                                          text_or_empty(rq, qd),
                                          text_or_empty(rv, ad),
                                          text_or_empty(iq, qd),
                                          text_or_empty(iv, ad),
                                          text_or_empty(cq, qd),
                                          nil(cq) ? QString() : text_or_empty(cv / cq, pd),
                                          text_or_empty(cv, ad)});
    }
    report.total = goods_total_row(sums, ad);
    return report;
}

}  // namespace books
