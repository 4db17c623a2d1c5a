#include "closing/posting.h"

#include <array>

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
MonthRange month_range(OleDate period) {
    int y = 0, m = 0, d = 0;
    ymd_from_ole(period, y, m, d);
    OleDate first = 0;
    platform::text::ole_from_ymd(y, m, 1, first);
    return {ole_to_iso(first), ole_to_iso(month_end(y, m) + 1)};
}

int distinct_vouchers(Connection& c, const MonthRange& r, const QString& condition) {
    shell::Recordset rs(c);
    rs.open(QStringLiteral("select distinct 月编号,日期 from 凭证库 where 日期>=? and 日期<?") + condition, {r.first, r.next});
    return rs.record_count();
}

int count_of(Connection& c, const QString& sql, const QVariantList& params) {
    shell::Recordset rs(c);
    int n = 0;
    if (rs.open(sql, params)) rs.read_int(QStringLiteral("zs"), n);
    return n;
}

struct LineColumns {
    QString summary, account, debit, credit, quantity;
};
const std::array<LineColumns, 7>& line_columns() {
    static const std::array<LineColumns, 7> cols = [] {
        std::array<LineColumns, 7> out;
        for (int i = 0; i < 7; ++i) {
            const QString n = QString::number(i + 1);
            out[static_cast<size_t>(i)] = {"摘要" + n, "科目" + n, "借方金额" + n, "贷方金额" + n, "数量" + n};
        }
        return out;
    }();
    return cols;
}

struct Line {
    QString summary, account;
    double debit = 0, credit = 0, quantity = 0;
};

}  // namespace

VoucherCounts count_vouchers(Connection& c, OleDate period) {
    const MonthRange r = month_range(period);
    return {distinct_vouchers(c, r, {}), distinct_vouchers(c, r, QStringLiteral(" and 登账<>'-'")),
            distinct_vouchers(c, r, QStringLiteral(" and 审核='-'"))};
}

OperationButtons operation_buttons(const VoucherCounts& counts) {
    if (counts.unaudited > 0) return {ButtonState::Disabled, ButtonState::Disabled, ButtonState::Disabled};
    if (counts.total - counts.posted > 0)
        return {ButtonState::Enabled, ButtonState::Disabled, ButtonState::Disabled};
    return {ButtonState::Disabled, ButtonState::Enabled, ButtonState::Unchanged};
}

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

PostingRun posting_run_of_login() { return {ledger_dates_of_login(), g_operator_name, {}}; }

PostingResult post_audited_vouchers(Connection& c, const PostingRun& run) {
    PostingResult result;
    const MonthRange r = month_range(run.dates.period);
    const QString failed = QStringLiteral("记账失败，账簿没有改变。");
    {
        shell::Recordset guard(c);
        if (!guard.open(QStringLiteral("select 月编号 from 凭证库 where 日期>=? and 日期<? and 审核='-'"), {r.first, r.next})) {
            result.message = failed;
            return result;
        }
        if (guard.record_count() > 0) {
            result.outcome = PostingOutcome::Unaudited;
            result.message = kUnauditedMessage;
            return result;
        }
    }

    shell::Transaction change(c);
    shell::Recordset pages(c);
    if (!pages.open(QStringLiteral("select * from 凭证库 where 日期>=? and 日期<? and 登账='-' and 审核<>'-' "
                                   "order by 月编号,页号"),
                    {r.first, r.next})) {
        result.message = failed;
        return result;
    }
    // A posted row numbered 9999 would read as a marker row in every book.
    for (; !pages.eof(); pages.move_next()) {
        int number = 0;
        pages.read_int(QStringLiteral("月编号"), number);
        if (number >= kMarkerVoucherNumber) {
            OleDate date = 0;
            pages.read_date(QStringLiteral("日期"), date);
            result.outcome = PostingOutcome::NumberTooLarge;
            result.voucher = QStringLiteral("%1 %2号").arg(platform::text::ole_to_date_text(date)).arg(number);
            result.message = QStringLiteral("凭证 %1 的编号不能大于9998，本月凭证没有记账，请先重新整理凭证编号。")
                                 .arg(result.voucher);
            return result;
        }
    }

    const QString insert = QStringLiteral(
        "insert into 明细账(凭证日期,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)  values(?,?,?,?,?,?,?,?)");
    const int total = pages.record_count();
    QSet<QString> checked;
    bool ok = true;
    int done = 0;
    pages.move_first();
    for (; ok && !pages.eof(); pages.move_next()) {
        // The whole page is read before any of its lines is posted.
        OleDate date = 0;
        int number = 0;
        pages.read_date(QStringLiteral("日期"), date);
        pages.read_int(QStringLiteral("月编号"), number);
        std::array<Line, 7> lines;
        for (size_t i = 0; i < 7; ++i) {
            const LineColumns& col = line_columns()[i];
            Line& l = lines[i];
            pages.read_text(col.summary, l.summary);
            pages.read_text(col.account, l.account);
            pages.read_double(col.debit, l.debit);
            pages.read_double(col.credit, l.credit);
            pages.read_double(col.quantity, l.quantity);
        }
        const QString day = ole_to_iso(date);
        for (const Line& l : lines) {
            if (!ok) break;
            if (l.account.isEmpty()) continue;
            ok = ensure_opening_rows(c, l.account, run.dates, &checked);
            switch (line_row(l.debit, l.credit)) {
            case LineRow::None:
                break;
            case LineRow::Credit:
                ok = ok && c.execute(insert, {day, number, l.summary, l.account, 0.0, 0.0, l.quantity, l.credit});
                ++result.rows;
                break;
            case LineRow::Debit:
                ok = ok && c.execute(insert, {day, number, l.summary, l.account, l.quantity, l.debit, 0.0, 0.0});
                ++result.rows;
                break;
            }
        }
        ok = ok && pages.write_text(QStringLiteral("登账"), run.operator_name) && pages.update();
        if (!ok) break;
        ++result.pages;
        if (run.progress) run.progress(++done, total);
    }
    pages.close();
    ok = ok && c.execute(QStringLiteral("update 会计科目 set 是否启用=true  where 科目名称 in (select 科目 from 科目余额表  "
                                        "where  年初余额<>0 or 借方累计<>0 or 贷方累计<>0) "));
    if (!ok || !change.commit()) {
        result = {};
        result.message = failed;
        return result;
    }
    result.outcome = PostingOutcome::Posted;
    return result;
}

}  // namespace closing
