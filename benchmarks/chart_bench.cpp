// The account list on a large chart: 2,000 accounts read with their leaf
// marks, and the chart window's whole fill of 科目列表框 (goal: under 0.2 s).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "accounts/chart.h"
#include "accounts/windows/chart_window.h"
#include "platform/paths.h"
#include "shell/db_access.h"
#include "shell/globals.h"

namespace {

// The stopping count for the whole chart: the template's own accounts count toward it, so the loop
// below adds only the difference.
constexpr int kAccounts = 2000;
// The year folder's name; it names the directory under Kvdata/data, is stored in g_set_folder_copy
// and is passed to connect_data_set, so all three must agree.
const QString kFolder = QStringLiteral("大账套(2024)");

// A run folder holding one year data set whose chart has kAccounts accounts:
// the template chart with customers, suppliers and goods below it, some of
// them with sub-accounts of their own and some keeping quantities.
class LargeChart {
public:
    // Builds a run folder inside the temporary directory, copies the build's system template in as
    // the data set's vnzb.vk, points the platform at that run folder, connects, and then tops the
    // chart up to kAccounts.
    LargeChart() {
        const QString run = dir_.path() + "/";
        const QString folder = run + "Kvdata/data/" + kFolder;
        // Any failed folder or copy aborts the process, because neither benchmark can run without
        // the data set file.
        if (!QDir().mkpath(run + "Kvdata/sys") || !QDir().mkpath(folder) ||
            !QFile::copy(QStringLiteral(VARNEL_BUILD_RUN_DIR "/Kvdata/sys/sysvnzb.vk"), folder + "/vnzb.vk"))
            std::abort();
        platform::set_run_dir_override(run);
        g_set_folder_copy = kFolder;
        if (!shell::connect_data_set(db, kFolder)) std::abort();

        shell::Recordset rs(db);
        // n starts at the template's account count, read here, so the added accounts plus the
        // existing ones come to exactly kAccounts.
        int n = 0;
        rs.open(QStringLiteral("select count(*) as n from 会计科目"));
        rs.read_int(QStringLiteral("n"), n);
        const QString parents[] = {QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("库存商品")};
        const QString codes[] = {QStringLiteral("1122"), QStringLiteral("2202"), QStringLiteral("1405")};
        platform::db::Transaction txn(db);
        // i % 3 cycles through the three parents, and i / 3 + 1, padded to three digits, numbers
        // the units under each. For example, i = 4 gives p = 1, code "2202002" and name
        // "应付账款\单位4". Each i divisible by 10 also gets a level-2 child with code + "001" under
        // that unit, unless the chart is already full. Only units under 库存商品 (p == 2) keep
        // quantities.
        for (int i = 0; n < kAccounts; ++i) {
            const int p = i % 3;
            const QString code = codes[p] + QString::number(i / 3 + 1).rightJustified(3, u'0');
            const QString name = parents[p] + "\\单位" + QString::number(i);
            add(code, name, parents[p], p == 2, 1);
            ++n;
            if (i % 10 == 0 && n < kAccounts) {
                add(code + "001", name + "\\明细", name, p == 2, 2);
                ++n;
            }
        }
        // All inserts share one transaction. A failed commit aborts, because a partly filled chart
        // would make the counters meaningless.
        if (!txn.commit()) std::abort();
    }

    shell::Connection db;

private:
    // Every added account is put in class '资产类' with balance direction '借'. Only the code, name,
    // parent, quantity flag and level vary.
    void add(const QString& code, const QString& name, const QString& parent, bool quantity, int level) {
        db.execute(QStringLiteral("insert into 会计科目 (科目代码,科目名称,上级科目,科目分类,余额方向,数量,科目级别) "
                                  "values (?,?,?,'资产类','借',?,?)"),
                   {code, name, parent, quantity, level});
    }

    QTemporaryDir dir_;
};

// A function-local static, so the data set is built once, on first use, and both benchmarks share
// it.
LargeChart& chart() {
    static LargeChart c;
    return c;
}

void BM_ChartListRows(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(accounts::chart_list_rows(chart().db));
    // This call runs once more after the timed loop, only to report how many rows the list holds.
    state.counters["accounts"] = static_cast<double>(accounts::chart_list_rows(chart().db).size());
}
BENCHMARK(BM_ChartListRows)->Unit(benchmark::kMillisecond);

void BM_FillAccountList(benchmark::State& state) {
    // Called before the window is built, so that the run folder and the connected data set exist
    // when the window opens.
    chart();
    accounts::会计科目窗口 window;
    auto* button = window.findChild<QPushButton*>(QStringLiteral("按钮4"));
    // Each iteration times one click of the button named 按钮4, which includes whatever its handler
    // does to refill the list.
    for (auto _ : state) button->click();
    state.counters["rows"] =
        window.findChild<QTreeWidget*>(QStringLiteral("科目列表框"))->topLevelItemCount();
}
BENCHMARK(BM_FillAccountList)->Unit(benchmark::kMillisecond);

}  // namespace

