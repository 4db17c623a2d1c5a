// The report formula language on a plain table and a figure table.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>

#include "statements/plain_cell_table.h"
#include "statements/report_formula.h"

using namespace statements;

namespace {

struct FormulaFixture {
    QHash<QString, TrialBalanceFigures> rows;
    PlainCellTable cells{30, 6};
    LostLineCells lost;
    FormulaContext ctx;

    FormulaFixture() {
        const auto closing_debit = [this](const QString& a, double v) { rows[a].closing_debit = v; };
        closing_debit(QStringLiteral("库存现金"), 100);
        closing_debit(QStringLiteral("银行存款"), 250.5);
        closing_debit(QStringLiteral("其他货币资金"), 0);
        closing_debit(QStringLiteral("甲"), 0.1);
        closing_debit(QStringLiteral("乙"), 0.2);
        closing_debit(QStringLiteral("丙"), 0.3);
        closing_debit(QStringLiteral("十二点五"), 12.5);
        closing_debit(QStringLiteral("七"), 7);
        closing_debit(QStringLiteral("一点二三"), 1.23456);
        closing_debit(QStringLiteral("微"), 1e-5);
        closing_debit(QStringLiteral("巨"), 1.5e13);
        closing_debit(QStringLiteral("O'Neil商行"), 42);
        rows[QStringLiteral("应收账款")].closing_credit = 300;
        rows[QStringLiteral("应收账款\\华东\\甲公司")].closing_debit = 55;  // 应收账款\华东 has no row
        rows[QStringLiteral("应交税费\\未交增值税")].closing_credit = 1234.5;
        auto& fee = rows[QStringLiteral("管理费用")];
        fee.month_debit = 80;
        fee.month_credit = 30;
        fee.opening_debit = 10;
        fee.month_opening_credit = 4;
        rows[QStringLiteral("主营业务收入")].year_credit = 1000;
        rows[QStringLiteral("主营业务成本")].year_debit = 600;
        rows[QStringLiteral("预收账款")].opening_credit = 20;

        for (int r = 6; r <= 14; ++r) cells.set_text(r, 4, QString::number(r));  // 6+…+14 = 90
        cells.set_text(24, 4, QStringLiteral("1,000.25"));                       // reads 1 (stops at ",")
        cells.set_text(24, 5, QStringLiteral("1000.25"));
        cells.set_text(25, 5, QStringLiteral("400.05"));
        cells.set_text(26, 4, QStringLiteral("合计"));
        // Two cells that show the formula error: row 3 because its lines
        // were deleted, row 4 for an older reason (a misspelt name).
        cells.set_text(2, 6, QStringLiteral("5"));
        cells.set_text(3, 6, QStringLiteral("!公式错误.00"));
        cells.set_text(4, 6, QStringLiteral("!公式错误.00"));
        lost.add(3, 6);

        ctx.year_text = QStringLiteral("2015");
        ctx.month_text = QStringLiteral("3");
        ctx.company = QStringLiteral("测试有限公司");
        ctx.figures = [this](const QString& a) -> std::optional<TrialBalanceFigures> {
            auto it = rows.constFind(a);
            if (it == rows.constEnd()) return std::nullopt;
            return *it;
        };
        ctx.cells = &cells;
        ctx.lost_cells = &lost;
    }

    // What the walk writes for one formula cell (the text less "=").
    QString shown(const QString& formula) const {
        if (auto k = formula_keyword_text(formula, ctx)) return *k;
        return format_two_decimals(evaluate_report_formula(formula, ctx));
    }
};

}  // namespace

