/*
 * A small set of books for voucher and posting tests, built through the program's own routines.
 * SetUp makes the year folder 测试(2015) with one unit row and one extra expense leaf, then sets the
 * login globals. open_books saves opening rows, enables the set and sets the period. add_page
 * gathers a voucher page by page and saves it through the voucher window's routines after its last
 * page. store_raw_page writes 凭证库 rows directly. query_rows, ledger and dump render rows as text
 * for comparison.
 */
#include "support/fixture_books.h"

#include "accounts/enable_set.h"
#include "platform/text/numbers.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "vouchers/voucher_book.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/voucher_upkeep.h"

namespace fixturebooks {

// Each field is read first as a date, then as a number, then as a truth value, else as text. The
// first reader that succeeds wins, so this order decides how a field prints. A date prints
// unpadded, e.g. 5 January 2015 as 2015-1-5. Rows come out as their fields joined by "|".
QStringList query_rows(shell::Connection& c, const QString& sql, const QVariantList& params) {
    shell::Recordset rs(c);
    EXPECT_TRUE(rs.open(sql, params)) << sql.toStdString() << c.error_list().toStdString();
    QStringList rows;
    for (; !rs.eof(); rs.move_next()) {
        QStringList fields;
        for (int i = 0; i < rs.field_count(); ++i) {
            const QString name = rs.field_name(i);
            QString text;
            double number = 0;
            bool truth = false;
            platform::text::OleDate date = 0;
            if (rs.read_date(name, date)) {
                int y = 0, m = 0, d = 0;
                platform::text::ymd_from_ole(date, y, m, d);
                text = QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d);
            } else if (rs.read_double(name, number)) {
                text = platform::text::number_to_text(number);
            } else if (rs.read_bool(name, truth)) {
                text = truth ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                rs.read_text(name, text);
            }
            fields << text;
        }
        rows << fields.join(u'|');
    }
    return rows;
}

// The unit row starts not enabled, with 科目确认 1 and two amount decimals. The added leaf 管理费用\办公费
// (code 5602001) gives the vouchers an expense account. 库存商品 is set to keep quantities.
void FixtureBooks::SetUp() {
    const QString folder = QStringLiteral("测试(2015)");
    ASSERT_TRUE(run_dir_.make_year_folder(folder));
    ASSERT_TRUE(shell::connect_data_set(c_, folder)) << c_.error_list().toStdString();
    exec("insert into 基本信息(单位名称,是否启用,科目确认,会计制度,金额小数位数) values('测试公司',false,1,0,2)");
    exec("insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,科目级别) "
         "values('5602001','管理费用\\办公费','管理费用','损益类','借',1)");
    exec("update 会计科目 set 数量=true where 科目名称='库存商品'");
    // Later calls read these globals: the set folder, and the operator who prepares saved
    // vouchers.
    g_logged_in = 1;
    g_set_folder = folder;
    g_operator_name = kOperator;
}

void FixtureBooks::TearDown() {
    // A voucher begun with add_page but not given all its pages is reported here. Only the pages
    // entered so far were collected; none of them was saved.
    if (entered_) ADD_FAILURE() << "voucher " << entered_->number << " of month " << entered_->month << " has no page "
                                << entered_->entered.size() + 1 << " of " << entered_->pages;
}

// The rows are copied because save_opening_rows takes them by reference. enable_account_set then
// gets the rows as saving left them.
void FixtureBooks::open_books(int start_month, int period_month, const accounts::OpeningRows& openings) {
    exec(QStringLiteral("update 基本信息 set 启用日期=#2015-%1-1#").arg(start_month));
    accounts::OpeningRows rows = openings;
    ASSERT_TRUE(accounts::save_opening_rows(c_, rows));
    ASSERT_TRUE(accounts::enable_account_set(c_, rows));
    set_period(period_month);
}

// Sets the period in both places: the global g_current_period, and 会计期间 in the file.
void FixtureBooks::set_period(int month) {
    platform::text::OleDate period = 0;
    ASSERT_TRUE(platform::text::ole_from_ymd(2015, month, 1, period));
    g_current_period = period;
    exec(QStringLiteral("update 基本信息 set 会计期间=#2015-%1-1#").arg(month));
}

