// The statement and analysis templates shipped in Kvdata/report: every
// formula is one the engine reads, names an account of the template chart
// that has a row in the trial balance, and sums only cells already filled;
// the balance sheet takes every balance-sheet account; the fixed layouts the
// program writes into are there; and on real books the statements balance.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "../ledger_books.h"
#include "platform/grid/data_source.h"
#include "platform/grid/template_lines.h"
#include "statements/plain_cell_table.h"
#include "statements/trial_balance.h"
#include "statements/windows/grid_cells.h"

using platform::grid::DataSource;
using namespace stmttest;

namespace {

QString report_dir() { return testsupport::source_dir() + "Kvdata/report/"; }

QStringList shipped_templates() {
    QStringList out;
    QDirIterator it(report_dir(), {QStringLiteral("*.grd")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

QString relative(const QString& path) { return path.mid(report_dir().size()); }

// One call of a formula: sign, function, arguments.
struct Term {
    QChar sign;
    QString name, first, second;
};

const QStringList kAccountFunctions = {QStringLiteral("取期末数"),     QStringLiteral("取年初数"),
                                       QStringLiteral("取月初数"),     QStringLiteral("取本月数"),
                                       QStringLiteral("取本年累计数"), QStringLiteral("选择取期末数"),
                                       QStringLiteral("选择取年初数")};
const QStringList kKeywords = {"Y()", "M()", "D()", "YM()", "YMD()", "DW()"};

// The terms of a formula (the text after "="), or nothing when it is not a
// strict sequence of calls with plain quotes.
std::optional<std::vector<Term>> parse_terms(QString formula) {
    formula.remove(u' ').remove(QChar(0x3000));
    static const QRegularExpression call(QStringLiteral("\\G([+-]?)([^(\"+-]+)\\(\"([^\"]*)\",\"([^\"]*)\"\\)"));
    std::vector<Term> terms;
    int at = 0;
    while (at < formula.size()) {
        const auto m = call.match(formula, at, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) return std::nullopt;
        terms.push_back({m.captured(1).isEmpty() ? QChar() : m.captured(1)[0], m.captured(2), m.captured(3),
                         m.captured(4)});
        at = m.capturedEnd();
    }
    if (terms.empty()) return std::nullopt;
    return terms;
}

struct Chart {
    QMap<QString, QString> klass;  // account → class
    QSet<QString> parents, top_level;
};

class ShippedTemplatesTest : public StatementsBooksTest {
protected:
    void SetUp() override {
        // The template chart, as a new set has it.
        ASSERT_TRUE(run_dir_.make_year_folder(kFolder));
        ASSERT_TRUE(shell::connect_data_set(db_, kFolder));
        shell::Recordset rs(db_);
        ASSERT_TRUE(rs.open(QStringLiteral("select 科目名称, 上级科目, 科目分类 from 会计科目")));
        for (; !rs.eof(); rs.move_next()) {
            QString name, parent, klass;
            rs.read_text(QStringLiteral("科目名称"), name);
            rs.read_text(QStringLiteral("上级科目"), parent);
            rs.read_text(QStringLiteral("科目分类"), klass);
            chart_.klass[name] = klass;
            if (parent.isEmpty()) chart_.top_level << name;
            else chart_.parents << parent;
        }
        ASSERT_GT(chart_.klass.size(), 80);
        for (const char* t : {"明细账", "总账库", "凭证库"}) ASSERT_TRUE(db_.execute(QStringLiteral("delete from ") + t));
    }

    static std::unique_ptr<DataSource> load(const QString& name) {
        auto ds = std::make_unique<DataSource>();
        EXPECT_TRUE(ds->load_file(report_dir() + name)) << name.toStdString();
        return ds;
    }

    Chart chart_;
};

}  // namespace

TEST_F(ShippedTemplatesTest, EveryTemplateLoadsAndSavesToTheSameBytes) {
    const QStringList files = shipped_templates();
    for (const char* name : {"自定义/1.资产负债表.grd", "自定义/2.利润表.grd", "自定义/3.科目余额表.grd", "财务指标.grd",
                             "财务指标公式.grd", "简易增值税申报表.grd"})
        EXPECT_TRUE(files.contains(report_dir() + QString::fromUtf8(name))) << name;
    QTemporaryDir tmp;
    for (const QString& path : files) {
        DataSource ds;
        ASSERT_TRUE(ds.load_file(path)) << relative(path).toStdString();
        const QString copy = tmp.path() + "/copy.grd";
        ASSERT_TRUE(ds.save_file(copy));
        QFile a(path), b(copy);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << relative(path).toStdString();
    }
}

TEST_F(ShippedTemplatesTest, FormulasParseNameReadableAccountsAndSumEarlierCells) {
    for (const QString& path : shipped_templates()) {
        DataSource ds;
        ASSERT_TRUE(ds.load_file(path));
        const std::string file = relative(path).toStdString();
        for (int r = 1; r <= ds.row_count(); ++r)
            for (int c = 1; c <= ds.column_count(); ++c) {
                const QString text = ds.text(r, c);
                if (!text.startsWith(u'=')) continue;
                const std::string where = file + " (" + std::to_string(r) + "," + std::to_string(c) + ") " +
                                          text.toStdString();
                if (kKeywords.contains(text.mid(1))) continue;
                const auto terms = parse_terms(text.mid(1));
                ASSERT_TRUE(terms) << where;
                if (terms->size() == 1) {
                    EXPECT_TRUE(terms->front().sign.isNull()) << where;  // a lone signed term is an error
                }
                for (const Term& t : *terms) {
                    if (t.name == u"求和") {
                        const QStringList rows = t.first.split(u':');
                        bool ok1 = false, ok2 = false, ok3 = false;
                        const int a = rows.front().toInt(&ok1), b = rows.back().toInt(&ok2);
                        const int col = t.second.toInt(&ok3);
                        ASSERT_TRUE(ok1 && ok2 && ok3 && rows.size() <= 2 && a >= 1 && a <= b) << where;
                        EXPECT_TRUE((col == c && b < r) || (col < c && b <= r)) << where;
                        continue;
                    }
                    ASSERT_TRUE(kAccountFunctions.contains(t.name)) << where;
                    EXPECT_TRUE(t.second == u"借" || t.second == u"贷") << where;
                    ASSERT_TRUE(chart_.klass.contains(t.first)) << where << ": no such account";
                    // A middle-level account has no trial-balance row and would read 0.
                    EXPECT_TRUE(chart_.top_level.contains(t.first) || !chart_.parents.contains(t.first)) << where;
                }
            }
    }
}

TEST_F(ShippedTemplatesTest, TheBalanceSheetTakesEveryBalanceSheetAccountOnce) {
    const auto loaded = load(QStringLiteral("自定义/1.资产负债表.grd"));
    const DataSource& ds = *loaded;
    ASSERT_EQ(ds.column_count(), 8);
    // account → how often it is taken plainly, with 选择 借 and with 选择 贷
    QMap<QString, std::array<int, 3>> taken;
    for (int r = 5; r <= ds.row_count(); ++r)
        for (int label : {1, 5}) {
            const int line = ds.text(r, label + 1).toInt();
            if (line >= 10 && line <= 13) continue;  // 其中 lines break 存货 down
            const QString closing = ds.text(r, label + 2), opening = ds.text(r, label + 3);
            // The year-opening column is the closing column read at the year's start.
            QString expected = closing;
            expected.replace(QStringLiteral("取期末数"), QStringLiteral("取年初数"))
                .replace(QStringLiteral("\",\"%1\")").arg(label + 2), QStringLiteral("\",\"%1\")").arg(label + 3));
            EXPECT_EQ(opening, expected) << "row " << r;
            if (!closing.startsWith(u'=')) continue;
            const auto terms = parse_terms(closing.mid(1));
            ASSERT_TRUE(terms) << "row " << r;
            for (const Term& t : *terms) {
                if (t.name == u"求和") continue;
                auto& n = taken[t.first];
                if (t.name.startsWith(u"选择")) ++n[t.second == u"借" ? 1 : 2];
                else ++n[0];
            }
        }
    for (auto it = chart_.klass.cbegin(); it != chart_.klass.cend(); ++it) {
        if (!chart_.top_level.contains(it.key())) continue;
        const bool balance_sheet = QStringList{"资产类", "负债类", "权益类", "成本类"}.contains(it.value());
        const auto n = taken.value(it.key(), {0, 0, 0});
        const bool once = (n[0] == 1 && n[1] == 0 && n[2] == 0) || (n[0] == 0 && n[1] == 1 && n[2] == 1);
        if (balance_sheet) EXPECT_TRUE(once) << it.key().toStdString() << " " << n[0] << n[1] << n[2];
        else EXPECT_EQ(n[0] + n[1] + n[2], 0) << it.key().toStdString();
    }
    EXPECT_EQ(ds.text(2, 8), "会小企01表");
}

TEST_F(ShippedTemplatesTest, ListingAndAnalysisLayouts) {
    const auto loaded_listing = load(QStringLiteral("自定义/3.科目余额表.grd"));
    const DataSource& listing = *loaded_listing;
    EXPECT_EQ(listing.row_count(), 4);
    EXPECT_EQ(listing.column_count(), 12);
    EXPECT_EQ(listing.text(2, 2), "");
    int keywords = 0;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 12; ++c) keywords += kKeywords.contains(listing.text(r, c).mid(1)) ? 1 : 0;
    EXPECT_GE(keywords, 1);
    const QStringList row4 = {"方向", "金额", "方向", "金额", "借方", "贷方", "借方", "贷方", "方向", "金额"};
    for (int c = 3; c <= 12; ++c) EXPECT_EQ(listing.text(4, c), row4[c - 3]) << c;

    const QSet<int> headings = {2, 32, 64, 77, 83, 91};
    for (const char* name : {"财务指标.grd", "财务指标公式.grd"}) {
        const auto loaded = load(QString::fromUtf8(name));
        const DataSource& ds = *loaded;
        ASSERT_GE(ds.row_count(), 95) << name;
        ASSERT_GE(ds.column_count(), 2) << name;
        for (int r = 2; r <= 95; ++r) {
            EXPECT_FALSE(ds.text(r, 1).isEmpty()) << name << " row " << r;
            if (headings.contains(r)) continue;
            EXPECT_TRUE(QStringList({"", "%", "元", "天"}).contains(ds.text(r, 2))) << name << " row " << r;
            if (QString::fromUtf8(name) == u"财务指标公式.grd") {
                EXPECT_FALSE(ds.text(r, 3).isEmpty()) << r;
            }
        }
        EXPECT_EQ(ds.text(3, 2), "%");
        EXPECT_EQ(ds.text(7, 2), "元");
        EXPECT_EQ(ds.text(70, 2), "元");
        for (int r : {85, 87, 88}) EXPECT_EQ(ds.text(r, 2), "天") << r;
        EXPECT_EQ(ds.text(78, 2), "");
    }
    // Year columns are inserted from column 3 on; the indicator sheet keeps
    // one column after its labels so that the last year column is clickable.
    EXPECT_EQ(load(QStringLiteral("财务指标.grd"))->column_count(), 3);

    const auto loaded_vat = load(QStringLiteral("简易增值税申报表.grd"));
    const DataSource& vat = *loaded_vat;
    ASSERT_GE(vat.column_count(), 5);
    EXPECT_EQ(vat.text(2, 2), "");
    for (int r : {5, 6, 12, 13, 14, 15, 18, 19, 20, 21, 23, 24, 25, 27, 28}) {
        EXPECT_EQ(vat.text(r, 5), "") << r;
        EXPECT_FALSE(vat.text(r, 2).isEmpty()) << r;
        EXPECT_EQ(vat.format(r, 5).lines & 15, 15) << r;
    }
    EXPECT_EQ(vat.text(12, 2), "销项税额");
    EXPECT_EQ(vat.text(13, 2), "进项税额");
    EXPECT_TRUE(vat.text(28, 2).startsWith(QStringLiteral("期末未缴税额")));
}

// ------------------------------------------------------------ on real books

namespace {

const QString kCash = QStringLiteral("库存现金"), kBank = QStringLiteral("银行存款"),
              kGoods = QStringLiteral("库存商品"), kReceivable = QStringLiteral("应收账款"),
              kAsset = QStringLiteral("固定资产"), kDepreciation = QStringLiteral("累计折旧"),
              kOutputVat = QStringLiteral("应交税费\\应交增值税\\销项税额"),
              kInputVat = QStringLiteral("应交税费\\应交增值税\\进项税额"),
              kIncomeTax = QStringLiteral("应交税费\\应交所得税"), kCapital = QStringLiteral("实收资本"),
              kProfit = QStringLiteral("本年利润"), kRevenue = QStringLiteral("主营业务收入"),
              kOtherRevenue = QStringLiteral("其他业务收入"), kCost = QStringLiteral("主营业务成本"),
              kAdmin = QStringLiteral("管理费用"), kSelling = QStringLiteral("销售费用"),
              kFinance = QStringLiteral("财务费用"), kNonOperating = QStringLiteral("营业外支出"),
              kTax = QStringLiteral("所得税费用");

class StatementsOnBooksTest : public ShippedTemplatesTest {
protected:
    // Openings; January: sales with output VAT, cost, a purchase with input
    // VAT, a fixed asset, depreciation, expenses and a customer paying more
    // than he owed (a credit balance on 应收账款); February: a sale on
    // account, other revenue, a non-operating expense and income tax. Each
    // month carries its profit and loss to 本年利润 and is closed.
    void books() {
        books_.opening(kCash, 2000, 0);
        books_.opening(kBank, 100000, 0);
        books_.opening(kGoods, 20000, 0);
        books_.opening(kReceivable, 5000, 0);
        books_.opening(kCapital, 0, 127000);
        books_.post(1, 5, {{kBank, 11700, 0}, {kRevenue, 0, 10000}, {kOutputVat, 0, 1700}});
        books_.post(1, 5, {{kCost, 6000, 0}, {kGoods, 0, 6000}});
        books_.post(1, 8, {{kGoods, 5000, 0}, {kInputVat, 850, 0}, {kBank, 0, 5850}});
        books_.post(1, 10, {{kAsset, 24000, 0}, {kBank, 0, 24000}});
        books_.post(1, 12, {{kSelling, 300, 0}, {kFinance, 50, 0}, {kCash, 0, 350}});
        books_.post(1, 15, {{kBank, 8000, 0}, {kReceivable, 0, 8000}});
        books_.post(1, 31, {{kAdmin, 400, 0}, {kDepreciation, 0, 400}});
        carry_forward(1, {{kRevenue, 10000, 0}, {kProfit, 0, 10000}},
                      {{kProfit, 6750, 0}, {kCost, 0, 6000}, {kAdmin, 0, 400}, {kSelling, 0, 300}, {kFinance, 0, 50}});
        books_.close(1);
        books_.post(2, 3, {{kReceivable, 5850, 0}, {kRevenue, 0, 5000}, {kOutputVat, 0, 850}});
        books_.post(2, 3, {{kCost, 3000, 0}, {kGoods, 0, 3000}});
        books_.post(2, 9, {{kCash, 1000, 0}, {kOtherRevenue, 0, 1000}});
        books_.post(2, 20, {{kNonOperating, 200, 0}, {kBank, 0, 200}});
        books_.post(2, 28, {{kAdmin, 400, 0}, {kDepreciation, 0, 400}});
        books_.post(2, 28, {{kTax, 100, 0}, {kIncomeTax, 0, 100}});
        carry_forward(2, {{kRevenue, 5000, 0}, {kOtherRevenue, 1000, 0}, {kProfit, 0, 6000}},
                      {{kProfit, 3700, 0}, {kCost, 0, 3000}, {kAdmin, 0, 400}, {kNonOperating, 0, 200}, {kTax, 0, 100}});
        books_.close(2);
        set_open_month(3);
    }
    // The carry-forward vouchers of a month: revenue to 本年利润, 本年利润 to costs.
    void carry_forward(int month, const std::vector<Line>& revenue, const std::vector<Line>& costs) {
        books_.post(month, 28, revenue);
        books_.post(month, 28, costs);
    }

    // The statement generated for `month` as the statements window does it.
    std::unique_ptr<DataSource> generate(const QString& name, int month) {
        return generate_file(report_dir() + QStringLiteral("自定义/") + name + ".grd", month);
    }
    std::unique_ptr<DataSource> generate_file(const QString& path, int month) {
        auto formulas = std::make_unique<DataSource>(), report = std::make_unique<DataSource>();
        EXPECT_TRUE(formulas->load_file(path) && report->load_file(path)) << path.toStdString();
        statements::GridCells fc(*formulas), rc(*report);
        statements::clear_formula_cells(rc);
        statements::build_statement_trial_balance(db_, 2015, month);
        statements::FormulaContext ctx;
        ctx.year_text = QStringLiteral("2015");
        ctx.month_text = QString::number(month);
        ctx.company = QStringLiteral("青禾商贸");
        ctx.figures = statements::trial_balance_lookup(db_);
        ctx.cells = &rc;
        statements::fill_formula_cells(fc, rc, ctx);
        return report;
    }

    // The row of a line number in the column right of its label.
    static int row_of(const DataSource& ds, int label_column, int line) {
        for (int r = 5; r <= ds.row_count(); ++r)
            if (ds.text(r, label_column + 1) == QString::number(line)) return r;
        ADD_FAILURE() << "no line " << line;
        return 1;
    }
};

}  // namespace

TEST_F(StatementsOnBooksTest, BalanceSheetBalancesForEveryClosedMonth) {
    books();
    struct Expect {
        int month;
        QMap<int, QString> closing;  // line → 期末余额
    };
    const QMap<int, QString> opening = {{1, "102000.00"}, {4, "5000.00"}, {9, "20000.00"}, {15, "127000.00"},
                                        {30, "127000.00"}, {34, "0.00"}, {51, "0.00"}, {53, "127000.00"}};
    const std::vector<Expect> months = {
        {1, {{1, "91500.00"}, {4, "0.00"}, {9, "19000.00"}, {15, "110500.00"}, {18, "24000.00"}, {19, "400.00"},
             {20, "23600.00"}, {29, "23600.00"}, {30, "134100.00"}, {34, "3000.00"}, {36, "850.00"},
             {41, "3850.00"}, {47, "3850.00"}, {51, "3250.00"}, {52, "130250.00"}, {53, "134100.00"}}},
        {2, {{1, "92300.00"}, {4, "2850.00"}, {9, "16000.00"}, {15, "111150.00"}, {20, "23200.00"},
             {30, "134350.00"}, {34, "0.00"}, {36, "1800.00"}, {41, "1800.00"}, {51, "5550.00"},
             {52, "132550.00"}, {53, "134350.00"}}},
    };
    for (const Expect& m : months) {
        const auto generated = generate(QStringLiteral("1.资产负债表"), m.month);
        const DataSource& bs = *generated;
        for (auto it = m.closing.cbegin(); it != m.closing.cend(); ++it) {
            const int label = it.key() <= 30 ? 1 : 5;
            EXPECT_EQ(bs.text(row_of(bs, label, it.key()), label + 2), it.value())
                << "month " << m.month << " line " << it.key();
        }
        for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
            const int label = it.key() <= 30 ? 1 : 5;
            EXPECT_EQ(bs.text(row_of(bs, label, it.key()), label + 3), it.value())
                << "month " << m.month << " opening line " << it.key();
        }
        for (int column : {0, 1})
            EXPECT_EQ(bs.text(row_of(bs, 1, 30), 3 + column), bs.text(row_of(bs, 5, 53), 7 + column))
                << "month " << m.month;
        EXPECT_EQ(bs.text(3, 2), "单位：青禾商贸");
        // For a picture of the generated statement (README, developers).
        const QString shot = qEnvironmentVariable("VARNEL_STATEMENT_SHOT");
        if (!shot.isEmpty() && m.month == 2) EXPECT_TRUE(bs.save_file(shot));
        EXPECT_EQ(bs.text(3, 5), QStringLiteral("2015年%1月%2日").arg(m.month).arg(m.month == 1 ? 31 : 28));
    }
}

TEST_F(StatementsOnBooksTest, IncomeStatementYearToDateAndMonth) {
    books();
    const auto generated_january = generate(QStringLiteral("2.利润表"), 1);
    const DataSource& january = *generated_january;
    EXPECT_EQ(january.text(row_of(january, 1, 32), 3), "3250.00");
    EXPECT_EQ(january.text(row_of(january, 1, 32), 4), "3250.00");

    const auto generated = generate(QStringLiteral("2.利润表"), 2);
    const DataSource& is = *generated;
    struct Line {
        int line;
        const char *year, *month;
    };
    for (const Line& l : std::vector<Line>{{1, "16000.00", "6000.00"},
                                           {2, "9000.00", "3000.00"},
                                           {3, "0.00", "0.00"},
                                           {11, "300.00", "0.00"},
                                           {14, "800.00", "400.00"},
                                           {18, "50.00", "0.00"},
                                           {21, "5850.00", "2600.00"},
                                           {24, "200.00", "200.00"},
                                           {30, "5650.00", "2400.00"},
                                           {31, "100.00", "100.00"},
                                           {32, "5550.00", "2300.00"}}) {
        const int r = row_of(is, 1, l.line);
        EXPECT_EQ(is.text(r, 3), l.year) << "line " << l.line;
        EXPECT_EQ(is.text(r, 4), l.month) << "line " << l.line;
    }
    // 其中 lines without an account of their own stay blank.
    EXPECT_EQ(is.text(row_of(is, 1, 4), 3), "");
    // The year's net profit is what 本年利润 holds for a set started in January.
    const auto profit = statements::trial_balance_lookup(db_)(kProfit);
    ASSERT_TRUE(profit);
    EXPECT_EQ(is.text(row_of(is, 1, 32), 3),
              statements::format_two_decimals(QString::number(profit->closing_credit - profit->closing_debit)));
}

// ------------------------------------------------- templates edited by lines

namespace {

// The figures of a generated statement by line: (行次, the heading of the
// figure's column) → the text shown. A line's figures stand right of its
// 行次 column, up to the next one, wherever columns were inserted or deleted.
using Figures = QMap<std::pair<int, QString>, QString>;

Figures figures_by_line(const DataSource& ds) {
    static const QStringList kFigureHeadings = {QStringLiteral("期末余额"), QStringLiteral("年初余额"),
                                                QStringLiteral("本年累计金额"), QStringLiteral("本月金额")};
    QList<int> line_columns;
    for (int c = 1; c <= ds.column_count(); ++c)
        if (ds.text(4, c) == u"行次") line_columns << c;
    Figures out;
    for (int i = 0; i < line_columns.size(); ++i) {
        const int end = i + 1 < line_columns.size() ? line_columns[i + 1] - 1 : ds.column_count();
        for (int r = 5; r <= ds.row_count(); ++r) {
            bool ok = false;
            const int line = ds.text(r, line_columns[i]).toInt(&ok);
            if (!ok) continue;
            for (int c = line_columns[i] + 1; c <= end; ++c)
                if (kFigureHeadings.contains(ds.text(4, c))) out[{line, ds.text(4, c)}] = ds.text(r, c);
        }
    }
    return out;
}

double amount(const QString& shown) { return shown.toDouble(); }

}  // namespace

// Lines inserted above, inside and between the 求和 references of both
// shipped statements, and deleted between them, as 插入行/插入列/删除行/删除列
// do it in the editor, saved and generated: every line shows what the
// unedited template shows, the totals over a range that took a new line
// grown by exactly that line's figures.
TEST_F(StatementsOnBooksTest, EditedTemplatesKeepTheirTotals) {
    books();
    using namespace platform::grid;
    const QString balance = QStringLiteral("1.资产负债表"), income = QStringLiteral("2.利润表");
    const auto new_line = [](int row, const char* label, const char* closing, const char* opening) {
        return [=](DataSource& ds) {
            insert_template_rows(ds, row);
            ds.set_text(row, 1, QString::fromUtf8(label));
            ds.set_text(row, 3, QString::fromUtf8(closing));
            ds.set_text(row, 4, QString::fromUtf8(opening));
        };
    };
    struct Edit {
        const char* what;
        QString statement;
        std::function<void(DataSource&)> apply;
        // A new line inside ranges: its row, and the total lines that add it.
        int new_row = 0;
        QList<int> grown;
    };
    const std::vector<Edit> edits = {
        // 资产负债表: 流动资产合计 = rows 6 to 14 and row 19; 非流动资产合计 =
        // rows 22:23 and 26:34; 资产总计 = rows 20 and 35; the right side's
        // totals likewise over columns 7 and 8.
        {"a row above every range", balance, [](DataSource& ds) { insert_template_rows(ds, 5); }},
        {"a line inside 流动资产's range", balance,
         new_line(8, "其中：库存现金", R"(=取期末数("库存现金","借"))", R"(=取年初数("库存现金","借"))"), 8, {15, 30}},
        {"其中：轴承 under 原材料", balance,
         new_line(16, "其中：轴承", R"(=取期末数("原材料","借"))", R"(=取年初数("原材料","借"))")},
        {"a line deleted inside 非流动资产's range", balance,
         [](DataSource& ds) { EXPECT_TRUE(delete_template_rows(ds, 31).empty()); }},
        {"a column between the halves", balance, [](DataSource& ds) { insert_template_columns(ds, 5); }},
        {"the left opening column deleted", balance,
         [](DataSource& ds) { EXPECT_TRUE(delete_template_columns(ds, 4).empty()); }},
        // 利润表: single lines, 营业利润 from rows 5 to 24, 利润总额 from
        // 25, 26, 28, 净利润 from 34 and 35.
        {"a row above every reference", income, [](DataSource& ds) { insert_template_rows(ds, 5); }},
        {"a line between referenced lines", income,
         new_line(15, "　　其中：运费", R"(=取本年累计数("销售费用","借"))", R"(=取本月数("销售费用","借"))")},
        {"a line deleted between referenced lines", income,
         [](DataSource& ds) { EXPECT_TRUE(delete_template_rows(ds, 9).empty()); }},
        {"a column before the figures", income, [](DataSource& ds) { insert_template_columns(ds, 3); }},
    };
    QTemporaryDir tmp;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const Figures unedited = figures_by_line(*generate(e.statement, 2));
        auto edited_template = load(QStringLiteral("自定义/") + e.statement + ".grd");
        e.apply(*edited_template);
        const QString path = tmp.path() + "/edited.grd";
        ASSERT_TRUE(edited_template->save_file(path));
        const auto generated = generate_file(path, 2);
        const Figures edited = figures_by_line(*generated);

        // The line added inside a range, by column heading.
        QMap<QString, double> added;
        if (e.new_row > 0) {
            for (int c : {3, 4}) {
                added[generated->text(4, c)] = amount(generated->text(e.new_row, c));
                EXPECT_NE(amount(generated->text(e.new_row, c)), 0);  // a line that shows in the totals
            }
        }
        EXPECT_GE(edited.size(), 20);
        for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
            ASSERT_TRUE(unedited.contains(it.key())) << it.key().first;
            const QString& before = unedited[it.key()];
            const QString expected = e.grown.contains(it.key().first)
                                         ? QString::number(amount(before) + added[it.key().second], 'f', 2)
                                         : before;
            EXPECT_EQ(it.value(), expected) << "line " << it.key().first << " " << it.key().second.toStdString();
        }
    }
}

