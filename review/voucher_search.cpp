/*
 * Lists the vouchers a search selects, page by page, as rows of the browser list. search_vouchers
 * first writes into the work table main.凭证临时 the keys (月编号, 日期) of every voucher with a page that
 * meets the conditions. It then reads every page of those vouchers back in date, number and page
 * order. Each page becomes its line rows, an optional total row, and the sheet and place columns
 * that listed_pages later reads. The helpers build the bound LIKE conditions and format the cells;
 * amount_cell and total_cell serve build_account_summary too.
 */
#include "review/voucher_search.h"

#include <cmath>

#include "platform/db/recordset.h"
#include "platform/db/sql_text.h"
#include "platform/text/numbers.h"

namespace review {

using platform::db::Recordset;
using platform::db::Transaction;

namespace {

constexpr int kLines = 7;

// A bound LIKE pattern that finds the text anywhere: its wildcards and the
// escape character taken literally. like_escape also doubles quotes for a
// pattern pasted between quotes; a bound value keeps its quotes single.
QString contains_pattern(const QString& text) {
    QString escaped = platform::db::like_escape(text);
    escaped.replace(QStringLiteral("''"), QStringLiteral("'"));
    return u'%' + escaped + u'%';
}

// A box left empty or at kAnyAccount sets no condition.
bool is_set(const QString& account_box) { return !account_box.isEmpty() && account_box != kAnyAccount; }

// (t1 or … or t7), each term the template with k put in, one bound pattern each.
QString line_group(const QString& term, const QString& pattern, QVariantList& params) {
    QStringList terms;
    for (int k = 1; k <= kLines; ++k) {
        terms << term.arg(k);
        params << pattern;
    }
    return u'(' + terms.join(QStringLiteral(" or ")) + u')';
}

// The condition appended to the selection (" and (…)"), or "" for none.
QString account_and_summary_condition(const SearchConditions& s, QVariantList& params) {
    const bool debit = is_set(s.debit_account), credit = is_set(s.credit_account);
    const QString summary = trimmed_summary(s.summary);
    QString accounts;
    // An account term needs the account and a nonzero amount on the same line, so an account found
    // only on the other side does not match. The groups are built in the order they stand in the
    // text (debit, then credit, then summary), which keeps the bound patterns in step with their
    // "?" marks.
    if (debit && credit) {
        const QString d = line_group(QStringLiteral("(科目%1 like ? escape '!' and 借方金额%1<>0)"),
                                     contains_pattern(s.debit_account), params);
        const QString c = line_group(QStringLiteral("(科目%1 like ? escape '!' and 贷方金额%1<>0)"),
                                     contains_pattern(s.credit_account), params);
        accounts = u'(' + d + (s.accounts_and ? QStringLiteral(" and ") : QStringLiteral(" or ")) + c + u')';
    } else if (debit) {
        accounts = line_group(QStringLiteral("(科目%1 like ? escape '!' and 借方金额%1<>0)"),
                              contains_pattern(s.debit_account), params);
    } else if (credit) {
        accounts = line_group(QStringLiteral("(科目%1 like ? escape '!' and 贷方金额%1<>0)"),
                              contains_pattern(s.credit_account), params);
    }
    QString summaries;
    if (!summary.isEmpty())
        summaries = line_group(QStringLiteral("摘要%1 like ? escape '!'"), contains_pattern(summary), params);
    if (accounts.isEmpty() && summaries.isEmpty()) return {};
    if (accounts.isEmpty()) return QStringLiteral(" and ") + summaries;  // alone: always joined by and
    if (summaries.isEmpty()) return QStringLiteral(" and ") + accounts;
    return QStringLiteral(" and (") + accounts + (s.summary_and ? QStringLiteral(" and ") : QStringLiteral(" or ")) +
           summaries + u')';
}

// These start from an empty text or 0, which is what comes back when the read leaves the value
// unset.
QString read_text(Recordset& rs, const QString& field) {
    QString v;
    rs.read_text(field, v);
    return v;
}
double read_double(Recordset& rs, const QString& field) {
    double v = 0;
    rs.read_double(field, v);
    return v;
}
int read_int(Recordset& rs, const QString& field) {
    int v = 0;
    rs.read_int(field, v);
    return v;
}

}  // namespace

// listed_pages recognises a total row by comparing it with this exact text, so both must come from
// here.
QString total_label() { return QString(13, u' ') + QStringLiteral("合       计"); }

QString trimmed_summary(const QString& text) {
    // Besides ASCII blanks, the ideographic space U+3000 is trimmed. A summary made only of blanks
    // trims to empty and sets no condition.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    qsizetype b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return text.mid(b, e - b);
}

QString amount_cell(double value, int decimals) {
    // Values within kAmountTolerance of zero give an empty cell rather than 0.
    if (std::fabs(value) <= platform::text::kAmountTolerance) return {};
    return platform::text::format_number(value, decimals);
}

QString total_cell(double value, int decimals, bool yuan_sign) {
    // Unlike amount_cell, a zero total is still written.
    const QString text = platform::text::format_number(value, decimals);
    return yuan_sign ? QStringLiteral("￥") + text : text;
}

SearchResult search_vouchers(Connection& c, const SearchConditions& s, const ListOptions& options) {
    SearchResult result;
    // The two dates bind the first two "?" marks; the condition appended below adds its patterns
    // after them.
    QVariantList params{platform::text::ole_to_iso(s.from), platform::text::ole_to_iso(s.to)};
    QString select = QStringLiteral(
        "insert into main.凭证临时(月编号,日期) select distinct 月编号,日期 from 凭证库 where 日期>=? and 日期<=?");
    if (s.posted_only) select += QStringLiteral(" and 登账<>'-'");
    if (s.audited_only) select += QStringLiteral(" and 审核<>'-'");
    select += account_and_summary_condition(s, params);
    {
        Transaction t(c);
        // The work table is emptied and refilled in one transaction, so no keys of an earlier
        // search stay behind. If the commit fails, the result goes back with no rows.
        c.execute(QStringLiteral("delete from main.凭证临时"));
        c.execute(select, params);
        if (!t.commit()) return result;
    }

    Recordset rs(c);
    if (!rs.open(QStringLiteral("select a.* from 凭证库 a, main.凭证临时 b where a.月编号=b.月编号 and a.日期=b.日期 "
                                "order by a.日期,a.月编号,a.页号")))
        return result;
    if (rs.eof()) {
        result.outcome = SearchOutcome::nothing_found;
        return result;
    }

    const int ad = options.amount_decimals, qd = options.quantity_decimals;
    bool upper = false;  // the half of the page before the first: "下"
    for (; !rs.eof(); rs.move_next()) {
        const int page = read_int(rs, QStringLiteral("页号"));
        const QString page_text = QString::number(page);
        const QString pages_text = QString::number(read_int(rs, QStringLiteral("总页号")));
        const size_t first = result.rows.size();
        for (int k = 1; k <= kLines; ++k) {
            const QString n = QString::number(k);
            const QString account = read_text(rs, QStringLiteral("科目") + n);
            if (k > 1 && account.isEmpty()) continue;  // line 1 is listed even without an account
            BrowseRow row;
            row[kColSummary] = read_text(rs, QStringLiteral("摘要") + n);
            row[kColAccount] = account;
            row[kColQuantity] = amount_cell(read_double(rs, QStringLiteral("数量") + n), qd);
            row[kColDebit] = amount_cell(read_double(rs, QStringLiteral("借方金额") + n), ad);
            row[kColCredit] = amount_cell(read_double(rs, QStringLiteral("贷方金额") + n), ad);
            row[kColPage] = page_text;
            row[kColPageCount] = pages_text;
            result.rows.push_back(std::move(row));
        }
        BrowseRow& head = result.rows[first];
        if (page == 1) {
            OleDate date = 0;
            rs.read_date(QStringLiteral("日期"), date);
            head[kColDate] = platform::text::ole_to_date_text(date);
            head[kColNumber] = QString::number(read_int(rs, QStringLiteral("月编号")));
            head[kColPosted] = read_text(rs, QStringLiteral("登账"));
            head[kColAudited] = read_text(rs, QStringLiteral("审核"));
            head[kColPrepared] = read_text(rs, QStringLiteral("编制"));
            head[kColAttachments] = QString::number(read_int(rs, QStringLiteral("附件数")));
            // first_rows holds the list row of each voucher's first page.
            result.first_rows.push_back(int(first));
        }
        const double debit_total = read_double(rs, QStringLiteral("借方合计"));
        // Only the debit total decides whether a total row is shown.
        const bool has_total = std::fabs(debit_total) > platform::text::kAmountTolerance;
        if (has_total) {
            BrowseRow total;
            total[kColAccount] = total_label();
            total[kColDebit] = total_cell(debit_total, ad, options.yuan_sign);
            total[kColCredit] = total_cell(read_double(rs, QStringLiteral("贷方合计")), ad, options.yuan_sign);
            total[kColPage] = page_text;
            total[kColPageCount] = pages_text;
            result.rows.push_back(std::move(total));
        }
        // Every stored page is one page of the list: numbered on its first
        // row, its rows placed 1, 2, … (a total row counts without showing
        // its place) and its half of the sheet alternating from "上".
        upper = !upper;
        // Page numbers and halves run across the whole list, not per voucher: the first page gets
        // 1 and 上, the second 2 and 下.
        ++result.page_count;
        result.rows[first][kColSheetPage] = QString::number(result.page_count);
        const size_t end = result.rows.size(), lines_end = has_total ? end - 1 : end;
        for (size_t r = first; r < end; ++r) {
            BrowseRow& row = result.rows[r];
            row[kColSheetHalf] = upper ? QStringLiteral("上") : QStringLiteral("下");
            if (r < lines_end) row[kColLinePlace] = QString::number(r - first + 1);
        }
    }
    result.outcome = SearchOutcome::found;
    return result;
}

}  // namespace review
