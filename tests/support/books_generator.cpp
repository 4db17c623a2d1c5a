/*
 * Builds a generated set of books for tests, and exports a set's books as a plain-text journal for
 * an outside check. generate_books validates the spec, creates and connects a new account set,
 * then adds sub-accounts (build_chart) and balanced opening figures (enter_opening_figures) in one
 * transaction. For each year it makes random vouchers (make_vouchers, fill_lines), stores them
 * page by page (store_vouchers) and runs the month ends (run_month_ends), reconnecting to the next
 * year's folder between years. The seeded Random is the only source of randomness here, and the
 * fixed order of its draws decides every choice. write_journal reads the opening table and the
 * voucher pages back as journal text, and hledger_balances runs hledger on that file and parses
 * its balance per account.
 */
#include "support/books_generator.h"

#include <QDate>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "accounts/account_add.h"
#include "accounts/account_codes.h"
#include "accounts/chart.h"
#include "accounts/enable_set.h"
#include "accounts/opening_balances.h"
#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/account_sets.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"

namespace testsupport {
namespace {

using platform::db::Connection;
using platform::db::Recordset;
using platform::db::Transaction;
using platform::text::OleDate;
using Cents = int64_t;

// Deterministic on every platform: the raw engine output, never a standard
// distribution (their results differ between libraries).
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // A whole number from lo to hi.
    int64_t between(int64_t lo, int64_t hi) {
        // Inclusive at both ends, covering hi - lo + 1 values, so between(3, 5) gives 3, 4 or 5;
        // taking the raw 64-bit output modulo the span keeps results equal across standard
        // libraries.
        return lo + static_cast<int64_t>(engine_() % static_cast<uint64_t>(hi - lo + 1));
    }
    // True for p of the 100 draws 0..99, so percent(60) holds about 60 times in 100; percent(0)
    // never holds and percent(100) always does.
    bool percent(int p) { return between(0, 99) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        // A uniform index into v, which must not be empty.
        return v[static_cast<size_t>(between(0, static_cast<int64_t>(v.size()) - 1))];
    }

private:
    std::mt19937_64 engine_;
};

// ---- names ------------------------------------------------------------------

QStringList split(const char* words) { return QString::fromUtf8(words).split(u' ', Qt::SkipEmptyParts); }

// `n` different names, each one word of every list joined, in an order the
// seed decides; past the combinations a number follows the name.
QStringList unique_names(Random& r, const std::vector<QStringList>& parts, int n) {
    // total is the number of combinations, the product of the list sizes; for example, 8 banks and
    // 5 branches give 40.
    int64_t total = 1;
    for (const QStringList& p : parts) total *= p.size();
    std::vector<int64_t> order(static_cast<size_t>(total));
    for (int64_t i = 0; i < total; ++i) order[static_cast<size_t>(i)] = i;
    // Fisher–Yates shuffle of 0..total-1, so the first total names are all different and the seed
    // decides their order.
    for (int64_t i = total - 1; i > 0; --i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(r.between(0, i))]);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        // After total names the shuffled order repeats from its start, i % total.
        int64_t index = order[static_cast<size_t>(i % total)];
        QString name;
        // Reads index as a mixed-radix number with the last list varying fastest. With lists of 8
        // and 5 words, index 23 gives word 3 of the second list (23 % 5), then word 4 of the first
        // (23 / 5 = 4, 4 % 8), prepended so the first list's word leads.
        for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
            name.prepend(p->at(static_cast<qsizetype>(index % p->size())));
            index /= p->size();
        }
        // Repeat rounds get a suffix from 2 on: with total 40, names 40..79 end in 2 and names
        // 80..119 in 3, which keeps them distinct from the first round.
        if (i >= total) name += QString::number(i / total + 1);
        names << name;
    }
    return names;
}

// Space-separated word lists for unique_names; split drops empty pieces.
const char* const kCities = "杭州 宁波 温州 绍兴 嘉兴 湖州 金华 台州 苏州 无锡 南京 上海 广州 深圳 厦门 福州 合肥 武汉 长沙 成都";
const char* const kCustomerWords = "恒达 华泰 永盛 鑫源 宏图 瑞丰 金诚 天成 博远 安信 联创 新世纪 嘉禾 众信 益民 兴隆 富康 广源 中联 东方";
const char* const kCustomerKinds = "商贸有限公司 百货有限公司 贸易有限公司 超市";
const char* const kSupplierWords = "振华 远洋 精工 华美 利达 金鹰 宝丰 同创 万通 海鑫 正泰 立信 光明 长城 红星 德力 凯旋 通达 华冠 隆基";
const char* const kSupplierKinds = "实业有限公司 制造有限公司 工贸有限公司 材料厂";
const char* const kBanks = "工商银行 建设银行 农业银行 中国银行 交通银行 招商银行 兴业银行 浦发银行";
const char* const kBranches = "城东支行 城西支行 高新支行 开发区支行 中山路支行";
const char* const kProducts = "复印纸 打印机 墨盒 办公椅 文件柜 台灯 订书机 计算器 显示器 键盘 鼠标 路由器 插线板 白板 投影仪 保险柜";
const char* const kModels = "A型 B型 C型 标准型 加强型 经济型 豪华型 迷你型";
const char* const kMaterials = "钢板 铝材 铜线 塑料粒子 橡胶 油漆 包装箱 螺丝 轴承 电机 玻璃 木材 纸箱 胶水 焊条";
const char* const kGrades = "甲级 乙级 一号 二号 国标 特制";
// Expense items: the parent, then its items.
const std::pair<const char*, const char*> kExpenses[] = {
    {"管理费用", "工资 办公费 差旅费 业务招待费 水电费 折旧费 通讯费 租赁费"},
    {"销售费用", "广告费 运输费 展览费"},
    {"财务费用", "利息支出 手续费 汇兑损益"},
};

