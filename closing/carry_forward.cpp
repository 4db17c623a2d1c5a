/*
 * Builds each month's profit-and-loss carry-forward vouchers. fill_profit_loss_balances nets the
 * month's 明细账 movements per account into 结转损益用余额表. Generator selects one group of those rows at a
 * time, lay_out_group turns the group into pages of seven lines, and write_page stores each page
 * as a row of 凭证库. generate_profit_loss_vouchers runs its checks, the rebuild, every group and the
 * optional audit inside one transaction, and reports a single failure message if any step fails.
 */
#include "closing/carry_forward.h"

#include "platform/db/sql_text.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace closing {

namespace {

using platform::text::ole_to_iso;

// The profit-and-loss accounts of the chart, prior-year adjustments left out.
const QString kProfitLossAccounts = QStringLiteral(
    "(select 科目名称 from 会计科目 WHERE 科目分类='损益类' and 科目名称 not like '以前年度%')");

// The month as a half-open range: `first` is its first day and `next` is the day after `last_day`,
// so queries use 日期>=first and 日期<next.
struct Month {
    QString first, next;  // the month as a date range
    OleDate last_day = 0;
};
// month_end gives the last day, and adding one gives the first day of the next month without
// handling December separately.
Month month_of(int year, int month) {
    OleDate first = 0;
    platform::text::ole_from_ymd(year, month, 1, first);
    const OleDate last = month_end(year, month);
    return {ole_to_iso(first), ole_to_iso(last + 1), last};
}

// Expense groups lead with the 本年利润 line; revenue groups end with it.
bool leading(GroupKind kind) { return kind == GroupKind::ExpenseDebit || kind == GroupKind::ExpenseCredit; }
// True for balances on the side opposite the account's normal side (a revenue account left with a
// debit, an expense account with a credit). Their amounts are written negated.
bool negated(GroupKind kind) { return kind == GroupKind::RevenueDebit || kind == GroupKind::ExpenseCredit; }

// 0 − x rather than −x: a zero stays a plain zero.
double signed_as(GroupKind kind, double x) { return negated(kind) ? 0.0 - x : x; }

// One group of 结转损益用余额表 rows: the condition that picks them and
// its bound values.
struct Group {
    GroupKind kind;
    QString condition;
    QVariantList params;
    QString counter_account;
};

// Holds the month's highest voucher number (`base_`) and numbers each voucher it writes after it,
// counting the vouchers already in `result`.
class Generator {
public:
    Generator(Connection& c, const CarryForwardRun& run, int base, const Month& m)
        : c_(c), run_(run), base_(base), month_(m) {}

