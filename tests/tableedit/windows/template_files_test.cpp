#include <QDir>

#include "platform/paths.h"
#include "statements/report_formula.h"
#include "tableedit_fixture.h"

using namespace tabletest;
using platform::ui::Answer;
using platform::ui::Asked;

TEST_F(TableEditTest, OpenSaveAndSaveAs) {
    open_window();
    const QString a = make_template("a.grd", 3, 4, 1);

    ui.file_name(a);
    trigger("&O.打开");
    ASSERT_EQ(ui.asked().size(), 1u);
    EXPECT_EQ(ui.asked()[0].caption, "请输入欲打开的表格文件名：");
    EXPECT_EQ(ui.asked()[0].prompt, "表格文件(*.grd)");
    EXPECT_EQ(table().row_count(), 3);
    EXPECT_EQ(table().text(2, 3), "2,3");
    EXPECT_EQ(g_table_file_name, a);
    EXPECT_EQ(g_table_modified, 0);

    // 另存为 to a name without extension: ".grd" is added and becomes current.
    table().set_text(1, 1, "改");
    window->mark_table_modified();
    ui.file_name(file("b"));
    trigger("&A.另存为");
    EXPECT_EQ(g_table_file_name, file("b.grd"));
    EXPECT_EQ(g_table_modified, 0);
    // 保存 then writes there without a dialog.
    table().set_text(1, 2, "再改");
    trigger("&S.保存");
    EXPECT_EQ(ui.asked().size(), 2u);
    platform::grid::DataSource back;
    ASSERT_TRUE(back.load_file(file("b.grd")));
    EXPECT_EQ(back.text(1, 1), "改");
    EXPECT_EQ(back.text(1, 2), "再改");
    EXPECT_EQ(back.heading_rows(), 1);
    EXPECT_EQ(ui.unscripted(), 0);
}

TEST_F(TableEditTest, AFileThatIsNoTemplateIsRefused) {
    open_window();
    QFile junk(file("junk.grd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a template");
    junk.close();
    table().set_text(1, 1, "kept");
    window->mark_table_modified();

    ui.answer(Answer::no).file_name(junk.fileName());
    trigger("&O.打开");
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "打开文件失败！");
    EXPECT_EQ(ui.boxes()[1].caption, "错误");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::error);
    EXPECT_EQ(table().text(1, 1), "kept");
    EXPECT_EQ(g_table_modified, 1);

    ui.file_name(junk.fileName());
    trigger("&A.添加数据");
    EXPECT_EQ(ui.boxes().back().text, "打开欲添加文件失败！");
    EXPECT_EQ(table().row_count(), 50);
}

TEST_F(TableEditTest, AppendingAWiderTemplateWidensTheTableAndKeepsItsHeadingRows) {
    open_window();
    ui.file_name(make_template("narrow.grd", 2, 3));
    trigger("&O.打开");
    ui.file_name(make_template("wide.grd", 3, 5, 2));
    trigger("&A.添加数据");
    EXPECT_EQ(ui.asked().back().caption, "请输入欲添加进来的表格文件名：");
    EXPECT_EQ(table().row_count(), 5);
    EXPECT_EQ(table().column_count(), 5);
    EXPECT_EQ(table().text(3, 1), "1,1");  // its heading rows come as ordinary rows
    EXPECT_EQ(table().text(5, 5), "3,5");
    EXPECT_EQ(table().text(1, 5), "");
    EXPECT_EQ(table().heading_rows(), 0);
    EXPECT_EQ(g_table_modified, 1);
    EXPECT_EQ(g_table_file_name, file("narrow.grd"));
    EXPECT_EQ(window->memory_provider2()->row_count(), 1);
    EXPECT_EQ(window->memory_provider2()->column_count(), 1);
}

TEST_F(TableEditTest, AFailedSaveKeepsTheChangesAndExitAsksAgain) {
    open_window();
    table().set_text(1, 1, "unsaved");
    window->mark_table_modified();
    // A path under a plain file cannot be written, whoever runs the test.
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString bad = file("plain/t.grd");

    ui.answer(Answer::yes).file_name(bad);
    trigger("&X.退出");
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, "保存文件失败！");
    EXPECT_EQ(ui.boxes()[1].caption, "错误");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(g_table_modified, 1);
    EXPECT_EQ(g_table_file_name, "");

    ui.answer(Answer::no);
    trigger("&X.退出");
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[2].text, "文件已经被修改，是否保存？");
    EXPECT_FALSE(window->isVisible());
}