// A line that a total names alone, deleted: the total shows a formula error,
// never the figure of the line that moved into its place, and so does every
// total that adds it, up to the sheet's grand totals, never a total without
// it; the other lines keep their figures.
TEST_F(StatementsOnBooksTest, ATotalWhoseLineWasDeletedShowsAFormulaError) {
    books();
    using namespace platform::grid;
    struct Case {
        QString statement;
        int row;              // the row deleted
        QList<int> errors;    // the line of the total that named it, then the totals adding it
    };
    // 减：累计折旧 (line 19) under 固定资产账面价值, which 非流动资产合计 and
    // 资产总计 add; 投资收益 (line 20) under 营业利润, which 利润总额 and
    // 净利润 carry on.
    const Case cases[] = {{QStringLiteral("1.资产负债表"), 25, {20, 29, 30}},
                          {QStringLiteral("2.利润表"), 24, {21, 30, 32}}};
    QTemporaryDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        const Figures unedited = figures_by_line(*generate(c.statement, 2));
        auto edited_template = load(QStringLiteral("自定义/") + c.statement + ".grd");
        // Both figure columns of the total named the deleted line.
        EXPECT_EQ(delete_template_rows(*edited_template, c.row), (std::vector<CellPosition>{{c.row, 3}, {c.row, 4}}));
        const QString path = tmp.path() + "/edited.grd";
        ASSERT_TRUE(edited_template->save_file(path));
        const Figures edited = figures_by_line(*generate_file(path, 2));
        EXPECT_GE(edited.size(), 40);
        int errors = 0;
        for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
            if (c.errors.contains(it.key().first)) {
                EXPECT_EQ(it.value(), "!公式错误.00") << it.key().first << " " << it.key().second.toStdString();
                ++errors;
            } else {
                EXPECT_EQ(it.value(), unedited[it.key()]) << it.key().first << " " << it.key().second.toStdString();
            }
        }
        EXPECT_EQ(errors, 2 * c.errors.size());
    }
}