    // Writes the group's voucher when it has rows; false when a statement failed.
    bool generate(const Group& g, CarryForwardResult& result) {
        // Both queries share this clause, so the total and the rows always describe the same
        // zero-free set of balances.
        const QString where = QStringLiteral(" from  结转损益用余额表 where 余额<>0 and ") + g.condition;
        double total = 0;
        {
            shell::Recordset rs(c_);
            // A failed open aborts the whole run through the caller; a null sum leaves `total` at
            // 0.
            if (!rs.open(QStringLiteral("select sum(余额) as ye") + where, g.params)) return false;
            rs.read_double(QStringLiteral("ye"), total);
        }
        std::vector<GroupRow> rows;
        {
            shell::Recordset rs(c_);
            if (!rs.open(QStringLiteral("select 科目,余额,数量") + where + QStringLiteral(" order by 科目"), g.params))
                return false;
            for (; !rs.eof(); rs.move_next()) {
                GroupRow r;
                rs.read_text(QStringLiteral("科目"), r.account);
                rs.read_double(QStringLiteral("余额"), r.balance);
                rs.read_double(QStringLiteral("数量"), r.quantity);
                rows.push_back(r);
            }
        }
        // A group with no rows writes nothing and uses no voucher number.
        if (rows.empty()) return true;
        // With base 12 and two vouchers already generated, this group becomes voucher 15. Every
        // page of it carries that number and differs only in 页号.
        const int number = base_ + static_cast<int>(result.vouchers.size()) + 1;
        for (const CarryPage& page : lay_out_group(g.kind, rows, total, g.counter_account)) {
            if (!write_page(number, page)) return false;
            ++result.pages;
        }
        result.vouchers.push_back(number);
        return true;
    }

private:
    // Adds one 凭证库 row. Each step runs only if the earlier ones succeeded, and the row is stored
    // only by the final update.
    bool write_page(int number, const CarryPage& page) {
        shell::Recordset rs(c_);
        bool ok = rs.open_table(QStringLiteral("凭证库")) && rs.add_new() &&
                  rs.write_int(QStringLiteral("月编号"), number) && rs.write_int(QStringLiteral("附件数"), 0) &&
                  rs.write_int(QStringLiteral("页号"), page.page) && rs.write_int(QStringLiteral("总页号"), page.pages) &&
                  rs.write_date(QStringLiteral("日期"), month_.last_day) &&
                  rs.write_text(QStringLiteral("编制"), run_.operator_name) &&
                  rs.write_text(QStringLiteral("审核"), QStringLiteral("-")) &&
                  rs.write_text(QStringLiteral("登账"), QStringLiteral("-"));
        // Lines go into the numbered columns 摘要1, 科目1 and onward, one column set per line. A line
        // fills either its debit or its credit column, never both, and a quantity only if it has
        // one.
        for (size_t i = 0; ok && i < page.lines.size(); ++i) {
            const CarryLine& l = page.lines[i];
            const QString n = QString::number(i + 1);
            ok = rs.write_text(QStringLiteral("摘要") + n, kCarryForwardSummary) &&
                 rs.write_text(QStringLiteral("科目") + n, l.account) &&
                 (l.has_debit ? rs.write_double(QStringLiteral("借方金额") + n, l.debit)
                              : rs.write_double(QStringLiteral("贷方金额") + n, l.credit)) &&
                 (!l.has_quantity || rs.write_double(QStringLiteral("数量") + n, l.quantity));
        }
        // Only the last page carries the voucher totals.
        if (ok && page.has_totals)
            ok = rs.write_double(QStringLiteral("借方合计"), page.debit_total) &&
                 rs.write_double(QStringLiteral("贷方合计"), page.credit_total);
        return ok && rs.update();
    }

    Connection& c_;
    const CarryForwardRun& run_;
    int base_;
    Month month_;
};

}  // namespace

// Empties 结转损益 and refills it from the chart, then reads it back. If a statement fails, the list
// holds the rows read so far and `ok` is false.
std::vector<ProfitLossAccount> fill_profit_loss_account_list(Connection& c, bool* ok) {
    std::vector<ProfitLossAccount> out;
    bool fine = c.execute(QStringLiteral("delete * from 结转损益")) &&
                c.execute(QStringLiteral(
                    "insert into 结转损益(需要结转的科目,对应科目,结转科目方向) SELECT 科目名称,'本年利润',余额方向  FROM "
                    "会计科目 WHERE 科目分类='损益类' and 科目级别=0 and 科目名称 not like '以前年度%' order by "
                    "科目代码,余额方向"));
    if (fine) {
        shell::Recordset rs(c);
        fine = rs.open(QStringLiteral("select *  from 结转损益"));
        for (; fine && !rs.eof(); rs.move_next()) {
            ProfitLossAccount a;
            rs.read_text(QStringLiteral("需要结转的科目"), a.account);
            rs.read_text(QStringLiteral("对应科目"), a.counter_account);
            rs.read_text(QStringLiteral("结转科目方向"), a.side);
            out.push_back(a);
        }
    }
    if (ok) *ok = fine;
    return out;
}

bool fill_profit_loss_balances(Connection& c, int year, int month) {
    const Month m = month_of(year, month);
    // The statements are chained with &&, so the first failure stops the rest. Example: debit sum
    // 500 and credit sum 800 net to 方向 贷 and 余额 300. Equal sums give 平 with 余额 0, and those rows
    // are later excluded by 余额<>0.
    return c.execute(QStringLiteral("delete * from 结转损益用余额表")) &&
           c.execute(QStringLiteral("INSERT INTO 结转损益用余额表 ( 科目,数量借,借方累计,数量贷,贷方累计) SELECT "
                                    "科目,sum(数量借),sum(借方),sum(数量贷),sum(贷方) FROM 明细账 where 凭证日期>=? and "
                                    "凭证日期<? and 科目 in ") +
                         kProfitLossAccounts + QStringLiteral(" group by 科目"),
                     {m.first, m.next}) &&
           c.execute(QStringLiteral("delete * from 结转损益用余额表 where 借方累计=0 and 贷方累计=0")) &&
           c.execute(QStringLiteral(
               "update 结转损益用余额表 set 方向=iif(借方累计-贷方累计<0,'贷',iif(借方累计-贷方累计>0,'借','平')),"
               "余额=iif(借方累计-贷方累计<0,贷方累计-借方累计,iif(借方累计-贷方累计>0,借方累计-贷方累计,0)),"
               "数量=iif(数量借-数量贷<0,数量贷-数量借,iif(数量借-数量贷>0,数量借-数量贷,0))"));
}