// The accounting program reads what the editor writes: a statement template
// saved unchanged is the same file, and a changed one differs only where it
// was changed.
namespace {

// The statements window's view of a template: the cells of a grid data source.
class GridCells : public statements::CellTable {
public:
    explicit GridCells(platform::grid::DataSource& ds) : ds_(ds) {}
    int row_count() const override { return ds_.row_count(); }
    int column_count() const override { return ds_.column_count(); }
    QString text(int row, int column) const override { return ds_.text(row, column); }
    void set_text(int row, int column, const QString& text) override { ds_.set_text(row, column, text); }

private:
    platform::grid::DataSource& ds_;
};

// Generates a statement from a template file as the accounting program does:
// every formula cell evaluated over the same trial balance; the cells' texts
// after generating, row by row.
QStringList generated(const QString& path) {
    platform::grid::DataSource formulas, report;
    if (!formulas.load_file(path) || !report.load_file(path)) return {QStringLiteral("unreadable")};
    GridCells formula_cells(formulas), report_cells(report);
    statements::FormulaContext ctx;
    ctx.year_text = QStringLiteral("2015");
    ctx.month_text = QStringLiteral("3");
    ctx.company = QStringLiteral("测试公司");
    ctx.figures = [](const QString& account) -> std::optional<statements::TrialBalanceFigures> {
        statements::TrialBalanceFigures f;
        const double base = 100.0 * double(qHash(account) % 97 + 1);  // distinct figures per account
        f.opening_debit = base;
        f.closing_debit = base + 12.5;
        f.closing_credit = base / 4;
        return f;
    };
    ctx.cells = &report_cells;
    statements::fill_formula_cells(formula_cells, report_cells, ctx);
    QStringList texts;
    for (int r = 1; r <= report.row_count(); ++r)
        for (int c = 1; c <= report.column_count(); ++c) texts << report.text(r, c);
    return texts;
}

}  // namespace

TEST_F(TableEditTest, ASavedStatementTemplateIsWhatTheAccountingProgramReads) {
    const QString source = QStringLiteral(VARNEL_SOURCE_DIR) + "/tests/tableedit/data/1.资产负债表.grd";
    platform::grid::DataSource original;
    ASSERT_TRUE(original.load_file(source));
    open_window();
    ui.file_name(source).file_name(file("same.grd"));
    trigger("&O.打开");
    trigger("&A.另存为");
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    EXPECT_EQ(bytes(file("same.grd")), bytes(source));
    // The statement generated from the saved template is the one from the original.
    const QStringList figures = generated(source);
    ASSERT_GT(figures.size(), 1);
    EXPECT_FALSE(figures.contains(QStringLiteral("=DW()")));
    EXPECT_EQ(generated(file("same.grd")), figures);

    grid().set_cursor(9, 3);
    ui.number(80);
    trigger("&H.置行高");
    type_into_cell(9, 3, "=求和(\"4:7\",\"3\")");
    ui.file_name(file("changed.grd"));
    trigger("&A.另存为");
    platform::grid::DataSource changed;
    ASSERT_TRUE(changed.load_file(file("changed.grd")));
    EXPECT_EQ(changed.text(9, 3), "=求和(\"4:7\",\"3\")");
    EXPECT_EQ(changed.row_height(9), 80);
    // The changed formula generates its figure; every other cell is as before.
    QStringList changed_figures = generated(file("changed.grd"));
    ASSERT_EQ(changed_figures.size(), figures.size());
    const int changed_index = (9 - 1) * changed.column_count() + (3 - 1);
    EXPECT_NE(changed_figures[changed_index], figures[changed_index]);
    changed_figures[changed_index] = figures[changed_index];
    EXPECT_EQ(changed_figures, figures);
    changed.set_text(9, 3, original.text(9, 3));
    changed.set_row_height(9, 1, original.row_height(9));
    ASSERT_TRUE(changed.save_file(file("back.grd")));
    EXPECT_EQ(bytes(file("back.grd")), bytes(source));
}

// The template dialogs start among the program's templates, in a run folder
// or with the program in its place under Kvdata/sys; once a template was
// chosen somewhere, they start where it was.
TEST_F(TableEditTest, TemplateDialogsStartAmongTheTemplates) {
    const QString run = file("run/");
    ASSERT_TRUE(QDir().mkpath(run + "Kvdata/report") && QDir().mkpath(run + "Kvdata/sys"));
    struct RunDir {
        explicit RunDir(const QString& dir) { platform::set_run_dir_override(dir); }
        ~RunDir() { platform::set_run_dir_override(QString()); }
    };
    open_window();
    for (const QString& run_dir : {run, run + "Kvdata/sys/"}) {
        SCOPED_TRACE(run_dir.toStdString());
        const RunDir in(run_dir);
        g_template_folder.clear();
        ui.file_name("");
        trigger("&O.打开");
        EXPECT_EQ(ui.asked().back().initial, run + "Kvdata/report");
        ui.file_name("");
        trigger("&A.另存为");
        EXPECT_EQ(ui.asked().back().initial, run + "Kvdata/report");
    }

    // A template opened from elsewhere: every template dialog starts there.
    const RunDir in(run);
    ui.file_name(make_template("elsewhere.grd", 2, 2));
    trigger("&O.打开");
    EXPECT_EQ(ui.asked().back().initial, run + "Kvdata/report");
    for (const char* item : {"&O.打开", "&A.添加数据", "&A.另存为"}) {
        ui.file_name("");
        trigger(QString::fromUtf8(item));
        EXPECT_EQ(ui.asked().back().initial, dir.path()) << item;
    }
    EXPECT_EQ(g_table_file_name, file("elsewhere.grd"));
}