// The figures balance: the debits 2000 + 100000 + 2000 = 104000 equal the 104000 credit of 实收资本.
// 库存商品 also carries 20 in the first figure column.
accounts::OpeningRows FixtureBooks::january_openings() {
    auto row = [](const char* account, QStringList figures) {
        accounts::OpeningRow r;
        r[accounts::kAccountColumn] = QString::fromUtf8(account);
        // Columns past the figures given come out empty, because QStringList::value returns an
        // empty string out of range.
        for (int c = 1; c < accounts::kOpeningColumnCount; ++c) r[c] = figures.value(c - 1);
        return r;
    };
    return {row("库存现金", {"0", "2000", "借", "0", "0", "0", "0"}),
            row("银行存款", {"0", "100000", "借", "0", "0", "0", "0"}),
            row("库存商品", {"20", "2000", "借", "0", "0", "0", "0"}),
            row("实收资本", {"0", "104000", "贷", "0", "0", "0", "0"})};
}

namespace {

const QString kPreparer = QStringLiteral("张会计");
const QString kAuditor = QStringLiteral("李审核");

}  // namespace

// Page 1 opens a new voucher, and no earlier voucher may still be open. Each later page must come
// next in order, with the same month, number, page count, day and audit mark. The last page
// triggers the save. For example, pages 1, 2 and 3 of 3 save once, after page 3.
void FixtureBooks::add_page(int month, int day, int number, const std::vector<Line>& lines, int page, int pages,
                            bool audited) {
    ASSERT_LE(lines.size(), size_t(vouchers::kLinesPerPage));
    ASSERT_TRUE(page >= 1 && page <= pages) << page << "/" << pages;
    if (page == 1) {
        ASSERT_FALSE(entered_) << "voucher " << entered_->number << " of month " << entered_->month
                               << " was left before its last page";
        entered_ = EnteredVoucher{month, day, number, pages, audited, {}};
    } else {
        // The window gives every page of a voucher its date, and audits the
        // voucher as a whole.
        ASSERT_TRUE(entered_ && entered_->month == month && entered_->number == number && entered_->pages == pages &&
                    int(entered_->entered.size()) + 1 == page)
            << "page " << page << " of voucher " << number << " comes after no page " << page - 1;
        ASSERT_TRUE(entered_->day == day && entered_->audited == audited)
            << "pages of voucher " << number << " with different dates or audit marks: store_raw_page stores them";
    }
    entered_->entered.push_back(lines);
    if (page == pages) save_entered_voucher();
}

// entered_ is cleared before any assertion, so an early return from a failed check is not reported
// again by TearDown.
void FixtureBooks::save_entered_voucher() {
    const EnteredVoucher v = *entered_;
    entered_.reset();
    // The voucher window works on a connection of its own, which holds its
    // page buffer.
    shell::Connection window;
    ASSERT_TRUE(window.open(c_.path(), shell::database_password())) << window.error_list().toStdString();
    ASSERT_TRUE(vouchers::create_page_buffer(window) && vouchers::clear_page_buffer(window));
    int year = 2015, m = 0, d = 0;
    // The year comes from the open period when one is set, else 2015.
    if (g_current_period != 0) platform::text::ymd_from_ole(g_current_period, year, m, d);
    vouchers::PageTexts shown;
    for (int p = 1; p <= v.pages; ++p) {
        shown = vouchers::PageTexts{};
        // Dates are written as the window shows them, e.g. 2015年1月10日.
        shown.date = QStringLiteral("%1年%2月%3日").arg(year).arg(v.month).arg(v.day);
        shown.number = QString::number(v.number);
        shown.page = p;
        shown.page_count = v.pages;
        const std::vector<Line>& lines = v.entered[size_t(p - 1)];
        for (size_t i = 0; i < lines.size(); ++i)
            shown.lines[i] = {lines[i].summary, lines[i].account, vouchers::blank_if_zero_text(lines[i].debit),
                              vouchers::blank_if_zero_text(lines[i].credit),
                              vouchers::blank_if_zero_text(lines[i].quantity)};
        shown.preparer = kPreparer;
        shown.auditor = shown.poster = QStringLiteral("-");
        // Every page goes to the page buffer first. save_voucher then saves the buffer as one
        // voucher, and request.shown holds the last page's texts.
        ASSERT_TRUE(vouchers::write_page_to_temp(window, shown)) << window.error_list().toStdString();
    }
    vouchers::SaveRequest request;
    request.shown = shown;
    request.new_voucher = true;
    const vouchers::SaveResult saved = vouchers::save_voucher(window, request);
    ASSERT_EQ(saved.outcome, vouchers::SaveOutcome::saved)
        << "voucher " << v.number << " of month " << v.month
        << " not saved (the window refuses it: store_raw_page stores such rows) " << window.error_list().toStdString();
    // The saved number must equal the requested one. A different number means 月编号 was already
    // taken in that month.
    ASSERT_EQ(saved.number, v.number) << "month " << v.month << " already has a voucher " << v.number;
    if (v.audited) {
        ASSERT_EQ(vouchers::set_voucher_audit(window, year, v.month, v.number, kAuditor), vouchers::AuditOutcome::done)
            << window.error_list().toStdString();
    }
}