// ---- the chart --------------------------------------------------------------

struct Leaf {
    // The account's full path with levels joined by a backslash, as build_chart records it.
    QString name;
    Cents unit_price = 0;  // quantity accounts: the price of one unit; 0 otherwise
};
using Pool = std::vector<Leaf>;

// The leaf accounts that build_chart made or named, grouped by role; the voucher patterns draw
// their debit and credit accounts from these pools.
struct Chart {
    Pool cash, banks, customers, suppliers, revenue, cost, goods, materials, expenses, vat_in, vat_out;
};

// Adds sub-accounts one at a time and keeps the last failure's reason for error().
class ChartBuilder {
public:
    explicit ChartBuilder(Connection& c) : c_(c) {}

    // Adds a sub-account as the settings window adds one under a parent: the
    // code it proposes, the parent's class and direction, one level down.
    bool add(const QString& parent, const QString& name, bool quantity, accounts::MirrorChoice mirrors = {}) {
        // Each parent's row is read once and cached, so later children of the same parent reuse
        // the class, direction and level first read.
        auto it = parents_.find(parent);
        if (it == parents_.end()) {
            const auto row = accounts::read_account_row(c_, parent);
            if (!row) return fail("no account " + parent);
            it = parents_.emplace(parent, *row).first;
        }
        const accounts::AccountRow& p = it->second;
        // With an existing child, the proposed code follows the highest child; with none, it
        // starts from the parent's own code.
        const std::optional<QString> highest = accounts::highest_child_code(c_, parent, p.account_class);
        const auto boxes = accounts::child_code_boxes(highest, highest ? QString() : p.code);
        // If no code can be made under this parent, the add fails before anything is written.
        if (!boxes) return fail("no code under " + parent);
        const accounts::NewAccount account{accounts::joined_code(boxes->text), parent, name, p.account_class,
                                           p.direction, p.level + 1, quantity};
        const auto result = accounts::add_account(c_, account, mirrors);
        // An account that is not added and a requested mirror that was skipped both count as
        // failure.
        if (result.outcome != accounts::AddResult::Outcome::added || !result.skipped_mirrors.isEmpty())
            return fail("account not added: " + parent + "\\" + name);
        return true;
    }

    const QString& error() const { return error_; }

private:
    // Records the reason and returns false, so callers can write return fail(...).
    bool fail(const QString& why) {
        error_ = why;
        return false;
    }
    Connection& c_;
    std::map<QString, accounts::AccountRow> parents_;
    QString error_;
};

// How `total` sub-accounts are shared out; a product brings its two mirrors.
struct ChartShares {
    int banks, expenses, products, materials, customers, suppliers;
    // For total 100: banks 2, expenses 5, products 10, materials 10, rest 100 - 2 - 5 - 30 - 10 =
    // 53, customers 31 and suppliers 22. Counting each product three times, the shares add back up
    // to total. The clamp of expenses at 14 matches the 14 items in kExpenses.
    explicit ChartShares(int total) {
        banks = std::clamp(total / 50, 1, 8);
        expenses = std::clamp(total / 20, 1, 14);
        products = std::max(1, total / 10);
        materials = std::max(1, total / 10);
        const int rest = total - banks - expenses - 3 * products - materials;
        customers = rest * 6 / 10;
        suppliers = rest - customers;
    }
};

// Adds every sub-account through ChartBuilder and fills the pools with full names. Names are drawn
// in this order: banks, customers, suppliers, materials (each material's unit price right after
// its add), then products with their stock prices. On failure, error holds the builder's reason.
bool build_chart(Connection& c, Random& r, int total, Chart& chart, QString& error) {
    ChartBuilder b(c);
    const ChartShares shares(total);
    // Adds each name under parent and records it; a positive lo_price marks a quantity account and
    // draws its unit price in cents from lo_price to hi_price.
    const auto add_all = [&](const QString& parent, const QStringList& names, Pool& pool, Cents lo_price,
                             Cents hi_price) {
        for (const QString& name : names) {
            if (!b.add(parent, name, lo_price > 0)) return false;
            pool.push_back({parent + u'\\' + name, lo_price > 0 ? r.between(lo_price, hi_price) : 0});
        }
        return true;
    };
    // The && chain stops at the first failing group, so later groups are not added after a
    // failure.
    bool ok = add_all(QStringLiteral("银行存款"), unique_names(r, {split(kBanks), split(kBranches)}, shares.banks),
                      chart.banks, 0, 0) &&
              add_all(QStringLiteral("应收账款"),
                      unique_names(r, {split(kCities), split(kCustomerWords), split(kCustomerKinds)}, shares.customers),
                      chart.customers, 0, 0) &&
              add_all(QStringLiteral("应付账款"),
                      unique_names(r, {split(kCities), split(kSupplierWords), split(kSupplierKinds)}, shares.suppliers),
                      chart.suppliers, 0, 0) &&
              add_all(QStringLiteral("原材料"), unique_names(r, {split(kMaterials), split(kGrades)}, shares.materials),
                      chart.materials, 100, 50000);
    // Products under 主营业务收入 with their mirrors under 主营业务成本 and
    // 库存商品, as the settings window makes them when both boxes are ticked.
    for (const QString& name : unique_names(r, {split(kProducts), split(kModels)}, shares.products)) {
        if (!ok) break;
        // {true, true} asks for both mirrors, under 主营业务成本 and 库存商品; the revenue account itself is
        // not a quantity account.
        ok = b.add(QStringLiteral("主营业务收入"), name, false, {true, true});
        chart.revenue.push_back({"主营业务收入\\" + name});
        chart.cost.push_back({"主营业务成本\\" + name});
        // The stock mirror gets a unit price of 1000 to 200000 cents, that is 10.00 to 2000.00.
        chart.goods.push_back({"库存商品\\" + name, r.between(1000, 200000)});
    }
    int expenses = 0;
    // Takes expense items in kExpenses order until shares.expenses are added; for example, a share
    // of 5 gives the first five items under 管理费用 only.
    for (const auto& [parent, items] : kExpenses)
        for (const QString& item : split(items)) {
            // expenses++ counts each item tried, so once the share is reached every later item
            // breaks out at once.
            if (!ok || expenses++ >= shares.expenses) break;
            ok = b.add(QString::fromUtf8(parent), item, false);
            chart.expenses.push_back({QString::fromUtf8(parent) + u'\\' + item});
        }
    if (!ok) {
        error = b.error();
        return false;
    }
    // These three accounts are not added here; the pools name them as they stand so the opening
    // figures and patterns can use them.
    chart.cash.push_back({QStringLiteral("库存现金")});
    chart.vat_in.push_back({QStringLiteral("应交税费\\应交增值税\\进项税额")});
    chart.vat_out.push_back({QStringLiteral("应交税费\\应交增值税\\销项税额")});
    return true;
}

