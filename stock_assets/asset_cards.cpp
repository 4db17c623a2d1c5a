/*
 * Keeps the fixed-asset cards of 固定资产卡片 and runs the monthly depreciation. save_card checks an
 * entry with card_refusal, works out the derived figures with card_figures, and replaces or adds
 * the card in one transaction. run_depreciation works inside one transaction: it sums the monthly
 * amounts of the due cards per expense account, writes one voucher into 凭证库 over as many pages as
 * needed, and moves the due cards on a month. A card is due when 计提属性1 marks it depreciating,
 * months remain, and 计提属性2 holds the period code YYYYMM being run. Each writer first refuses a
 * year that has been carried forward.
 */
#include "stock_assets/asset_cards.h"

#include <QRegularExpression>
#include <QVariantList>

#include <map>

#include "platform/db/recordset.h"
#include "platform/text/exact_sum.h"
#include "platform/text/numbers.h"
#include "shell/carried_forward.h"
#include "vouchers/voucher_book.h"
#include "vouchers/voucher_texts.h"

namespace stock_assets {

using platform::db::Recordset;
using platform::db::Transaction;
using namespace platform::text;

namespace {

// Binds two values, the state and the period code. 剩余使用月数>0 keeps a card that has run out of
// months from being due even while it is still marked depreciating.
const QString kDueWhere =
    QStringLiteral("(计提属性1=? AND 剩余使用月数>0 AND 计提属性2=?)");

// A figure as the card writes it: 13 significant digits.
double as_written(double x) { return leading_number(number_to_text(x)); }

// Codes are stored as numbers, so this shows a nine-digit code such as 202403001 as its digits.
QString code_text(double code) { return number_to_text(code); }

// Fills card from the current row. Both callers start from a fresh AssetCard, so no field is left
// over from another card.
bool read_card_row(Recordset& rs, AssetCard& card) {
    rs.read_double(QStringLiteral("编码"), card.code);
    rs.read_date(QStringLiteral("录入日期"), card.entered);
    rs.read_text(QStringLiteral("资产类别"), card.category);
    rs.read_text(QStringLiteral("资产名称"), card.name);
    rs.read_text(QStringLiteral("使用部门"), card.department);
    rs.read_date(QStringLiteral("投入使用日期"), card.in_service);
    rs.read_double(QStringLiteral("资产原值"), card.value);
    rs.read_double(QStringLiteral("净残值率"), card.rate);
    rs.read_double(QStringLiteral("已累计折旧"), card.accumulated);
    rs.read_double(QStringLiteral("剩余使用月数"), card.months);
    rs.read_text(QStringLiteral("计提属性1"), card.attr1);
    rs.read_text(QStringLiteral("计提属性2"), card.attr2);
    rs.read_text(QStringLiteral("折旧科目"), card.account);
    rs.read_double(QStringLiteral("预计净残值"), card.residual);
    rs.read_double(QStringLiteral("年折旧率"), card.yearly_rate);
    rs.read_double(QStringLiteral("月折旧额"), card.monthly);
    rs.read_double(QStringLiteral("期末账面净值"), card.book_value);
    return true;
}

}  // namespace

// The default remaining months per category; for example, 运输工具类 gets 48, which is four years.
const std::vector<AssetCategory>& asset_categories() {
    static const std::vector<AssetCategory> list = {
        {QStringLiteral("运输工具类"), 48},  {QStringLiteral("生产设备类"), 120},
        {QStringLiteral("房屋建筑类"), 240}, {QStringLiteral("电子设备类"), 36},
        {QStringLiteral("器具工具家具类"), 60},
    };
    return list;
}

// An unknown category gives 0, which card_refusal refuses once it reaches the months field.
int default_months(const QString& category) {
    for (const auto& c : asset_categories())
        if (c.name == category) return c.months;
    return 0;
}

// For example, (2024, 3) gives "202403".
QString period_code(int year, int month) {
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// December rolls over into the next year; for example, (2024, 12) gives "202501".
QString next_period_code(int year, int month) {
    return month >= 12 ? period_code(year + 1, 1) : period_code(year, month + 1);
}

// Continues the highest code when that code belongs to this period. For example, a highest code of
// 202403007 in period 202403 proposes 202403008. With no cards the highest is 0, whose text
// matches no prefix, so the proposal is 202403001.
QString propose_card_code(Connection& c, int year, int month) {
    Recordset rs(c);
    double highest = 0;
    if (rs.open(QStringLiteral("select MAX(编码) as bm from 固定资产卡片"))) rs.read_double(QStringLiteral("bm"), highest);
    const QString prefix = period_code(year, month);
    const QString text = code_text(highest);
    if (text.left(6) == prefix) {
        const int next = text.right(3).toInt() + 1;
        return prefix + QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
    }
    return prefix + QStringLiteral("001");
}

// For example, value 10000, rate 5, accumulated 1500 and months 80 give residual 500, monthly
// (9500−1500)/80 = 100, yearly_rate 100×12/9500 ≈ 0.1263 (a fraction, not per cent) and book value
// 8500.
CardFigures card_figures(double value, double rate, double accumulated, double months) {
    const double residual = value * rate / 100;
    const double depreciable = value - residual;
    CardFigures f;
    f.residual = as_written(residual);
    f.monthly = as_written((depreciable - accumulated) / months);
    f.yearly_rate = as_written((depreciable - accumulated) / months * 12 / depreciable);
    f.book_value = as_written(value - accumulated);
    return f;
}

// Accepts an optional sign and digits with an optional point, or a leading point, after
// fold_full_width and trimming. "12.", ".5" and "-3" pass, while "1e3" and "1,000" fail.
bool is_plain_number(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(fold_full_width(text).trimmed()).hasMatch();
}

QString card_refusal(Connection& c, const CardEntry& e, const QString& own_code) {
    // The carried-forward check comes first, so a closed year gives its own message whatever was
    // typed.
    if (shell::year_carried_forward(c)) return shell::kYearCarriedForwardMessage;
    if (e.months.trimmed() == QStringLiteral("0")) return QStringLiteral("剩余使用月份为0的固定资产不允许添加！");
    if (e.value.trimmed() == QStringLiteral("0")) return QStringLiteral("固定资产原值录入了0！");
    if (e.account.trimmed() == QStringLiteral("累计折旧"))
        return QStringLiteral("折旧对应的费用科目不能填写累计折旧科目！");
    for (const QString* field : {&e.rate, &e.name, &e.months, &e.value, &e.department, &e.account, &e.accumulated,
                                 &e.category})
        if (field->isEmpty()) return QStringLiteral("项目内容要填写齐全！");
    // The figures divide by the months and by the value less its residual:
    // every number must read as typed, and neither divisor may be 0.
    for (const QString* field : {&e.value, &e.rate, &e.accumulated, &e.months})
        if (!is_plain_number(*field)) return QStringLiteral("请输入正确的数字！");
    // These repeat the zero checks on the parsed number, which catches forms the literal "0" test
    // misses, such as "0.00" or "00".
    if (amounts_equal(leading_number(e.months), 0)) return QStringLiteral("剩余使用月份为0的固定资产不允许添加！");
    if (amounts_equal(leading_number(e.value), 0)) return QStringLiteral("固定资产原值录入了0！");
    // A rate of 100 or more leaves nothing, or less than nothing, to depreciate, and puts a zero
    // divisor into the yearly rate.
    if (leading_number(e.rate) >= 100) return QStringLiteral("净残值率必须小于100！");
    static const QRegularExpression nine_digits(QStringLiteral("^[0-9]{9}$"));
    const QString code = e.code.trimmed();
    // Nine digits are the six of period_code followed by a three-digit serial, the shape
    // propose_card_code gives.
    if (!nine_digits.match(code).hasMatch()) return QStringLiteral("资产编码必须是9位数字！");
    Recordset rs(c);
    int n = 0;
    if (rs.open(QStringLiteral("select count(*) as n from 固定资产卡片 where 编码=?"), {code.toDouble()}))
        rs.read_int(QStringLiteral("n"), n);
    // An existing code is allowed only when it is the code of the card being edited.
    if (n > 0 && (own_code.isEmpty() || code != own_code.trimmed()))
        return QStringLiteral("请修改资产编码，已存在相同编码！");
    return {};
}

CardSaveResult save_card(Connection& c, const CardEntry& e, const QString& own_code, int year, int month,
                         OleDate today, const std::function<void()>& before_commit) {
    CardSaveResult result;
    result.message = card_refusal(c, e, own_code);
    if (!result.message.isEmpty()) {
        result.outcome = CardSave::refused;
        return result;
    }
    QString attr2;
    // Any other start leaves 计提属性2 empty, which matches no period code, so the card is not due
    // until resume_card gives it one.
    if (e.start == kStartThisMonth) attr2 = period_code(year, month);
    else if (e.start == kStartNextMonth) attr2 = next_period_code(year, month);

    const double value = leading_number(e.value), rate = leading_number(e.rate);
    const double accumulated = leading_number(e.accumulated), months = leading_number(e.months);
    const CardFigures f = card_figures(value, rate, accumulated, months);

    Transaction t(c);
    // Deleting the old row and inserting the new one in the same transaction lets an edit change
    // the code without leaving a second card.
    if (!own_code.isEmpty())
        c.execute(QStringLiteral("delete from 固定资产卡片 where 编码=?"), {own_code.trimmed().toDouble()});
    c.execute(QStringLiteral("insert into 固定资产卡片(录入日期,编码,资产类别,资产名称,使用部门,投入使用日期,资产原值,"
                             "净残值率,已累计折旧,剩余使用月数,计提属性1,计提属性2,折旧科目,预计净残值,年折旧率,月折旧额,"
                             "期末账面净值) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {ole_to_iso(today), e.code.trimmed().toDouble(), e.category, e.name, e.department,
               ole_to_iso(e.in_service), value, rate, accumulated, months, e.attr1, attr2, e.account, f.residual,
               f.yearly_rate, f.monthly, f.book_value});
    // before_commit runs inside the transaction, and only while nothing in it has failed.
    if (before_commit && !t.failed()) before_commit();
    result.outcome = t.commit() ? CardSave::saved : CardSave::failed;
    return result;
}

bool read_card(Connection& c, double code, AssetCard& out) {
    Recordset rs(c);
    // out stays untouched when there is no such card.
    if (!rs.open(QStringLiteral("SELECT * FROM 固定资产卡片 where 编码=?"), {code}) || rs.eof()) return false;
    out = AssetCard{};
    return read_card_row(rs, out);
}

std::vector<AssetCard> read_cards(Connection& c) {
    std::vector<AssetCard> cards;
    Recordset rs(c);
    // The latest due period comes first, then the most remaining months, then the code.
    if (!rs.open(QStringLiteral("SELECT * FROM 固定资产卡片 order by 计提属性2 desc,剩余使用月数 desc,编码")))
        return cards;
    cards.reserve(rs.record_count());
    for (; !rs.eof(); rs.move_next()) {
        AssetCard card;
        read_card_row(rs, card);
        cards.push_back(std::move(card));
    }
    return cards;
}

// Twelve headings, in the order of the texts card_row_texts gives.
const QStringList& card_list_headings() {
    static const QStringList headings = {
        QStringLiteral("资产编码"),   QStringLiteral("资产名称"),   QStringLiteral("使用部门"),
        QStringLiteral("计提属性"),   QStringLiteral("     原值"),  QStringLiteral("预计净残值"),
        QStringLiteral("年折旧率"),   QStringLiteral("月折旧额  "), QStringLiteral("累计折旧额"),
        QStringLiteral("期末账面净值"), QStringLiteral("剩余计提月数"), QStringLiteral("计提月份"),
    };
    return headings;
}

// The yearly rate always shows four decimals, and the months show as plain number text.
QStringList card_row_texts(const AssetCard& card, int decimals) {
    return {code_text(card.code),
            card.name,
            card.department,
            card.attr1,
            format_number(card.value, decimals),
            format_number(card.residual, decimals),
            format_number(card.yearly_rate, 4),
            format_number(card.monthly, decimals),
            format_number(card.accumulated, decimals),
            format_number(card.book_value, decimals),
            number_to_text(card.months),
            card.attr2};
}

// A card is finished once its remaining months equal 0 within the amount tolerance.
bool card_finished(const AssetCard& card) { return amounts_equal(card.months, 0); }

bool depreciation_due(Connection& c, int year, int month) {
    Recordset rs(c);
    int n = 0;
    if (rs.open(QStringLiteral("SELECT count(*) as n from 固定资产卡片 where ") + kDueWhere,
                {kDepreciating, period_code(year, month)}))
        rs.read_int(QStringLiteral("n"), n);
    return n > 0;
}

RunResult run_depreciation(Connection& c, int year, int month, const QString& preparer,
                           const std::function<void()>& before_commit) {
    RunResult result;
    const QString due = period_code(year, month);
    OleDate last_day = 0;
    // The month's last day is both the voucher date and the day whose month must still be open.
    ole_from_ymd(year, month, vouchers::month_length(year, month), last_day);

    // The due cards and the month are read inside the run's transaction: a
    // run made meanwhile by another writer has moved the cards on, and a
    // month closed meanwhile takes no voucher.
    Transaction t(c);
    if (shell::year_carried_forward(c)) {
        result.outcome = RunOutcome::year_closed;
        return result;
    }
    switch (shell::month_in_books(c, last_day)) {
    case shell::MonthInBooks::open:
        break;
    case shell::MonthInBooks::closed:
        result.outcome = RunOutcome::month_closed;
        return result;
    case shell::MonthInBooks::unreadable:
        // The result goes back as default-constructed, with nothing written.
        return result;
    }

    // The expense lines: per account, the sum of its cards' monthly amounts,
    // each rounded to cents first; accounts in the chart's order of names.
    struct Line {
        QString account;
        CompensatedSum amount;
    };
    std::vector<Line> lines;
    {
        Recordset rs(c);
        if (!rs.open(QStringLiteral("SELECT 折旧科目,月折旧额 from 固定资产卡片 where ") + kDueWhere +
                         QStringLiteral(" order by 折旧科目"),
                     {kDepreciating, due}))
            return result;
        for (; !rs.eof(); rs.move_next()) {
            QString account;
            double monthly = 0;
            rs.read_text(QStringLiteral("折旧科目"), account);
            rs.read_double(QStringLiteral("月折旧额"), monthly);
            // Rows come back ordered by 折旧科目, so one account's cards sit together and a new line
            // starts only when the account changes.
            if (lines.empty() || lines.back().account != account) lines.push_back({account, {}});
            // Each card is rounded to cents before it is added. For example, two cards of 33.333
            // make 66.66, not 66.67.
            lines.back().amount.add(round_to(monthly, 2));
        }
    }
    if (lines.empty()) {
        result.outcome = RunOutcome::nothing_due;
        return result;
    }
    CompensatedSum total;
    // The credit total is built from the rounded line amounts, so it equals the sum of the debits
    // written.
    for (const Line& l : lines) total.add(round_to(l.amount.value(), 2));
    result.total = round_to(total.value(), 2);

    // The extra line is the 累计折旧 credit. With L lines per page, N accounts fill ceil((N+1)/L)
    // pages.
    const int line_count = static_cast<int>(lines.size()) + 1;
    result.pages = (line_count + vouchers::kLinesPerPage - 1) / vouchers::kLinesPerPage;

    const QString date = ole_to_iso(last_day);
    const QString summary = QStringLiteral("计提折旧");

    // All pages share one voucher number and are told apart by 页号 of 总页号.
    result.number = vouchers::next_voucher_number(c, year, month);
    for (int p = 1, next = 0; p <= result.pages; ++p) {
        QString columns = QStringLiteral("月编号,附件数,页号,总页号,日期,编制,审核,登账");
        QString marks = QStringLiteral("?,?,?,?,?,?,?,?");
        QVariantList values = {result.number, 0, p, result.pages, date, preparer, QStringLiteral("-"),
                               QStringLiteral("-")};
        auto add = [&](const QString& column, const QVariant& v) {
            columns += QLatin1Char(',') + column;
            marks += QStringLiteral(",?");
            values << v;
        };
        // next runs on across pages while j restarts at 1, so the lines continue on the following
        // page.
        for (int j = 1; j <= vouchers::kLinesPerPage && next < line_count; ++j, ++next) {
            const QString k = QString::number(j);
            add(QStringLiteral("摘要") + k, summary);
            if (next < static_cast<int>(lines.size())) {
                add(QStringLiteral("科目") + k, lines[next].account);
                add(QStringLiteral("借方金额") + k, round_to(lines[next].amount.value(), 2));
                add(QStringLiteral("数量") + k, 0);
            } else {
                add(QStringLiteral("科目") + k, QStringLiteral("累计折旧"));
                add(QStringLiteral("贷方金额") + k, result.total);
                add(QStringLiteral("借方合计"), result.total);
                add(QStringLiteral("贷方合计"), result.total);
            }
        }
        c.execute(QStringLiteral("insert into 凭证库(") + columns + QStringLiteral(") values(") + marks +
                      QStringLiteral(")"),
                  values);
    }
    const QString next = next_period_code(year, month);
    // Moves each due depreciating card on by one month's charge and points 计提属性2 to the next
    // period.
    c.execute(QStringLiteral("update 固定资产卡片 set 已累计折旧=已累计折旧+月折旧额,期末账面净值=期末账面净值-月折旧额,"
                             "剩余使用月数=剩余使用月数-1,计提属性2=? where ") +
                  kDueWhere,
              {next, kDepreciating, due});
    // Moves paused cards due this period on to the next period without any charge, so a paused
    // month is skipped rather than charged later.
    c.execute(QStringLiteral("update 固定资产卡片 set 计提属性2=? where ") + kDueWhere, {next, kPaused, due});
    if (before_commit && !t.failed()) before_commit();
    result.outcome = t.commit() ? RunOutcome::done : RunOutcome::failed;
    return result;
}

bool pause_card(Connection& c, double code) {
    if (shell::year_carried_forward(c)) return false;
    return c.execute(QStringLiteral("update 固定资产卡片 set 计提属性1=? where 编码=?"), {kPaused, code});
}

bool resume_card(Connection& c, double code, int year, int month) {
    if (shell::year_carried_forward(c)) return false;
    // YYYYMM texts compare as their months.
    AssetCard card;
    const QString open = period_code(year, month);
    // Keeps the stored period when it is later than the open one and otherwise uses the open
    // period. For example, 202405 stays while 202401 becomes 202403, so no month before the open
    // one is ever due.
    const QString due = read_card(c, code, card) && card.attr2 > open ? card.attr2 : open;
    return c.execute(QStringLiteral("update 固定资产卡片 set 计提属性1=?,计提属性2=? where 编码=?"),
                     {kDepreciating, due, code});
}

bool delete_card(Connection& c, double code) {
    if (shell::year_carried_forward(c)) return false;
    // The card is removed outright; the vouchers it already took in 凭证库 stay.
    return c.execute(QStringLiteral("delete from 固定资产卡片 where 编码=?"), {code});
}

}  // namespace stock_assets
