/*
 * Builds the VAT return work table 增值税申报 from the ledgers of the open data set, and sums it into
 * the g_ind_ figures. build_vat_return_table adds one row for each distinct date of an opening or
 * month-total row in 明细账. It adds a 本年累计 row when g_ind_prestart_totals_date is a real date. It
 * fills each row's tax columns from the VAT sub-accounts and its revenue from 总账库, sets the
 * opening row's carry, then runs the rows in date order so each row's credit and unpaid tax come
 * from the row before. sum_vat_return_table reads the written table back, so it must follow a
 * build.
 */
#include "statements/vat_return.h"

#include <QMap>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/numbers.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace statements {
namespace {

using platform::db::Connection;
using platform::text::OleDate;

const QString kOpening = QStringLiteral("年初余额");
const QString kMonth = QStringLiteral("本月合计");
const QString kBroughtIn = QStringLiteral("本年累计");

// One row of the table; the three columns no rule fills stay at their
// default 0.
struct VatRow {
    OleDate date = 0;
    QString summary;
    double main_revenue = 0, other_revenue = 0;
    double output = 0, input = 0, credit_in = 0, reversed = 0, refund = 0;
    double deductible = 0, deducted = 0, payable = 0, credit_out = 0;
    double reduction = 0, payable_total = 0, unpaid_in = 0, paid = 0, unpaid_out = 0;
};

// Which column a VAT sub-account fills, from which side.
struct SubAccount {
    const char16_t* account;
    // The field of the row that receives the amount.
    double VatRow::*column;
    bool credit_side;
};
// Two accounts feed reduction. Amounts are assigned, not added, so the second one read replaces
// the first.
const SubAccount kSubAccounts[] = {
    {u"应交税费\\应交增值税\\销项税额", &VatRow::output, true},
    {u"应交税费\\应交增值税\\进项税额", &VatRow::input, false},
    {u"应交税费\\应交增值税\\进项税额转出", &VatRow::reversed, true},
    {u"应交税费\\应交增值税\\出口退税", &VatRow::refund, true},
    {u"应交税费\\应交增值税\\减免税款", &VatRow::reduction, false},
    {u"应交税费\\应交增值税\\应纳税额减征额", &VatRow::reduction, false},
    {u"应交税费\\应交增值税\\已交税金", &VatRow::paid, false},
};

const QString kUnpaidVat = QStringLiteral("应交税费\\未交增值税");

// Whole day of an OLE date. The time of day is dropped, so 45000.75 gives 45000 and rows of one
// day match.
int day_of(OleDate d) { return int(std::floor(d)); }

// The marks of an IN list: 3 gives "?,?,?".
QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(u',');
}

std::vector<VatRow> table_rows(Connection& c) {
    std::vector<VatRow> rows;
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("SELECT distinct 凭证日期,摘要 FROM 明细账 where 摘要=? or 摘要=? "
                                                 "order by 凭证日期"),
                              {kOpening, kMonth});
    for (; !rs.eof(); rs.move_next()) {
        VatRow r;
        rs.read_date(QStringLiteral("凭证日期"), r.date);
        rs.read_text(QStringLiteral("摘要"), r.summary);
        rows.push_back(r);
    }
    return rows;
}

void read_sub_accounts(Connection& c, std::vector<VatRow>& rows) {
    // Row index per (day, summary). If two rows share a key, the later index stands, because
    // insert replaces.
    QMap<std::pair<int, QString>, size_t> at;
    for (size_t i = 0; i < rows.size(); ++i) at.insert({day_of(rows[i].date), rows[i].summary}, i);

    QVariantList params;
    for (const SubAccount& s : kSubAccounts) params << QString::fromUtf16(s.account);
    // The order must follow the SQL: the seven account names for the IN list, then the two marker
    // summaries, then 本年累计 and the pre-start date.
    params << kMonth << kOpening << kBroughtIn << platform::text::ole_to_iso(g_ind_prestart_totals_date);
    shell::Recordset rs(c);
    // Sorted by account within a date, so of two accounts feeding one column
    // the one that sorts later wins.
    shell::open_recordset_sql(rs,
                              "SELECT 凭证日期,摘要,科目,借方,贷方 from 明细账 where 科目 in (" +
                                  placeholders(int(std::size(kSubAccounts))) +
                                  ") and ((摘要=? or 摘要=?) or (摘要=? and 凭证日期=?)) order by 凭证日期,科目",
                              params);
    for (; !rs.eof(); rs.move_next()) {
        OleDate date = 0;
        QString summary, account;
        double debit = 0, credit = 0;
        rs.read_date(QStringLiteral("凭证日期"), date);
        rs.read_text(QStringLiteral("摘要"), summary);
        rs.read_text(QStringLiteral("科目"), account);
        rs.read_double(QStringLiteral("借方"), debit);
        rs.read_double(QStringLiteral("贷方"), credit);
        const auto row = at.constFind({day_of(date), summary});
        // Ledger rows without a table row are dropped, such as a 本年累计 row when no brought-in row
        // was added.
        if (row == at.constEnd()) continue;
        for (const SubAccount& s : kSubAccounts)
            if (account == QStringView(s.account)) rows[*row].*s.column = s.credit_side ? credit : debit;
    }
}