// ---- opening figures --------------------------------------------------------

bool enter_opening_figures(Connection& c, Random& r, const Chart& chart, QString& error) {
    // One row per account; row_of maps each account name to its row index so figures can be put by
    // name.
    accounts::OpeningRows rows = accounts::load_opening_rows(c);
    std::map<QString, size_t> row_of;
    for (size_t i = 0; i < rows.size(); ++i) row_of[rows[i][accounts::kAccountColumn]] = i;
    // Totals in cents, kept beside the per-account maps so the balancing step needs no second
    // pass.
    Cents debits = 0, credits = 0;
    std::map<QString, std::pair<Cents, double>> debit_side, credit_side;  // balance, quantity
    // Writing an account twice would replace its map entry but add both amounts to the total; each
    // account here is passed once.
    const auto debit = [&](const QString& account, Cents amount, double quantity = 0) {
        debit_side[account] = {amount, quantity};
        debits += amount;
    };
    const auto credit = [&](const QString& account, Cents amount) {
        credit_side[account] = {amount, 0};
        credits += amount;
    };
    debit(chart.cash.front().name, r.between(500000, 5000000));
    for (const Leaf& bank : chart.banks) debit(bank.name, r.between(10000000, 200000000));
    for (const Leaf& customer : chart.customers)
        if (r.percent(60)) debit(customer.name, r.between(100000, 20000000));
    for (const Leaf& supplier : chart.suppliers)
        if (r.percent(60)) credit(supplier.name, r.between(100000, 15000000));
    // A stock balance is units times the unit price, and the units become the opening quantity.
    for (const Pool* stock : {&chart.goods, &chart.materials})
        for (const Leaf& item : *stock) {
            const int64_t units = r.between(10, 500);
            debit(item.name, units * item.unit_price, static_cast<double>(units));
        }
    const Cents assets = r.between(50000000, 300000000);
    debit(QStringLiteral("固定资产"), assets);
    // Accumulated depreciation is 10% to 40% of the fixed assets.
    credit(QStringLiteral("累计折旧"), assets * r.between(10, 40) / 100);
    credit(QStringLiteral("短期借款"), r.between(10000000, 100000000));
    // Paid-in capital makes the two sides equal.
    if (const Cents short_by = 100000 - (debits - credits); short_by > 0) {
        debit_side[chart.cash.front().name].first += short_by;
        debits += short_by;
    }
    // Capital takes the whole remaining difference, so the two totals become equal and the capital
    // credit is positive.
    credit(QStringLiteral("实收资本"), debits - credits);

    // Amounts go in as units (cents / 100). An account with no opening row makes put return false.
    const auto put = [&](const QString& account, const QString& direction, Cents amount, double quantity) {
        const auto it = row_of.find(account);
        if (it == row_of.end()) return false;
        accounts::put_figures(rows[it->second],
                              {quantity, static_cast<double>(amount) / 100.0, direction, 0, 0, 0, 0}, 2);
        return true;
    };
    // Each missing account overwrites error, so the last one is named, and the check waits until
    // both sides are tried.
    for (const auto& [account, figures] : debit_side)
        if (!put(account, QStringLiteral("借"), figures.first, figures.second)) error = "no opening row for " + account;
    for (const auto& [account, figures] : credit_side)
        if (!put(account, QStringLiteral("贷"), figures.first, figures.second)) error = "no opening row for " + account;
    if (!error.isEmpty()) return false;
    // The filled rows are checked again by test_opening_balance; label tells what failed.
    const accounts::BalanceTest test = accounts::test_opening_balance(rows);
    if (!test.balanced) {
        error = "opening figures do not balance: " + test.label;
        return false;
    }
    // Saving, confirming the chart and enabling the set run in this order and stop at the first
    // failure.
    if (!accounts::save_opening_rows(c, rows) || !accounts::confirm_chart(c) || !accounts::enable_account_set(c, rows)) {
        error = QStringLiteral("the set could not be enabled");
        return false;
    }
    return true;
}

// ---- vouchers ---------------------------------------------------------------

struct Line {
    QString account;
    Cents debit = 0, credit = 0;
    double quantity = 0;
};

struct Voucher {
    int month = 0, day = 0, number = 0;
    int sequence = 0;  // order of making, which breaks ties of the day
    QString summary;
    std::vector<Line> lines;
    std::vector<int> page_lines;  // lines in use on each page
    int attachments = 0;
};

