/*
 * Holds the statements window's work that needs no widgets: a purge of stale 9999 rows from 明细账 in
 * one transaction, the ordered guards of 生成, and the listing's rows and cell texts. The guards
 * read only the request and two dates, and ask year_closed only when December is reached. The
 * listing reads 试算平衡表 joined to 会计科目 in one query, and listing_row_texts turns each row into
 * texts.
 */
#include "statements/statements_generation.h"

#include <sqlite3.h>

#include "platform/text/numbers.h"
#include "shell/db_access.h"

namespace statements {

using platform::text::amounts_equal;

int purge_parent_rows_from_detail_ledger(platform::db::Connection& c) {
    platform::db::Transaction purge(c);
    // The statements run in order and stop at the first failure. The work table is emptied, then
    // filled with the text before the first backslash of each account that has one, and only 9999
    // rows under exactly those names are deleted. Example: rows under 银行存款\工行 put 银行存款 in the
    // table, so 银行存款's own 9999 rows go.
    const bool ok =
        c.execute(QStringLiteral("delete from 清理临时表")) &&
        c.execute(QStringLiteral("insert into 清理临时表 (科目) select distinct substr(科目, 1, instr(科目, '\\') - 1) "
                                 "from 明细账 where instr(科目, '\\') <> 0")) &&
        c.execute(QStringLiteral("delete from 明细账 where 凭证编号 = 9999 and 科目 in (select 科目 from 清理临时表)"));
    // sqlite3_changes counts only the last statement, the delete, so the work table's inserts are
    // not in the figure.
    const int deleted = ok ? sqlite3_changes(c.handle()) : -1;
    return purge.commit() ? deleted : -1;
}

int whole_number(const QString& text) {
    bool ok = false;
    // Base 10 on the trimmed text: " 12 " reads 12, while "3.5" fails and reads 0.
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

GenerateCheck check_generate(const GenerateRequest& request, platform::text::OleDate period,
                             platform::text::OleDate start, const std::function<bool()>& year_closed) {
    GenerateCheck out;
    out.year = whole_number(request.year_text);
    out.month = whole_number(request.month_text);
    const bool listing = request.report_name == kTrialBalanceListingName;
    // The listing is never taken as already shown, so each 生成 reads it afresh.
    if (request.generated && request.report_name == request.last_name &&
        request.month_text.trimmed() == request.last_month && request.year_text.trimmed() == request.last_year &&
        !listing) {
        out.verdict = GenerateVerdict::AlreadyShown;
        return out;
    }
    int period_year = 0, period_month = 0, day = 0, start_year = 0, start_month = 0;
    platform::text::ymd_from_ole(period, period_year, period_month, day);
    platform::text::ymd_from_ole(start, start_year, start_month, day);
    // A data set of a later year than the start holds every month from January.
    const int first_month = start_year == period_year ? start_month : 1;
    auto refuse = [&](GenerateVerdict v, const QString& message, bool information) {
        out.verdict = v;
        out.message = message;
        out.information = information;
        return out;
    };
    // Example, with start 2015-03 and period 2015-06: month 2 is BeforeStart; month 7, or any year
    // but 2015, is NoSuchMonth; month 6 is OpenMonth except for the listing; months 3 to 5 go on.
    if (out.month < first_month)
        return refuse(GenerateVerdict::BeforeStart, QStringLiteral("没有账套启用日期前的数据！请检查！"), true);
    if (out.year != period_year || out.month > period_month)
        return refuse(GenerateVerdict::NoSuchMonth, QStringLiteral("无此月份数据！"), true);
    if (out.month == period_month && !listing && out.month != 12)
        return refuse(GenerateVerdict::OpenMonth,
                      QStringLiteral("由于本月还未结账,当月数据只提供科目余额表实时查询。"), false);
    // Reached only when the period itself is December, because a later month was refused above;
    // here the listing also waits for the year's close.
    if (out.month == 12 && !year_closed())
        return refuse(GenerateVerdict::YearNotClosed, QStringLiteral("无此月份数据！请检查！"), true);
    return out;
}

std::vector<ListingRow> trial_balance_listing_rows(platform::db::Connection& c, bool hide_zero) {
    static const char* const kColumns[10] = {"年初余额借方", "年初余额贷方", "本月期初余额借", "本月期初余额贷",
                                             "本月发生借方", "本月发生贷方", "本年累计借方", "本年累计贷方",
                                             "本月期末余额借", "本月期末余额贷"};
    QString any, select;
    for (const char* col : kColumns) {
        const QString name = QString::fromUtf8(col);
        // Builds "A.x<>0 or A.y<>0 …" over all ten columns, so an account is listed when any of
        // its figures is non-zero; the select list keeps the same column order.
        any += (any.isEmpty() ? "A." : " or A.") + name + "<>0";
        select += ", A." + name;
    }
    platform::db::Recordset rs(c);
    shell::open_recordset_sql(rs, "select distinct B.科目代码, A.科目" + select +
                                      " from 试算平衡表 A, 会计科目 B where (" + any +
                                      ") and A.科目 = B.科目名称 order by B.科目代码");
    std::vector<ListingRow> rows;
    for (; !rs.eof(); rs.move_next()) {
        ListingRow row;
        rs.read_text(QStringLiteral("科目代码"), row.code);
        rs.read_text(QStringLiteral("科目"), row.account);
        for (int i = 0; i < 10; ++i) rs.read_double(QString::fromUtf8(kColumns[i]), row.figures[size_t(i)]);
        if (hide_zero && amounts_equal(row.figures[8], 0) && amounts_equal(row.figures[9], 0)) continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList listing_row_texts(const ListingRow& row, int decimals) {
    auto amount = [&](double v) { return platform::text::format_number(v, decimals, true); };
    // Each side adds two texts. Debit wins when both sides are non-zero, and a balanced side adds
    // "平" with an empty amount, so the result always holds 11 texts.
    auto side = [&](double debit, double credit, QStringList& out) {
        if (!amounts_equal(debit, 0)) out << QStringLiteral("借") << amount(debit);
        else if (!amounts_equal(credit, 0)) out << QStringLiteral("贷") << amount(credit);
        else out << QStringLiteral("平") << QString();
    };
    const auto& f = row.figures;
    QStringList out{row.account};
    side(f[0], f[1], out);
    side(f[2], f[3], out);
    for (int i = 4; i < 8; ++i) out << amount(f[size_t(i)]);
    side(f[8], f[9], out);
    return out;
}

QString listing_scope_text(const QString& account, const QString& class_path) {
    if (account != u"[全部]") return QStringLiteral("科目：") + account;
    // Example: class path "/资产类" gives "科目：[全部/资产类]", while the path of all five classes reads as
    // plain [全部].
    if (class_path != u"/资产类/负债类/权益类/成本类/损益类") return QStringLiteral("科目：[全部") + class_path + "]";
    return QStringLiteral("科目：[全部]");
}

QString footer_date_text(const QDate& day) {
    return QStringLiteral("%1.%2.%3").arg(day.year()).arg(day.month()).arg(day.day());
}

}  // namespace statements
