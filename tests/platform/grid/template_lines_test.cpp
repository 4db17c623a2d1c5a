// Rows and columns of a template inserted, deleted and appended: every 求和
// keeps to the lines it named.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/grid/template_lines.h"

using namespace platform::grid;
using Kind = LineChange::Kind;

TEST(TemplateLines, SumReferencesFollowTheirLines) {
    // The balance sheet's totals: 流动资产合计 (rows 6 to 14 and row 19 of
    // column 3) and 资产总计 (rows 20 and 35 of columns 3 and 7).
    const QString current = QStringLiteral(R"(=求和("6:14","3")+求和("19","3"))");
    const QString total = QStringLiteral(R"(=求和("20","3")+求和("35","7"))");
    struct Case {
        const char* what;
        QString formula;
        LineChange change;
        QString expected;
        bool lost = false;
    };
    const Case cases[] = {
        {"a row inserted below the range", current, {Kind::insert_rows, 16, 1}, R"(=求和("6:14","3")+求和("20","3"))"},
        {"a row inserted inside the range grows it", current, {Kind::insert_rows, 10, 1},
         R"(=求和("6:15","3")+求和("20","3"))"},
        {"rows inserted at the range's first row move it", current, {Kind::insert_rows, 6, 2},
         R"(=求和("8:16","3")+求和("21","3"))"},
        {"a row inserted right after the range leaves it", current, {Kind::insert_rows, 15, 1},
         R"(=求和("6:14","3")+求和("20","3"))"},
        {"rows inserted below every reference", current, {Kind::insert_rows, 20, 3}, current},
        {"a row insertion leaves column numbers", QStringLiteral(R"(=求和("24","4")-求和("25","4"))"),
         {Kind::insert_rows, 4, 1}, R"(=求和("25","4")-求和("26","4"))"},
        {"a column inserted", total, {Kind::insert_columns, 5, 1}, R"(=求和("20","3")+求和("35","8"))"},
        {"a column inserted before both", total, {Kind::insert_columns, 3, 2}, R"(=求和("20","5")+求和("35","9"))"},
        {"a row deleted between references", current, {Kind::delete_rows, 16, 1}, R"(=求和("6:14","3")+求和("18","3"))"},
        {"rows deleted inside the range shrink it", current, {Kind::delete_rows, 10, 2},
         R"(=求和("6:12","3")+求和("17","3"))"},
        {"the range's last rows deleted", current, {Kind::delete_rows, 13, 3}, R"(=求和("6:12","3")+求和("16","3"))"},
        {"the range's first rows deleted", current, {Kind::delete_rows, 4, 4}, R"(=求和("4:10","3")+求和("15","3"))"},
        {"all but the range's first row deleted", current, {Kind::delete_rows, 7, 8},
         R"(=求和("6:6","3")+求和("11","3"))"},
        {"a referred row deleted", current, {Kind::delete_rows, 19, 1}, R"(=求和("6:14","3")+求和("#REF!","3"))", true},
        {"every row of the range deleted", current, {Kind::delete_rows, 5, 11}, R"(=求和("#REF!","3")+求和("8","3"))",
         true},
        {"a column deleted", total, {Kind::delete_columns, 5, 1}, R"(=求和("20","3")+求和("35","6"))"},
        {"a referred column deleted", total, {Kind::delete_columns, 2, 2}, R"(=求和("20","#REF!")+求和("35","5"))",
         true},
        {"a reference lost before stays as it is",
         QStringLiteral(R"(=求和("#REF!","3")+求和("35","3"))"), {Kind::delete_rows, 2, 1},
         R"(=求和("#REF!","3")+求和("34","3"))"},
        // What stays: other functions, keywords, texts that are no formula,
        // arguments that name nothing, and the spaces around what moves.
        {"account functions", QStringLiteral(R"(=取期末数("20","借")+选择取年初数("应收账款","借"))"),
         {Kind::delete_rows, 1, 30}, R"(=取期末数("20","借")+选择取年初数("应收账款","借"))"},
        {"a keyword", QStringLiteral("=YMD()"), {Kind::insert_rows, 1, 1}, "=YMD()"},
        {"a text without \"=\"", QStringLiteral(R"(求和("20","3"))"), {Kind::insert_rows, 1, 1}, R"(求和("20","3"))"},
        {"full-width quotes name no row", QStringLiteral("=求和(“20”,“3”)"), {Kind::insert_rows, 1, 1},
         "=求和(“20”,“3”)"},
        {"spaces kept", QStringLiteral(R"(= 求和( " 6 : 14 " ,"3")　+ 求和("19","3"))"), {Kind::insert_rows, 10, 1},
         R"(= 求和( " 6:15 " ,"3")　+ 求和("20","3"))"},
        {"a last term without its \")\"", QStringLiteral(R"(=求和("6:14","3")+求和("19","3")"),
         {Kind::insert_rows, 16, 1}, R"(=求和("6:14","3")+求和("20","3")"},
        {"a term after junk is not read", QStringLiteral(R"(=求和("19","3")x求和("19","3"))"),
         {Kind::insert_rows, 1, 1}, R"(=求和("20","3")x求和("19","3"))"},
    };
    for (const Case& c : cases) {
        const RenumberedFormula r = renumber_formula(c.formula, c.change);
        EXPECT_EQ(r.text, c.expected) << c.what;
        EXPECT_EQ(r.lost, c.lost) << c.what;
    }
}

TEST(TemplateLines, TableCommandsMoveTheLinesAndTheirFormulas) {
    // Rows 1 to 3 of column 2 hold figures, row 4 their total and row 5 a
    // copy of the total; column 3 takes row 1 of column 2.
    const auto make = [] {
        auto ds = std::make_unique<DataSource>(6, 3);
        ds->set_text(4, 2, R"(=求和("1:3","2"))");
        ds->set_text(5, 2, R"(=求和("4","2"))");
        ds->set_text(1, 3, R"(=求和("1","2"))");
        ds->set_text(6, 1, QStringLiteral("注"));
        return ds;
    };

    auto ds = make();
    QSignalSpy spy(ds.get(), &DataSource::changed);
    insert_template_rows(*ds, 2);
    EXPECT_EQ(ds->row_count(), 7);
    EXPECT_EQ(ds->text(5, 2), R"(=求和("1:4","2"))");
    EXPECT_EQ(ds->text(6, 2), R"(=求和("5","2"))");
    EXPECT_EQ(ds->text(1, 3), R"(=求和("1","2"))");
    EXPECT_EQ(ds->text(7, 1), "注");
    EXPECT_FALSE(spy.isEmpty());

    ds = make();
    insert_template_columns(*ds, 1);
    EXPECT_EQ(ds->text(4, 3), R"(=求和("1:3","3"))");
    EXPECT_EQ(ds->text(1, 4), R"(=求和("1","3"))");

    // The total's row deleted: its copy names it alone and is reported where
    // it stands now; past the table's end nothing more is deleted.
    ds = make();
    EXPECT_EQ(delete_template_rows(*ds, 4, 100), (std::vector<CellPosition>{}));
    EXPECT_EQ(ds->row_count(), 3);
    ds = make();
    EXPECT_EQ(delete_template_rows(*ds, 4), (std::vector<CellPosition>{{4, 2}}));
    EXPECT_EQ(ds->text(4, 2), R"(=求和("#REF!","2"))");
    // The figures' rows deleted: the total names none of its rows any more.
    ds = make();
    EXPECT_EQ(delete_template_rows(*ds, 1, 3), (std::vector<CellPosition>{{1, 2}}));
    EXPECT_EQ(ds->text(1, 2), R"(=求和("#REF!","2"))");
    EXPECT_EQ(ds->text(2, 2), R"(=求和("1","2"))");
    ds = make();
    EXPECT_EQ(delete_template_columns(*ds, 2), (std::vector<CellPosition>{{1, 2}}));
    EXPECT_EQ(ds->text(1, 2), R"(=求和("1","#REF!"))");
    // Outside the table nothing is deleted and nothing renumbered.
    ds = make();
    EXPECT_TRUE(delete_template_rows(*ds, 7).empty());
    EXPECT_TRUE(delete_template_rows(*ds, 0).empty());
    EXPECT_EQ(ds->row_count(), 6);
    EXPECT_EQ(ds->text(4, 2), R"(=求和("1:3","2"))");

    // Another template appended below: its totals add its own rows, the
    // table's own stay, its last row among them.
    ds = make();
    ds->set_text(6, 2, R"(=求和("4","2"))");
    const auto other = make();
    append_template_rows(*ds, *other);
    EXPECT_EQ(ds->row_count(), 12);
    EXPECT_EQ(ds->text(4, 2), R"(=求和("1:3","2"))");
    EXPECT_EQ(ds->text(6, 2), R"(=求和("4","2"))");
    EXPECT_EQ(ds->text(10, 2), R"(=求和("7:9","2"))");
    EXPECT_EQ(ds->text(11, 2), R"(=求和("10","2"))");
    EXPECT_EQ(ds->text(7, 3), R"(=求和("7","2"))");
}