// A voucher kind: its summary, its weight among the kinds, and the pools its debit and credit
// lines may draw from.
struct Pattern {
    const char* summary;
    int weight;
    std::vector<const Pool*> debit, credit;
};

// The weights add up to 100, so make_vouchers' draw over 0..99 picks 销售商品 for 0..24, 采购商品 for
// 25..36, and so on in list order.
std::vector<Pattern> patterns(const Chart& ch) {
    return {
        {"销售商品", 25, {&ch.customers, &ch.banks, &ch.cash}, {&ch.revenue, &ch.vat_out}},
        {"采购商品", 12, {&ch.goods, &ch.vat_in}, {&ch.suppliers, &ch.banks}},
        {"采购材料", 8, {&ch.materials, &ch.vat_in}, {&ch.suppliers}},
        {"收到货款", 12, {&ch.banks}, {&ch.customers}},
        {"支付货款", 12, {&ch.suppliers}, {&ch.banks}},
        {"报销费用", 16, {&ch.expenses}, {&ch.banks, &ch.cash}},
        {"结转销售成本", 10, {&ch.cost}, {&ch.goods}},
        {"提取现金", 5, {&ch.cash}, {&ch.banks}},
    };
}

// Picks a pool uniformly, then a leaf uniformly within it, so leaves of a small pool come up more
// often than leaves of a large one.
const Leaf& pick_account(Random& r, const std::vector<const Pool*>& pools) {
    const Pool* pool = pools[static_cast<size_t>(r.between(0, static_cast<int64_t>(pools.size()) - 1))];
    return r.pick(*pool);
}

// Hundredths of a unit bought for an amount: at least one.
double quantity_for(Cents amount, Cents unit_price) {
    // Rounds to the nearest hundredth of a unit: 12345 cents at a unit price of 5000 gives
    // (1234500 + 2500) / 5000 = 247, so 2.47 units. Anything under half a hundredth still gives
    // 0.01.
    return static_cast<double>(std::max<int64_t>(1, (amount * 100 + unit_price / 2) / unit_price)) / 100.0;
}

// Makes count lines, debits first, then credits whose amounts add up to the debit total, so each
// voucher balances.
void fill_lines(Random& r, const Pattern& p, int count, Voucher& v) {
    // Two lines give one debit and one credit; otherwise there are 1 to count - 1 debits, which
    // leaves at least one credit.
    const int debits = count == 2 ? 1 : static_cast<int>(r.between(1, count - 1));
    Cents total = 0;
    for (int i = 0; i < debits; ++i) {
        const Leaf& leaf = pick_account(r, p.debit);
        Line line{leaf.name};
        // A quantity account is debited whole units at its unit price.
        if (leaf.unit_price > 0) {
            const int64_t units = r.between(1, 200);
            line.debit = units * leaf.unit_price;
            line.quantity = static_cast<double>(units);
        } else {
            // The cap is drawn first, from 1000 to 10000000 cents, so amounts spread over several
            // orders of magnitude rather than bunching near the top.
            static const Cents kTop[] = {1000, 10000, 100000, 1000000, 10000000};
            line.debit = r.between(100, kTop[r.between(0, 4)]);
        }
        total += line.debit;
        v.lines.push_back(line);
    }
    // The credit lines share the debit total out by random weights, each at
    // least one cent.
    const int credits = count - debits;
    std::vector<int64_t> weights(static_cast<size_t>(credits));
    int64_t weight_sum = 0;
    for (int64_t& w : weights) weight_sum += (w = r.between(1, 100));
    std::vector<Cents> parts(static_cast<size_t>(credits));
    Cents shared = 0;
    // Integer division rounds each part down, and the last part takes what is left, so the parts
    // add up to total exactly.
    for (int i = 0; i < credits; ++i) shared += (parts[static_cast<size_t>(i)] = total * weights[static_cast<size_t>(i)] / weight_sum);
    parts.back() += total - shared;
    // A zero part borrows a cent from the largest part, which keeps the sum. Total 3 with weights
    // 1, 1 and 98 gives 0, 0, 2 plus the remainder 1, so 0, 0, 3, and the loop turns that into 1,
    // 1, 1. Each debit line is at least 100 cents and there are at most 20 credits, so a cent is
    // always there to borrow.
    for (Cents& part : parts)
        while (part < 1) {
            Cents& largest = *std::max_element(parts.begin(), parts.end());
            --largest;
            ++part;
        }
    for (const Cents part : parts) {
        const Leaf& leaf = pick_account(r, p.credit);
        Line line{leaf.name};
        line.credit = part;
        // A credit to a quantity account, such as 库存商品 under 结转销售成本, gets the units its share
        // buys.
        if (leaf.unit_price > 0) line.quantity = quantity_for(part, leaf.unit_price);
        v.lines.push_back(line);
    }
}