std::vector<CarryPage> lay_out_group(GroupKind kind, const std::vector<GroupRow>& rows, double total,
                                     const QString& counter_account) {
    std::vector<CarryPage> pages;
    if (rows.empty()) return pages;
    // Expenses close on the credit side, revenues on the debit side.
    const bool expense = leading(kind);
    std::vector<CarryLine> lines;
    CarryLine profit;
    profit.account = counter_account;
    profit.has_debit = expense;
    (expense ? profit.debit : profit.credit) = signed_as(kind, total);
    if (expense) lines.push_back(profit);
    for (const GroupRow& r : rows) {
        CarryLine l;
        l.account = r.account;
        l.has_debit = !expense;
        (expense ? l.credit : l.debit) = signed_as(kind, r.balance);
        l.quantity = signed_as(kind, r.quantity);
        l.has_quantity = true;
        lines.push_back(l);
    }
    if (!expense) lines.push_back(profit);
    // n accounts and the 本年利润 line, seven lines a page.
    const int n = static_cast<int>(rows.size());
    // One page per seven lines, rounded up. With 6 accounts, 7 lines fit on 1 page. With 7
    // accounts, 8 lines need 2 pages, and the second page holds only the last line.
    const int count = (n + 1) % 7 == 0 ? (n + 1) / 7 : (n + 1) / 7 + 1;
    for (int p = 0; p < count; ++p) {
        CarryPage page;
        page.page = p + 1;
        page.pages = count;
        for (size_t i = static_cast<size_t>(p) * 7; i < lines.size() && i < static_cast<size_t>(p + 1) * 7; ++i)
            page.lines.push_back(lines[i]);
        pages.push_back(page);
    }
    // Both totals equal the signed group total, because each side sums to it.
    CarryPage& last = pages.back();
    last.has_totals = true;
    last.debit_total = last.credit_total = signed_as(kind, total);
    return pages;
}

CarryForwardRun carry_forward_run_of_login(const std::vector<ProfitLossAccount>& accounts) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    CarryForwardRun run;
    run.year = y;
    run.month = m;
    run.operator_name = g_operator_name;
    // Each setting counts as on only when it equals 1.
    run.grouped = g_carry_forward_two_vouchers == 1;
    run.auto_audit = g_carry_forward_auto_post == 1;
    run.accounts = accounts;
    return run;
}