// The month's revenue goes on every row of its date; of several revenue
// accounts on one date the one read last stands. The year to date brought
// in by a set started after January is revenue too: it goes on the
// "本年累计" row, as its VAT figures do.
void read_revenue(Connection& c, std::vector<VatRow>& rows) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs,
                              QStringLiteral("SELECT 凭证日期,摘要,科目,贷方 from 总账库 where 科目 in (?,?,?,?) and "
                                             "(摘要=? or (摘要=? and 凭证日期=?))"),
                              {QStringLiteral("主营业务收入"), QStringLiteral("其他业务收入"),
                               QStringLiteral("产品销售收入"), QStringLiteral("商品销售收入"), kMonth, kBroughtIn,
                               platform::text::ole_to_iso(g_ind_prestart_totals_date)});
    // The brought-in revenue counts only when a 本年累计 row was added to the table.
    const bool brought_in_wanted = prestart_row_wanted(g_ind_prestart_totals_date);
    for (; !rs.eof(); rs.move_next()) {
        OleDate date = 0;
        QString summary, account;
        double credit = 0;
        rs.read_date(QStringLiteral("凭证日期"), date);
        rs.read_text(QStringLiteral("摘要"), summary);
        rs.read_text(QStringLiteral("科目"), account);
        rs.read_double(QStringLiteral("贷方"), credit);
        if (summary == kBroughtIn && !brought_in_wanted) continue;
        // 其他业务收入 fills other_revenue. The other three accounts all fill main_revenue.
        const bool other = account == u"其他业务收入";
        for (VatRow& r : rows)
            if (day_of(r.date) == day_of(date) && (r.summary == kBroughtIn) == (summary == kBroughtIn))
                (other ? r.other_revenue : r.main_revenue) = credit;
    }
}

// The credit or unpaid tax brought into the year: from 未交增值税's opening
// row, or else from the sub-accounts' opening figures.
void opening_carry(Connection& c, std::vector<VatRow>& rows) {
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs, QStringLiteral("SELECT 借方,贷方 from 明细账 where 科目=? and 摘要=?"),
                              {kUnpaidVat, kOpening});
    bool from_unpaid = false;
    double debit = 0, credit = 0;
    if (!rs.eof()) {
        rs.read_double(QStringLiteral("借方"), debit);
        rs.read_double(QStringLiteral("贷方"), credit);
        // The opening row of 未交增值税 is used only when its sides differ by more than the tolerance.
        // A missing or balanced row falls back to the sub-accounts.
        from_unpaid = std::fabs(debit - credit) > platform::text::kAmountTolerance;
    }
    for (VatRow& r : rows) {
        if (r.summary != kOpening) continue;
        if (from_unpaid) {
            // When debit exceeds credit, the debit figure itself becomes the credit brought in.
            // Otherwise the credit figure becomes the unpaid tax.
            if (debit - credit > 0) r.credit_in = debit;
            else r.unpaid_in = credit;
        } else {
            // Example: input 500, paid 0, reduction 0, reversed 0 and output 800 give -300, so
            // credit_in is 0 and unpaid_in is 300.
            const double net = r.input + r.paid + r.reduction - r.reversed - r.output;
            r.credit_in = net >= 0 ? net : 0;
            r.unpaid_in = net < 0 ? -net : 0;
        }
    }
}