// Makes vouchers until spec.voucher_pages pages are used up, then dates and numbers them.
std::vector<Voucher> make_vouchers(Random& r, const Chart& chart, const BooksSpec& spec) {
    const std::vector<Pattern> kinds = patterns(chart);
    int weight_sum = 0;
    for (const Pattern& p : kinds) weight_sum += p.weight;
    std::vector<Voucher> vouchers;
    for (int remaining = spec.voucher_pages; remaining > 0;) {
        Voucher v;
        v.sequence = static_cast<int>(vouchers.size());
        const int64_t roll = r.between(0, 99);
        // About 90 in 100 vouchers take one page, 7 take two and 3 take three, never more than the
        // pages left.
        const int pages = std::min<int>(remaining, roll < 90 ? 1 : roll < 97 ? 2 : 3);
        remaining -= pages;
        // A voucher goes on to a further page only when its page is full.
        for (int page = 1; page < pages; ++page) v.page_lines.push_back(7);
        // The last page holds 2 to 7 lines, so a voucher has 7 × (pages − 1) plus 2 to 7 lines,
        // for example 9 to 14 on two pages.
        v.page_lines.push_back(static_cast<int>(r.between(2, 7)));
        int line_count = 0;
        for (int n : v.page_lines) line_count += n;
        // Weighted choice that subtracts each weight until the draw goes negative. A draw of 40
        // passes 销售商品 (25) and 采购商品 (12) and stops at 采购材料 (3 - 8 < 0).
        int64_t pick = r.between(0, weight_sum - 1);
        const Pattern* kind = &kinds.front();
        for (const Pattern& p : kinds)
            if ((pick -= p.weight) < 0) {
                kind = &p;
                break;
            }
        v.summary = QString::fromUtf8(kind->summary);
        fill_lines(r, *kind, line_count, v);
        v.attachments = static_cast<int>(r.between(0, 4));
        vouchers.push_back(std::move(v));
    }
    // Spread over the months from the start, evenly in making order; a random
    // day; numbered from 1 in each month in the order of their days.
    const int months = 13 - spec.start_month;
    const int count = static_cast<int>(vouchers.size());
    for (int i = 0; i < count; ++i) {
        Voucher& v = vouchers[static_cast<size_t>(i)];
        // Month by position: a start of 10 with 30 vouchers gives months = 3, so vouchers 0 to 9
        // fall in month 10, 10 to 19 in 11 and 20 to 29 in 12.
        v.month = spec.start_month + static_cast<int>(static_cast<int64_t>(i) * months / std::max(count, 1));
        // A day that is valid for that month and year, leap years included.
        v.day = static_cast<int>(r.between(1, QDate(spec.year, v.month, 1).daysInMonth()));
    }
    // sequence breaks ties, so vouchers on one day keep the order they were made in.
    std::stable_sort(vouchers.begin(), vouchers.end(), [](const Voucher& a, const Voucher& b) {
        return std::tie(a.month, a.day, a.sequence) < std::tie(b.month, b.day, b.sequence);
    });
    // Numbers restart at 1 each time the month changes along the sorted order.
    int month = 0, number = 0;
    for (Voucher& v : vouchers) {
        number = v.month == month ? number + 1 : 1;
        month = v.month;
        v.number = number;
    }
    return vouchers;
}

// The column names of one voucher line, made once.
struct LineColumns {
    QString summary, account, debit, credit, quantity;
};

// Stores the pages as the voucher window's save adds them: a new record of
// 凭证库 per page in page order, every column the window writes set, 主管,
// 打印日期 and 出库单号 left to the table's defaults.
bool store_vouchers(Connection& c, const std::vector<Voucher>& vouchers, const BooksSpec& spec, int& pages, int& lines) {
    // Slot i's columns end in i + 1, from 摘要1 to 摘要7; each record has seven slots.
    std::array<LineColumns, 7> cols;
    for (int i = 0; i < 7; ++i) {
        const QString n = QString::number(i + 1);
        cols[static_cast<size_t>(i)] = {"摘要" + n, "科目" + n, "借方金额" + n, "贷方金额" + n, "数量" + n};
    }
    // Audited books carry the auditor's name in 审核, and otherwise hold -.
    const QString audit_mark = spec.audited ? kBooksAuditor : QStringLiteral("-");
    Recordset rs(c);
    if (!rs.open_table(QStringLiteral("凭证库"))) return false;
    bool ok = true;
    for (const Voucher& v : vouchers) {
        // Every page of a voucher gets the same date and 月编号.
        OleDate date = 0;
        platform::text::ole_from_ymd(spec.year, v.month, v.day, date);
        Cents debit = 0, credit = 0;
        for (const Line& l : v.lines) {
            debit += l.debit;
            credit += l.credit;
        }
        const int page_count = static_cast<int>(v.page_lines.size());
        // next walks v.lines across the pages, so the page_lines counts must add up to
        // v.lines.size(), as make_vouchers makes them.
        size_t next = 0;
        for (int page = 1; page <= page_count; ++page) {
            const bool last = page == page_count;
            ok = ok && rs.add_new() && rs.write_int(QStringLiteral("月编号"), v.number) &&
                 rs.write_date(QStringLiteral("日期"), date);
            for (int i = 0; i < 7; ++i) {
                const LineColumns& col = cols[static_cast<size_t>(i)];
                // Slots past the page's count are written blank with zero amounts, so every column
                // the window writes is set.
                const bool used = i < v.page_lines[static_cast<size_t>(page - 1)];
                const Line blank;
                const Line& l = used ? v.lines[next++] : blank;
                ok = ok && rs.write_text(col.summary, used ? v.summary : QString()) &&
                     rs.write_text(col.account, l.account) &&
                     rs.write_double(col.debit, static_cast<double>(l.debit) / 100.0) &&
                     rs.write_double(col.credit, static_cast<double>(l.credit) / 100.0) &&
                     rs.write_double(col.quantity, l.quantity);
                if (used) ++lines;
            }
            // The whole voucher's totals go on its last page only; earlier pages carry 0.
            ok = ok && rs.write_double(QStringLiteral("借方合计"), last ? static_cast<double>(debit) / 100.0 : 0.0) &&
                 rs.write_double(QStringLiteral("贷方合计"), last ? static_cast<double>(credit) / 100.0 : 0.0) &&
                 rs.write_int(QStringLiteral("附件数"), v.attachments) && rs.write_text(QStringLiteral("编制"), kBooksPreparer) &&
                 rs.write_text(QStringLiteral("审核"), audit_mark) && rs.write_text(QStringLiteral("登账"), QStringLiteral("-")) &&
                 rs.write_int(QStringLiteral("页号"), page) && rs.write_int(QStringLiteral("总页号"), page_count) &&
                 rs.update();
            // ok short-circuits the writes, so the first failed write or update stops the store,
            // and pages counts only records whose update ran.
            if (!ok) return false;
            ++pages;
        }
    }
    return ok;
}

}  // namespace