TEST(ReportFormula, CellTextsOfFormulas) {
    FormulaFixture f;
    const struct {
        const char* formula;
        const char* shown;
    } cases[] = {
        // sums of terms, spaces anywhere
        {R"(取期末数("库存现金","借") + 取期末数("银行存款","借")+ 取期末数("其他货币资金","借"))", "350.50"},
        {R"(取 期末数( "库存现金" , "借" ))", "100.00"},
        // direction and the 选择 pairs
        {R"(取期末数("应收账款","借"))", "-300.00"},
        {R"(取期末数("库存现金","贷"))", "-100.00"},
        {R"(选择取期末数("应收账款","借"))", "0.00"},
        {R"(选择取期末数("应收账款","贷"))", "300.00"},
        {R"(选择取年初数("预收账款","贷"))", "20.00"},
        {R"(选择取年初数("预收账款","借"))", "0.00"},
        {R"(取期末数("应交税费\未交增值税","贷"))", "1234.50"},
        {R"(取期末数("应收账款\华东","借"))", "0.00"},  // a middle level has no row
        {R"(取期末数("应收账款\华东\甲公司","借"))", "55.00"},
        {R"(取期末数("没有的科目","借"))", "0.00"},
        {R"(取期末数("O'Neil商行","借"))", "42.00"},
        {R"(取本月数("管理费用","借"))", "80.00"},  // one side, not netted
        {R"(取本月数("管理费用","贷"))", "30.00"},
        {R"(取年初数("管理费用","借"))", "10.00"},
        {R"(取年初数("管理费用","贷"))", "-10.00"},  // the credit side nets the debit too
        {R"(取月初数("管理费用","借"))", "-4.00"},
        {R"(取月初数("管理费用","贷"))", "4.00"},
        {R"(取本月数("管理费用","x"))", "30.00"},  // anything but 借 is credit
        // signs and errors
        {R"(-取本年累计数("主营业务成本","借")+取本年累计数("主营业务收入","贷"))", "400.00"},
        {R"(+取本年累计数("主营业务收入","贷")-取本年累计数("主营业务成本","借"))", "400.00"},
        {R"(-取本年累计数("主营业务成本","借"))", "!公式错误.00"},  // a lone signed term is no call
        {R"(取期未数("库存现金","借"))", "!公式错误.00"},           // misspelt name
        {R"(取期未数("库存现金","借")+取期末数("银行存款","借"))", "250.50"},  // an error term counts 0
        {R"(取期末数("库存现金","借"))", "100.00"},
        {R"(取期末数("库存现金","借")*2)", "100.00"},  // junk after the last term is ignored
        {R"(取期末数("库存现金","借")+取期末数("银行存款","借")x99)", "350.50"},
        {R"(取期末数("库存现金","借")+取期末数("银行存款","借"))", "350.50"},
        {R"(取期末数("库存现金","借")", "0.00"},  // no ")" at all
        {"", "0.00"},
        {R"(取期末数(“库存现金”,“借”))", "0.00"},  // full-width quotes cut characters: no account
        {R"(取期末数("库存现金,"借"))", "0.00"},   // a missing quote shifts the cut
        // 求和 over the statement's cells
        {R"(求和("6:14","4"))", "90.00"},
        {R"(求和("14:6","4"))", "0.00"},
        {R"(求和("24","5")-求和("25","5"))", "600.20"},
        {R"(求和("24","4"))", "1,000.25"},  // one cell: its text as it stands
        {R"(求和("1","4"))", ".00"},        // an empty cell
        {R"(求和("26","4"))", "合计.00"},
        {R"(求和("-5:7","4"))", "13.00"},   // rows before 1 are not there
        {R"(求和("1:2000000000","4"))", "91.00"},  // row 24 "1,000.25" reads 1
        {R"(求和("6:14","99"))", "0.00"},
        // a 求和 whose lines were deleted from the template: the whole cell
        // is an error, never the sum of the other terms
        {R"(求和("#REF!","4"))", "!公式错误.00"},
        {R"(求和("6:14","4")+求和("#REF!","4"))", "!公式错误.00"},
        {R"(取期末数("库存现金","借")-求和(" 6:14 ","#REF!"))", "!公式错误.00"},
        // and so is a 求和 over a cell showing that error, also as one term
        // of several; a cell showing an older error still counts 0
        {R"(求和("3","6"))", "!公式错误.00"},
        {R"(求和("2","6")+求和("1:3","6"))", "!公式错误.00"},
        {R"(求和("2","6")+求和("4:30","6")+求和("3","5"))", "5.00"},
        // results written with two decimals, cut
        {R"(取期末数("甲","借")+取期末数("乙","借")-取期末数("丙","借"))", "0.00"},
        {R"(取期末数("十二点五","借"))", "12.50"},
        {R"(取期末数("七","借"))", "7.00"},
        {R"(取期末数("一点二三","借"))", "1.23"},
        {R"(取期末数("微","借"))", "0.00"},
        {R"(取期末数("巨","借"))", "15000000000000.00"},
        // keywords: compared as written, never formatted
        {"Y()", "2015年"},
        {" Y()", "!公式错误.00"},
        {"y()", "!公式错误.00"},
        {"M()", "3月"},
        {"D()", "31日"},
        {"YM()", "2015年3月"},
        {"YMD()", "2015年3月31日"},
        {"DW()", "单位：测试有限公司"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.shown(QString::fromUtf8(c.formula)).toStdString(), c.shown) << c.formula;
}

TEST(ReportFormula, TermTextsAndLastDayOfMonth) {
    FormulaFixture f;
    EXPECT_EQ(evaluate_formula_term(QStringLiteral("取期末数(\"银行存款\",\"借\")"), f.ctx), QStringLiteral("250.5"));
    EXPECT_EQ(evaluate_formula_term(QStringLiteral("求和(\"24\",\"4\")"), f.ctx), QStringLiteral("1,000.25"));
    EXPECT_EQ(evaluate_formula_term(QStringLiteral("没有括号"), f.ctx), kFormulaError);
    EXPECT_EQ(evaluate_formula_term(QStringLiteral("取期末数(\"微\",\"借\")"), f.ctx), QStringLiteral("1E-05"));
    EXPECT_EQ(formula_sum_cells(QStringLiteral(" 6 : 8 "), QStringLiteral(" 4 "), &f.cells), QStringLiteral("21"));
    EXPECT_EQ(formula_sum_cells(QStringLiteral("6:8"), QStringLiteral("4"), nullptr), QStringLiteral("0"));

    const struct {
        const char* year;
        const char* month;
        const char* days;
    } months[] = {{"2016", "2", "29日"}, {"2014", "2", "28日"}, {"2000", "2", "29日"}, {"1900", "2", "28日"},
                  {"2015", "4", "30日"}, {"2015", "12", "31日"}};
    for (const auto& m : months) {
        f.ctx.year_text = QString::fromUtf8(m.year);
        f.ctx.month_text = QString::fromUtf8(m.month);
        EXPECT_EQ(formula_keyword_text(QStringLiteral("D()"), f.ctx)->toStdString(), m.days) << m.year << "-" << m.month;
    }
}

TEST(ReportFormula, TwoDecimalsAreCutNotRounded) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"123.567", "123.56"}, {"-0.004", "-0.00"}, {"0.3", "0.30"}, {"12", "12.00"}, {"1.5", "1.50"},
        {"1.25", "1.25"},      {"1.", "1."},        {"", ".00"},     {" 1 2.3 ", "12.30"},
        {"1E-05", "0.00"},     {"1.5E-05", "0.00"}, {"-5.551115123126E-17", "-0.00"},
        {"1.5E+13", "15000000000000.00"},           {"1.234567890123E+13", "12345678901230.00"},
        {"2.5e1", "25.00"},    {"1E+999", "1E+999.00"},  // beyond a double: left as it stands
        {"!公式错误", "!公式错误.00"}, {"1.中文", "1.中"}, {"1.5中", "1.5"},
        {"INF", "INF.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_two_decimals(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(ReportFormula, HugeRangeReturnsAtOnce) {
    FormulaFixture f;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(f.shown(QStringLiteral("求和(\"1:2000000000\",\"4\")")), QStringLiteral("91.00"));
    EXPECT_EQ(f.shown(QStringLiteral("求和(\"-2000000000:2000000000\",\"4\")")), QStringLiteral("91.00"));
    EXPECT_EQ(f.shown(QStringLiteral("求和(\"-2000000000:2000000000\",\"6\")")), QStringLiteral("!公式错误.00"));
    // Walking the range row by row would take minutes; clamped to the table
    // it is instant. The bound leaves room for a loaded machine.
    EXPECT_LT(t.elapsed(), 2000);
}

// The walk fills formula cells row by row, left to right: a 求和 sees the
// results above and to its left, fixed texts, and "" where a formula is not
// reached yet; keywords are written as they are.
TEST(ReportFormula, WalkFillsInReadingOrder) {
    FormulaFixture f;
    PlainCellTable formulas(4, 3);
    formulas.set_text(1, 1, QStringLiteral("=YM()"));
    formulas.set_text(1, 2, QStringLiteral("项目"));
    formulas.set_text(2, 1, QStringLiteral("=取期末数(\"库存现金\",\"借\")"));
    formulas.set_text(2, 2, QStringLiteral("=求和(\"2\",\"1\")"));     // left of it: already filled
    formulas.set_text(2, 3, QStringLiteral("=求和(\"3\",\"1\")"));     // below: not reached yet
    formulas.set_text(3, 1, QStringLiteral("=取期末数(\"银行存款\",\"借\")"));
    formulas.set_text(4, 1, QStringLiteral("=求和(\"2:3\",\"1\")"));
    formulas.set_text(4, 2, QStringLiteral("=求和(\"1:3\",\"2\")"));   // "项目" and "100.00" read 0 and 100

    PlainCellTable report(4, 3);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) report.set_text(r, c, formulas.text(r, c));
    clear_formula_cells(report);
    EXPECT_EQ(report.text(1, 1), QString());
    EXPECT_EQ(report.text(1, 2), QStringLiteral("项目"));

    PlainCellTable listing(4, 3);
    fill_formula_cells(formulas, listing, f.ctx, /*keywords_only=*/true);
    EXPECT_EQ(listing.text(1, 1), QStringLiteral("2015年3月"));
    EXPECT_EQ(listing.text(2, 1), QString());

    fill_formula_cells(formulas, report, f.ctx);
    EXPECT_EQ(report.text(1, 1), QStringLiteral("2015年3月"));
    EXPECT_EQ(report.text(2, 1), QStringLiteral("100.00"));
    EXPECT_EQ(report.text(2, 2), QStringLiteral("100.00"));
    EXPECT_EQ(report.text(2, 3), QStringLiteral(".00"));
    EXPECT_EQ(report.text(3, 1), QStringLiteral("250.50"));
    EXPECT_EQ(report.text(4, 1), QStringLiteral("350.50"));
    EXPECT_EQ(report.text(4, 2), QStringLiteral("100.00"));
}

// The error of deleted lines goes up through the totals in the walk's order:
// a 求和 over a cell already filled with it is that error too, whether the
// cell's own 求和 lost its lines or read one that did. Cells not reached yet
// read "" as ever, so a range over the cell itself or references both ways
// end at once.
TEST(ReportFormula, ErrorOfDeletedLinesGoesUpThroughTheTotals) {
    FormulaFixture f;
    const char* const rows[][3] = {
        {R"(=求和("2:9","1"))", R"(=取期末数("库存现金","借"))", R"(=取期未数("库存现金","借"))"},
        {"", R"(=求和("#REF!","2"))", ""},
        {R"(=求和("4","1"))", R"(=求和("1:2","2"))", R"(=求和("1:2","3")+求和("1","2"))"},
        {R"(=求和("3","1"))", R"(=求和("3","2")+求和("1","2"))", R"(=求和("1:4","3"))"},
        {R"(=求和("1:5","1"))", R"(=求和("1:5","2"))", R"(=求和("5","2"))"},
    };
    const char* const shown[][3] = {
        {"0.00", "100.00", "!公式错误.00"},       // A1 reads rows not reached yet; C1 misspelt
        {"", "!公式错误.00", ""},                 // B2 lost its lines
        {".00", "!公式错误.00", "100.00"},        // A3 names A4 below; C1 counts 0 in C3
        {".00", "!公式错误.00", "100.00"},        // A4 names A3 back; C4 ranges over itself
        {"0.00", "!公式错误.00", "!公式错误.00"},  // A5 and B5 over themselves; C5 copies B5
    };
    PlainCellTable formulas(5, 3), report(5, 3);
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c) formulas.set_text(r, c, QString::fromUtf8(rows[r - 1][c - 1]));
    fill_formula_cells(formulas, report, f.ctx);
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(report.text(r, c).toStdString(), shown[r - 1][c - 1]) << r << "," << c;
}