void compute_months(std::vector<VatRow>& rows) {
    // A stable sort keeps the table order for equal dates. The first row is the start: its carry
    // stays as opening_carry set it, and the loop computes from the second row on.
    std::stable_sort(rows.begin(), rows.end(), [](const VatRow& a, const VatRow& b) { return a.date < b.date; });
    // Reset before the empty check, so an empty or single-row table leaves 0.
    g_ind_vat_credit_at_end = 0;
    if (rows.empty()) return;
    double credit = rows[0].credit_in, unpaid = rows[0].unpaid_in;
    for (size_t i = 1; i < rows.size(); ++i) {
        VatRow& r = rows[i];
        r.credit_in = credit;
        r.unpaid_in = unpaid;
        // Example: input 1000, carried credit 200, reversed 100 and refund 0 give a deductible of
        // 1100.
        r.deductible = r.input + credit - r.reversed - r.refund;
        // The whole output is deducted unless the deductible falls short of it by more than the
        // tolerance. With output 800 and deductible 1100, deducted is 800, payable 0 and
        // credit_out 300. With output 1500, deducted is 1100, payable 400 and credit_out 0.
        r.deducted = r.deductible - r.output < -platform::text::kAmountTolerance ? r.deductible : r.output;
        r.payable = r.output - r.deducted;
        r.credit_out = r.deductible - r.deducted;
        r.payable_total = r.payable - r.reduction;
        // Example: payable_total 400, unpaid brought in 50 and paid 300 give 150 unpaid at month
        // end, carried to the next row.
        r.unpaid_out = r.payable_total + unpaid - r.paid;
        credit = r.credit_out;
        unpaid = r.unpaid_out;
        g_ind_vat_credit_at_end = r.credit_out;
    }
}

void write_rows(Connection& c, const std::vector<VatRow>& rows) {
    // The delete and every insert run as one change. If the commit fails, the table is emptied, so
    // no half-written return is read.
    bool done = false;
    {
        platform::db::Transaction change(c);
        shell::execute_sql(c, QStringLiteral("delete * from 增值税申报"));
        const QString insert = QStringLiteral(
            "INSERT INTO 增值税申报(凭证日期,摘要,主营业务收入,其他业务收入,销项税,进项税,上期留抵,进项转出,免抵退应退税额,"
            "应抵扣合计,实际抵扣税额,应纳税额,期末留抵,应纳税额减征额,应纳税额合计,期初未缴,本期已缴,期末未缴) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const VatRow& r : rows)
            shell::execute_sql(c, insert,
                               {platform::text::ole_to_iso(r.date), r.summary, r.main_revenue, r.other_revenue,
                                r.output, r.input, r.credit_in, r.reversed, r.refund, r.deductible, r.deducted,
                                r.payable, r.credit_out, r.reduction, r.payable_total, r.unpaid_in, r.paid,
                                r.unpaid_out});
        done = change.commit();
    }
    if (!done) shell::execute_sql(c, QStringLiteral("delete * from 增值税申报"));
}

}  // namespace

// The date that marks "no pre-start totals": its year is the one prestart_row_wanted rejects.
OleDate no_prestart_date() {
    OleDate d = 0;
    platform::text::ole_from_ymd(1976, 1, 13, d);
    return d;
}

bool prestart_row_wanted(OleDate date) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(date, y, m, d);
    // Any date in that year counts as no pre-start row, not only the exact day no_prestart_date
    // gives.
    return y != 1976;
}

void build_vat_return_table(Connection& c) {
    std::vector<VatRow> rows = table_rows(c);
    if (prestart_row_wanted(g_ind_prestart_totals_date)) {
        VatRow r;
        // Cut to the whole day so it matches the day keys of the ledger rows.
        r.date = std::floor(g_ind_prestart_totals_date);
        r.summary = kBroughtIn;
        rows.push_back(r);
    }
    read_sub_accounts(c, rows);
    read_revenue(c, rows);
    opening_carry(c, rows);
    compute_months(rows);
    write_rows(c, rows);
}

// Totals over every row except the opening row. A figure stays 0 when the query returns no row.
void sum_vat_return_table(Connection& c) {
    double main = 0, other = 0, output = 0, input = 0, payable = 0, refund = 0;
    shell::Recordset rs(c);
    shell::open_recordset_sql(rs,
                              QStringLiteral("SELECT total(主营业务收入) as 主营业务收入1,total(其他业务收入) as 其他业务收入1,"
                                             "total(销项税) as 销项税1,total(进项税) as 进项税1,total(应纳税额) as 应纳税额1,"
                                             "total(免抵退应退税额) as 免抵退应退税额1 from 增值税申报 where 摘要<>?"),
                              {kOpening});
    if (!rs.eof()) {
        rs.read_double(QStringLiteral("主营业务收入1"), main);
        rs.read_double(QStringLiteral("其他业务收入1"), other);
        rs.read_double(QStringLiteral("销项税1"), output);
        rs.read_double(QStringLiteral("进项税1"), input);
        rs.read_double(QStringLiteral("应纳税额1"), payable);
        rs.read_double(QStringLiteral("免抵退应退税额1"), refund);
    }
    g_ind_main_revenue = main;
    g_ind_other_revenue = other;
    // Sales revenue is the sum of the main and other revenue totals.
    g_ind_sales_revenue = main + other;
    g_ind_output_vat = output;
    g_ind_input_vat = input;
    g_ind_vat_payable = payable;
    g_ind_export_refund = refund;
}

}  // namespace statements