namespace {

// The month ends to run in one year of the set.
struct MonthEnds {
    int year = 0;
    int first_month = 1;     // the year's first open month
    int closed_months = 0;   // months from it run through their month end
    // After the closed months, the next month's audited vouchers are posted without closing that
    // month.
    bool post_open_month = false;
    bool year_end = false;   // December's closing makes the next year's set
    QString folder;          // the year's folder
};

// The month ends of the closed months, as the posting window runs them.
bool run_month_ends(Connection& c, const MonthEnds& m, bool audited, QString& error) {
    // With nothing to run, this succeeds even for unaudited books.
    if (m.closed_months <= 0 && !m.post_open_month) return true;
    // Posting takes audited vouchers, so running month ends needs audited books.
    if (!audited) {
        error = QStringLiteral("closed months need audited books");
        return false;
    }
    // The login-based runs below are built after this global names the preparer as operator.
    g_operator_name = kBooksPreparer;
    auto post = [&](int month) {
        // Any outcome other than Posted fails, with the connection's error list in the message.
        if (closing::post_audited_vouchers(c, closing::posting_run_of_login()).outcome == closing::PostingOutcome::Posted)
            return true;
        error = QStringLiteral("%1-%2 not posted: %3").arg(m.year).arg(month).arg(c.error_list());
        return false;
    };
    // Closed months never run past December: a first month of 10 with 5 closed months stops at 12.
    const int last = std::min(12, m.first_month + m.closed_months - 1);
    int month = m.first_month;
    for (; month <= last; ++month) {
        // The current period is set to the month's first day before that month's runs are built.
        platform::text::ole_from_ymd(m.year, month, 1, g_current_period);
        closing::CarryForwardRun run = closing::carry_forward_run_of_login({});
        // The carry-forward run is grouped and audits its own vouchers, so the second posting can
        // take them.
        run.grouped = true;
        run.auto_audit = true;
        if (!post(month)) return false;
        if (closing::generate_profit_loss_vouchers(c, run).outcome == closing::CarryForwardOutcome::Failed) {
            error = QStringLiteral("%1-%2 not carried forward").arg(m.year).arg(month);
            return false;
        }
        if (!post(month)) return false;
        closing::ClosingRun closing_run = closing::closing_run_of_login();
        // Only December of a year that is not the chain's last makes the next year's set, in
        // m.folder.
        if (month == 12 && m.year_end) {
            closing_run.year_end = true;
            closing_run.set_folder = m.folder;
        }
        const closing::ClosingResult closed = closing::close_month(c, closing_run);
        // A close that leaves the next year unreachable, or only staged, also counts as failure.
        if (closed.outcome != closing::ClosingOutcome::Closed || closed.next_year_unreachable ||
            closed.next_year_staged) {
            error = QStringLiteral("%1-%2 not closed: %3").arg(m.year).arg(month).arg(closed.message);
            return false;
        }
        // After the last closed month, the next period as closing reports it stays in force.
        g_current_period = closed.next_period;
    }
    // month is now the first month not closed, and it is posted only if it still lies in this
    // year.
    if (m.post_open_month && month <= 12) {
        platform::text::ole_from_ymd(m.year, month, 1, g_current_period);
        if (!post(month)) return false;
    }
    return true;
}

// Makes the year's vouchers and stores them, in one transaction.
bool add_year_vouchers(Connection& c, Random& r, const Chart& chart, const BooksSpec& year_spec, GeneratedBooks& out) {
    const std::vector<Voucher> vouchers = make_vouchers(r, chart, year_spec);
    // The count is added before storing, so it includes vouchers from a store that then fails.
    out.vouchers += static_cast<int>(vouchers.size());
    Transaction t(c);
    // A failed store returns before commit() is reached.
    return store_vouchers(c, vouchers, year_spec, out.pages, out.lines) && t.commit();
}

}  // namespace