// Bypasses the window and writes one 凭证库 row as given, with no check that it balances. Unused
// lines of the seven are written as an empty Line, and the totals cover this page alone. The year
// is always 2015.
void FixtureBooks::store_raw_page(int month, int day, int number, const std::vector<Line>& lines, int page, int pages,
                                  bool audited) {
    shell::Recordset rs(c_);
    ASSERT_TRUE(rs.open_table("凭证库"));
    platform::text::OleDate date = 0;
    ASSERT_TRUE(platform::text::ole_from_ymd(2015, month, day, date));
    bool ok = rs.add_new() && rs.write_int("月编号", number) && rs.write_date("日期", date);
    double debit = 0, credit = 0;
    for (size_t i = 0; i < 7; ++i) {
        const QString n = QString::number(i + 1);
        const Line l = i < lines.size() ? lines[i] : Line{};
        debit += l.debit;
        credit += l.credit;
        ok = ok && rs.write_text("摘要" + n, l.summary) && rs.write_text("科目" + n, l.account) &&
             rs.write_double("借方金额" + n, l.debit) && rs.write_double("贷方金额" + n, l.credit) &&
             rs.write_double("数量" + n, l.quantity);
    }
    ok = ok && rs.write_double("借方合计", debit) && rs.write_double("贷方合计", credit) &&
         rs.write_text("编制", kPreparer) && rs.write_text("审核", audited ? kAuditor : QStringLiteral("-")) &&
         rs.write_text("登账", "-") && rs.write_int("页号", page) && rs.write_int("总页号", pages) && rs.update();
    ASSERT_TRUE(ok) << c_.error_list().toStdString();
}

void FixtureBooks::audit_month(int month, const QString& auditor) {
    const vouchers::MonthAuditResult r = vouchers::set_month_audit(c_, 2015, month, auditor);
    ASSERT_TRUE(r.ok) << c_.error_list().toStdString();
    // Also requires that no voucher of the month was left unbalanced.
    ASSERT_EQ(r.unbalanced, 0);
}

// Every voucher balances. 23400 = 20000 + 3400. The 800 cost leaves 库存商品 with quantity 8, i.e. 100
// each, the same unit figure as the opening 2000 for 20.
void FixtureBooks::add_january_vouchers() {
    // Stored out of number order: posting goes by 月编号.
    add_page(1, 10, 2, {{"购办公用品", "管理费用\\办公费", 1000, 0, 0}, {"购办公用品", "库存现金", 0, 1000, 0}});
    add_page(1, 5, 1,
             {{"销售商品", "应收账款", 23400, 0, 0},
              {"销售商品", "主营业务收入", 0, 20000, 0},
              {"销售商品", "应交税费\\应交增值税\\销项税额", 0, 3400, 0}});
    add_page(1, 15, 3, {{"收回货款", "银行存款", 10000, 0, 0}, {"收回货款", "应收账款", 0, 10000, 0}});
    add_page(1, 20, 4, {{"结转成本", "主营业务成本", 800, 0, 0}, {"结转成本", "库存商品", 0, 800, 8}});
}

void FixtureBooks::exec(const QString& sql) {
    ASSERT_TRUE(c_.execute(sql)) << sql.toStdString() << c_.error_list().toStdString();
}

// Only ledger rows with 编号 above `after` are returned. Passing the last 编号 seen before an action
// shows just the rows that action added.
QStringList FixtureBooks::ledger(int after) {
    return query("select 凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方 from 明细账 where 编号>? order by 编号", {after});
}

// Each query has a fixed order, so two dumps of equal books compare equal line for line.
QStringList FixtureBooks::dump() {
    QStringList out;
    for (const char* sql : {"select * from 明细账 order by 编号", "select * from 凭证库 order by 月编号,页号,日期",
                            "select 科目名称,是否启用 from 会计科目 order by 科目代码", "select * from 总账库 order by 编号",
                            "select * from 科目余额表 order by 科目"})
        out << query(QString::fromUtf8(sql));
    return out;
}

}  // namespace fixturebooks
