// Renaming a top-level account with 200 descendants in books of 100,000
// detail-ledger rows and 20,000 voucher pages (a quarter of them naming the
// account's tree), and building the cleanup list on the same books.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

#include "accounts/account_rename.h"
#include "accounts/cleanup.h"
#include "platform/db/sql_error_box.h"
#include "platform/paths.h"
#include "shell/db_access.h"

namespace {

// The renamed tree has 1 + 20 + 20 × 9 = 201 accounts.
constexpr int kLedgerRows = 100000, kVoucherPages = 20000, kChildren = 20, kGrandchildren = 9;
const QString kFolder = QStringLiteral("测试公司(2024)");

struct Books {
    QTemporaryDir dir;
    shell::Connection db;
    QStringList accounts;  // the renamed tree first, then the other accounts

    Books() {
        // Points the program's paths into the temporary folder, so connect_data_set opens the
        // vnzb.vk copied there. The destructor clears the override.
        platform::set_run_dir_override(dir.path() + "/");
        const QString set = dir.path() + "/Kvdata/data/" + kFolder;
        if (!QDir().mkpath(set) ||
            !QFile::copy(QStringLiteral(VARNEL_BUILD_RUN_DIR "/Kvdata/sys/sysvnzb.vk"), set + "/vnzb.vk") ||
            !shell::connect_data_set(db, kFolder))
            std::abort();
        // All filling is one transaction; a failed commit aborts.
        shell::Transaction fill(db);
        add("9001", "客户", "");
        for (int c = 1; c <= kChildren; ++c) {
            const QString child = QStringLiteral("客户\\客户%1").arg(c);
            // Codes are zero-padded to three digits, so c=1 gives 9001001 and grandchild 2 of it
            // gives 9001001002. The level counts backslashes: 客户 is 0, a child is 1, a grandchild
            // is 2.
            add(QStringLiteral("9001%1").arg(c, 3, 10, QChar('0')), child, "客户");
            for (int g = 1; g <= kGrandchildren; ++g)
                add(QStringLiteral("9001%1%2").arg(c, 3, 10, QChar('0')).arg(g, 3, 10, QChar('0')),
                    child + QStringLiteral("\\部门%1").arg(g), child);
        }
        const int tree = int(accounts.size());
        // Adds 3 × 201 = 603 supplier accounts, coded 9002001 to 9002603.
        for (int o = 1; o <= 3 * tree; ++o)
            add(QStringLiteral("9002%1").arg(o, 3, 10, QChar('0')), QStringLiteral("供应商\\供应商%1").arg(o), "供应商");
        // The fixed seed gives the same rows on every run. pick draws from all 804 accounts, 201
        // of them in the 客户 tree.
        std::mt19937 random(7);
        const auto pick = [&] { return accounts[int(random() % accounts.size())]; };
        for (int r = 0; r < kLedgerRows; ++r)
            db.execute(QStringLiteral("insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values(#2024-%1-15#,?,'摘要',?,?,0)")
                           .arg(r % 12 + 1),
                       {r % 500 + 1, pick(), double(r % 1000)});
        for (int p = 0; p < kVoucherPages; ++p)
            db.execute(QStringLiteral("insert into 凭证库(日期,月编号,页号,科目1,科目2,科目3,科目4,科目5,科目6,科目7,"
                                      "借方金额1,贷方金额2) values(#2024-%1-15#,?,1,?,?,?,?,?,?,?,100,100)")
                           .arg(p % 12 + 1),
                       {p / 12 + 1, pick(), pick(), pick(), pick(), pick(), pick(), pick()});
        // Every added account gets one row in each of these tables; 总账库 gets only 客户.
        for (const QString& a : accounts) {
            db.execute("insert into 科目余额表(科目) values(?)", {a});
            db.execute("insert into 账务初始化(科目) values(?)", {a});
        }
        db.execute("insert into 总账库(科目) values('客户')");
        if (!fill.commit()) std::abort();
    }
    ~Books() { platform::set_run_dir_override(QString()); }

    void add(const QString& code, const QString& name, const QString& parent) {
        db.execute("insert into 会计科目(科目代码,科目名称,上级科目,科目级别) values(?,?,?,?)",
                   {code, name, parent, int(name.count('\\'))});
        accounts.append(name);
    }
};

Books& books() {
    static Books b;
    return b;
}

void BM_RenameTopLevelAccount(benchmark::State& state) {
    Books& b = books();
    const QString names[] = {QStringLiteral("客户"), QStringLiteral("顾客")};
    // The first iteration renames 客户 to 顾客, since names[0] is 客户 and ++turn makes 1. The next
    // renames 顾客 back to 客户.
    static int turn = 0;  // the books keep the last name between runs of this function
    for (auto _ : state) {
        const QString& from = names[turn % 2];
        const QString& to = names[++turn % 2];
        if (accounts::change_account(b.db, {from, {}, to, "9001", "借"}).outcome !=
            accounts::ChangeResult::Outcome::saved)
            state.SkipWithError(platform::db::last_sql_error_text().toStdString().c_str());
    }
}
BENCHMARK(BM_RenameTopLevelAccount)->Unit(benchmark::kMillisecond);

void BM_UnusedAccounts(benchmark::State& state) {
    Books& b = books();
    // Runs on the same books, whichever name the rename left on the top-level account.
    for (auto _ : state) benchmark::DoNotOptimize(accounts::unused_accounts(b.db));
}
BENCHMARK(BM_UnusedAccounts)->Unit(benchmark::kMillisecond);

}  // namespace