GeneratedBooks generate_books(const BooksSpec& spec) {
    GeneratedBooks out;
    // Returns a copy of out, so the folders and counts gathered so far come back with the error.
    const auto fail = [&out](const QString& why) {
        out.ok = false;
        out.error = why;
        return out;
    };
    // At least 20 accounts, so every ChartShares share stays at 1 or more and the customer and
    // supplier rest stays positive.
    if (spec.accounts < 20 || spec.accounts > kMaxGeneratedAccounts) return fail(QStringLiteral("accounts out of range"));
    if (spec.start_month < 1 || spec.start_month > 12 || spec.voucher_pages < 0)
        return fail(QStringLiteral("start month or pages out of range"));
    // A chain of years closes every month through December, which needs audited vouchers.
    if (spec.years < 1 || (spec.years > 1 && !spec.audited))
        return fail(QStringLiteral("a chain of years needs audited books"));

    shell::NewSetInput in;
    in.company = spec.company;
    in.set_name = spec.set_name;
    in.supervisor = kBooksPreparer;
    in.password = in.password_check = kBooksPassword;
    if (!platform::text::ole_from_ymd(spec.year, spec.start_month, 1, in.start)) return fail(QStringLiteral("bad year"));
    // Two decimals for amounts, quantities and unit prices, matching the cents used throughout.
    in.amount_decimals = in.quantity_decimals = in.unit_price_decimals = QStringLiteral("2");
    out.folder = shell::new_set_folder(in);
    // A nonempty refusal stops the run before the set is created.
    if (const auto refusal = shell::new_set_refusal(in); !refusal.text.isEmpty()) return fail(refusal.text);
    if (shell::create_account_set(in) != shell::NewSetResult::created) return fail("set not created: " + out.folder);

    Connection c;
    if (!shell::connect_data_set(c, out.folder)) return fail("no connection: " + c.error_list());
    if (!shell::add_user(c, kBooksAuditor, kBooksPassword, 0)) return fail(QStringLiteral("auditor not added"));

    // One Random drives the chart, the opening figures and every year's vouchers in turn.
    Random r(spec.seed);
    Chart chart;
    QString error;
    {
        // Chart and opening figures commit together, and a failure returns before commit.
        Transaction books(c);
        if (!build_chart(c, r, spec.accounts, chart, error) || !enter_opening_figures(c, r, chart, error))
            return fail(error);
        if (!books.commit()) return fail("not committed: " + c.error_list());
    }
    BooksSpec year_spec = spec;
    // Each year stores its vouchers and then runs its month ends; every year except the last
    // closes all its open months with a year end.
    for (int i = 0;; ++i) {
        out.folders << out.folder;
        if (!add_year_vouchers(c, r, chart, year_spec, out)) return fail("vouchers not stored: " + c.error_list());
        const bool last = i == spec.years - 1;
        MonthEnds ends;
        ends.year = year_spec.year;
        ends.first_month = year_spec.start_month;
        // Years other than the last close from their start month through December: a start of 10
        // gives 13 - 10 = 3 months.
        ends.closed_months = last ? spec.closed_months : 13 - year_spec.start_month;
        ends.post_open_month = last && spec.post_open_month;
        ends.year_end = !last;
        ends.folder = out.folder;
        if (!run_month_ends(c, ends, spec.audited, error)) return fail(error);
        if (last) break;
        // The next year, as the year end left it: January open, the closed
        // year's balances its opening.
        ++year_spec.year;
        year_spec.start_month = 1;
        // The year end made this folder, and the connection moves to it before the next year's
        // vouchers.
        out.folder = shell::year_folder(spec.set_name, year_spec.year);
        c.close();
        if (!shell::connect_data_set(c, out.folder)) return fail("no connection: " + c.error_list());
        OleDate start = 0;
        platform::text::ole_from_ymd(year_spec.year, 1, 1, start);
        // The start dates and the current period move to the new year's January 1.
        shell::set_start_dates(start);
        g_current_period = start;
    }

    Recordset rs(c);
    // out.accounts counts the rows of 会计科目 in the set connected last; if the query fails, it keeps
    // its default.
    if (rs.open(QStringLiteral("select count(*) as n from 会计科目"))) rs.read_int(QStringLiteral("n"), out.accounts);
    out.ok = true;
    return out;
}

// ---- the journal ------------------------------------------------------------

namespace {

// The full-width form of a printable ASCII character.
QChar full_width(QChar c) { return QChar(c.unicode() - 0x21 + 0xFF01); }

// Cleans one level: a colon becomes U+FF1A, because colons join the levels; tabs and line breaks
// become spaces; leading, trailing and repeated spaces are dropped; an empty level becomes -.
QString journal_level(const QString& level) {
    QString s;
    s.reserve(level.size());
    for (QChar ch : level) {
        if (ch == u':') ch = QChar(0xFF1A);
        else if (ch == u'\t' || ch == u'\r' || ch == u'\n') ch = u' ';
        if (ch == u' ' && (s.isEmpty() || s.back() == u' ')) continue;
        s += ch;
    }
    while (s.endsWith(u' ')) s.chop(1);
    return s.isEmpty() ? QStringLiteral("-") : s;
}

// Two decimal places, as every amount in the journal uses.
QString amount_text(double v) { return platform::text::format_number(v, 2, false); }

QString iso(OleDate d) { return platform::text::ole_to_iso(d); }

}  // namespace

// Joins the cleaned levels with colons, so 应交税费\应交增值税\进项税额 becomes 应交税费:应交增值税:进项税额; the name is
// never empty, since each level is at least -.
QString journal_account_name(const QString& full_name) {
    QStringList levels = full_name.split(u'\\');
    for (QString& level : levels) level = journal_level(level);
    QString name = levels.join(u':');
    // A leading ( [ * ! ; # % or | and a trailing ) or ] become full width, for example ( U+0028
    // becomes U+FF08, so they are not taken as journal markers.
    if (QStringLiteral("([*!;#%|").contains(name.front())) name[0] = full_width(name.front());
    if (name.back() == u')' || name.back() == u']') name.back() = full_width(name.back());
    return name;
}

// Semicolons, which start journal comments, become U+FF1B; tabs and line breaks become spaces, and
// the ends are trimmed.
QString journal_text(const QString& text) {
    QString s = text;
    s.replace(u';', QChar(0xFF1B));
    for (QChar& ch : s)
        if (ch == u'\t' || ch == u'\r' || ch == u'\n') ch = u' ';
    return s.trimmed();
}