CarryForwardResult generate_profit_loss_vouchers(Connection& c, const CarryForwardRun& run) {
    // A failure's message says why (a full disk, books held elsewhere).
    platform::db::clear_sql_failure_words();
    CarryForwardResult result;
    const QString failed = QStringLiteral("结转损益失败，没有生成凭证，账簿没有改变。");
    const Month m = month_of(run.year, run.month);
    // The month's vouchers, its balances and the numbers are read inside the
    // run's transaction, so a run made meanwhile by another writer counts.
    shell::Transaction change(c);
    // These checks come in order: year closed, then no vouchers in the month, then month closed.
    // Each returns without writing anything.
    if (shell::year_carried_forward(c)) {
        result.outcome = CarryForwardOutcome::YearClosed;
        result.message = shell::kYearCarriedForwardMessage;
        return result;
    }
    // `base` is the month's highest 月编号, and `zs` counts 凭证库 rows (pages) dated in the month.
    int base = 0;
    {
        shell::Recordset rs(c);
        if (!rs.open(QStringLiteral("select MAX(月编号) as ybh, count(*) as zs from 凭证库 where 日期>=? and 日期<?"),
                     {m.first, m.next})) {
            result.message = platform::db::with_failure_words(failed, platform::db::last_sql_failure_words());
            return result;
        }
        int pages = 0;
        rs.read_int(QStringLiteral("zs"), pages);
        // A month with no voucher rows returns NoVouchers with an empty message.
        if (pages == 0) {
            result.outcome = CarryForwardOutcome::NoVouchers;
            return result;
        }
        rs.read_int(QStringLiteral("ybh"), base);
    }
    OleDate first = 0;
    platform::text::ole_from_ymd(run.year, run.month, 1, first);
    if (shell::month_in_books(c, first) == shell::MonthInBooks::closed) {
        result.outcome = CarryForwardOutcome::MonthClosed;
        result.message = shell::month_closed_message(first);
        return result;
    }

    // If the rebuild fails, `ok` stays false, so no group is generated and the run ends in the
    // failure branch.
    bool ok = fill_profit_loss_balances(c, run.year, run.month);
    Generator generator(c, run, base, m);
    const QString kind_of = QStringLiteral(" and 科目 in (select 科目名称 from 会计科目 where 科目分类='损益类' and 余额方向=?)");
    // Grouped mode runs four fixed groups, each defined by balance side and normal side. Each
    // group yields at most one voucher, so a run produces at most four.
    if (run.grouped) {
        const Group groups[] = {
            {GroupKind::ExpenseDebit, "方向='借'" + kind_of, {QStringLiteral("借")}, kCurrentYearProfit},
            {GroupKind::RevenueDebit, "方向='借'" + kind_of, {QStringLiteral("贷")}, kCurrentYearProfit},
            {GroupKind::RevenueCredit, "方向='贷'" + kind_of, {QStringLiteral("贷")}, kCurrentYearProfit},
            {GroupKind::ExpenseCredit, "方向='贷'" + kind_of, {QStringLiteral("借")}, kCurrentYearProfit},
        };
        for (const Group& g : groups) ok = ok && generator.generate(g, result);
    } else {
        for (const ProfitLossAccount& a : run.accounts) {
            if (!ok) break;
            // The account itself and every account below it; the name is a
            // bound value and matches itself only in the pattern.
            const QString own = QStringLiteral("((科目=?) or (科目 like '") + platform::db::like_escape(a.account) +
                                QStringLiteral("\\%' escape '!'))");
            const QVariantList params = {a.account};
            // An account whose side is neither 借 nor 贷 gets no voucher. It is listed in `skipped`
            // only if it has a nonzero balance.
            if (a.side != QStringLiteral("借") && a.side != QStringLiteral("贷")) {
                shell::Recordset rs(c);
                int rows = 0;
                ok = rs.open(QStringLiteral("select count(*) as zs from 结转损益用余额表 where 余额<>0 and ") + own, params);
                rs.read_int(QStringLiteral("zs"), rows);
                if (rows > 0) result.skipped << a.account;
                continue;
            }
            // Each account gets up to two vouchers: first for its debit balances, then for its
            // credit balances. Its normal side decides which kinds of group apply.
            const bool expense = a.side == QStringLiteral("借");
            ok = generator.generate({expense ? GroupKind::ExpenseDebit : GroupKind::RevenueDebit,
                                     own + QStringLiteral(" and 方向='借'"), params, a.counter_account},
                                    result) &&
                 generator.generate({expense ? GroupKind::ExpenseCredit : GroupKind::RevenueCredit,
                                     own + QStringLiteral(" and 方向='贷'"), params, a.counter_account},
                                    result);
        }
    }
    // Marks every carry-forward voucher of the month still unaudited, including ones left by
    // earlier runs, as audited by the operator.
    if (ok && run.auto_audit)
        ok = c.execute(QStringLiteral("update 凭证库 set 审核=?  where 日期>=? and 日期<? and 摘要1=? and 审核='-'"),
                       {run.operator_name, m.first, m.next, kCarryForwardSummary});
    // On failure the result is reset, which drops the voucher numbers, page count and skipped
    // list, so outcome returns to Failed.
    if (!ok || !change.commit()) {
        result = {};
        result.message = platform::db::with_failure_words(failed, platform::db::last_sql_failure_words());
        return result;
    }
    result.outcome = CarryForwardOutcome::Generated;
    // Skipped accounts turn a successful run's message into a list of their names.
    if (!result.skipped.isEmpty())
        result.message = QStringLiteral("以下科目的结转科目方向既不是“借”也不是“贷”，没有生成结转凭证：%1")
                             .arg(result.skipped.join(QStringLiteral("、")));
    return result;
}

}  // namespace closing