// Writes the whole journal to path: the opening transaction, an optional year-to-date transaction,
// then one transaction per voucher. error receives the reason when it is not null.
bool write_journal(Connection& c, const QString& path, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const shell::SetParameters set = shell::read_set_parameters(c);
    int year = 0, start_month = 0, day = 0;
    // Year and start month come from the set's start date; a year of 0 or less means no start date
    // was read.
    platform::text::ymd_from_ole(set.start, year, start_month, day);
    if (year <= 0) return fail(QStringLiteral("no start date in 基本信息"));
    OleDate year_start = 0, month_start = 0;
    platform::text::ole_from_ymd(year, 1, 1, year_start);
    platform::text::ole_from_ymd(year, start_month, 1, month_start);

    QString out;
    out += "; " + journal_text(set.company) + " " + QString::number(year) + "\n\n";

    // The opening figures as one transaction (and the year to date as another).
    Recordset rs(c);
    if (!rs.open(QStringLiteral("select 科目,年初余额,方向年初,借方累计,贷方累计 from 账务初始化")))
        return fail(QStringLiteral("账务初始化 cannot be read"));
    QString opening, to_date;
    for (; !rs.eof(); rs.move_next()) {
        QString account, direction;
        double balance = 0, debit = 0, credit = 0;
        rs.read_text(QStringLiteral("科目"), account);
        rs.read_text(QStringLiteral("方向年初"), direction);
        rs.read_double(QStringLiteral("年初余额"), balance);
        rs.read_double(QStringLiteral("借方累计"), debit);
        rs.read_double(QStringLiteral("贷方累计"), credit);
        // 借 balances are positive and 贷 negative, so the opening postings add up to zero when the
        // figures balance; any other direction counts as 0.
        const double signed_balance = direction == u"借" ? balance : direction == u"贷" ? -balance : 0.0;
        if (!platform::text::amounts_equal(signed_balance, 0))
            opening += "    " + journal_account_name(account) + "  " + amount_text(signed_balance) + "\n";
        if (!platform::text::amounts_equal(debit - credit, 0))
            to_date += "    " + journal_account_name(account) + "  " + amount_text(debit - credit) + "\n";
    }
    // Opening balances are dated January 1 of the set's year.
    if (!opening.isEmpty()) out += iso(year_start) + " * 年初余额\n" + opening + "\n";
    // Year-to-date movements appear only when the set starts after January, dated one day before
    // the start month, for example the last day of February for a March start.
    if (!to_date.isEmpty() && start_month > 1) out += iso(month_start - 1) + " * 本年累计\n" + to_date + "\n";

    // The vouchers: the pages of one month and 月编号 make one transaction.
    if (!rs.open(QStringLiteral("select * from 凭证库 order by year(日期),month(日期),月编号,页号")))
        return fail(QStringLiteral("凭证库 cannot be read"));
    std::array<LineColumns, 7> cols;
    for (int i = 0; i < 7; ++i) {
        const QString n = QString::number(i + 1);
        cols[static_cast<size_t>(i)] = {"摘要" + n, "科目" + n, "借方金额" + n, "贷方金额" + n, "数量" + n};
    }
    int current_month = -1, current_number = 0;
    for (; !rs.eof(); rs.move_next()) {
        OleDate date = 0;
        int number = 0, y = 0, m = 0, d = 0;
        rs.read_date(QStringLiteral("日期"), date);
        rs.read_int(QStringLiteral("月编号"), number);
        platform::text::ymd_from_ole(date, y, m, d);
        // A change of month or number starts a new transaction, whose header uses that first
        // page's 摘要1 and 审核.
        if (m != current_month || number != current_number) {
            current_month = m;
            current_number = number;
            QString summary, audit;
            rs.read_text(cols[0].summary, summary);
            rs.read_text(QStringLiteral("审核"), audit);
            summary = journal_text(summary);
            // Any 审核 other than empty or - marks the transaction with *; the code reads like
            // (3-7), month then number.
            const bool audited = !audit.isEmpty() && audit != u"-";
            out += "\n" + iso(date) + (audited ? " * (" : " (") + QString::number(m) + "-" + QString::number(number) + ") " +
                   (summary.isEmpty() ? QStringLiteral("凭证") : summary) + "\n";
        }
        for (const LineColumns& col : cols) {
            QString account;
            double debit = 0, credit = 0, quantity = 0;
            rs.read_text(col.account, account);
            // Blank slots, including those on pages that are not full, give no posting.
            if (account.isEmpty()) continue;
            rs.read_double(col.debit, debit);
            rs.read_double(col.credit, credit);
            rs.read_double(col.quantity, quantity);
            // One posting per slot with amount debit minus credit, so credit lines come out
            // negative.
            out += "    " + journal_account_name(account) + "  " + amount_text(debit - credit);
            // A nonzero quantity rides along as a comment after the amount.
            if (quantity != 0) out += "  ; 数量: " + platform::text::number_to_text(quantity);
            out += "\n";
        }
    }

    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail("cannot write " + path);
    file.write(out.toUtf8());
    if (!file.commit()) return fail("cannot write " + path);
    return true;
}

// Runs hledger's flat balance report without the total row, as CSV, and maps each account to its
// amount; out is cleared only after hledger succeeds.
bool hledger_balances(const QString& path, std::map<QString, double>& out, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {"-f", path, "balance", "--flat", "-N", "-O", "csv"});
    // Waits up to 10 seconds for hledger to start and 120 seconds for it to finish; a nonzero exit
    // returns hledger's error output.
    if (!hledger.waitForStarted(10000)) return fail(QStringLiteral("hledger is not installed (scripts/deps.sh installs it)"));
    if (!hledger.waitForFinished(120000)) return fail(QStringLiteral("hledger did not finish"));
    if (hledger.exitCode() != 0) return fail(QString::fromUtf8(hledger.readAllStandardError()));
    out.clear();
    // mid(1) drops the CSV header row; quotes are removed, and each line must split into exactly
    // an account and an amount.
    for (QString line : QString::fromUtf8(hledger.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        line.remove(u'"');
        const QStringList f = line.split(u',');
        if (f.size() != 2) return fail(QStringLiteral("unexpected line: ") + line);
        out[f[0]] = f[1].toDouble();
    }
    return true;
}

}  // namespace testsupport
