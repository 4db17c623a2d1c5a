/*
 * Tests for change_account, which renames an account and carries the new name into its
 * descendants, their parent links and every book column listed in kBookNameColumns. Each test
 * builds chart rows with add_account and plants every name once per book column with
 * name_in_every_column. It then calls change_account and compares the chart through chart_under
 * and each column's sorted names through expect_books_hold. The cases cover a middle level, a top
 * level, names that only begin alike, refused backslashes, and the cost and stock accounts that
 * mirror a revenue account.
 */
#include "accounts/account_rename.h"

#include <algorithm>

#include "platform/text/gb18030.h"
#include "rename_fixture.h"

namespace accounts {
namespace {

TEST_F(RenameTest, MiddleLevelAccountTakesItsDescendantsAlongThroughEveryTable) {
    add_account("5602001", "管理费用\\办公费", "管理费用", "损益类", 1);
    add_account("5602001001", "管理费用\\办公费\\文具", "管理费用\\办公费", "损益类", 2);
    add_account("5602001001001", "管理费用\\办公费\\文具\\笔", "管理费用\\办公费\\文具", "损益类", 3);
    add_account("5602002", "管理费用\\办公费用", "管理费用", "损益类", 1);
    // The lookalike 管理费用\办公费用 begins with the old name 管理费用\办公费 but is not its descendant, so it
    // must come through unchanged. The parent 管理费用 shows that names above the renamed one stay as
    // they are.
    for (const char* name : {"管理费用\\办公费", "管理费用\\办公费\\文具", "管理费用\\办公费\\文具\\笔",
                             "管理费用\\办公费用", "管理费用"})
        name_in_every_column(QString::fromUtf8(name));

    std::vector<std::pair<int, int>> steps;
    const ChangeResult r = change_account(
        db_, {"管理费用\\办公费", "管理费用\\", QStringLiteral(" 行政费\u3000"), "5602009", "贷", true},
        [&](int done, int total) { steps.emplace_back(done, total); });

    EXPECT_EQ(r.outcome, ChangeResult::Outcome::saved);
    // The rows come in name order. Only the renamed account takes the new code 5602009, a new 记忆码
    // and the new direction. Its descendants keep their codes, such as 5602001001, and only their
    // names and 上级科目 are rewritten.
    EXPECT_EQ(chart_under("管理费用"), QStringList({"5602002|管理费用\\办公费用|管理费用|",
                                                    "5602009|管理费用\\行政费|管理费用|glfy\\hzf",
                                                    "5602001001|管理费用\\行政费\\文具|管理费用\\行政费|",
                                                    "5602001001001|管理费用\\行政费\\文具\\笔|管理费用\\行政费\\文具|"}));
    EXPECT_EQ(rows("select 余额方向,数量 from 会计科目 where 科目名称='管理费用\\行政费'"), QStringList{"贷|True"});
    expect_books_hold({"管理费用", "管理费用\\办公费用", "管理费用\\行政费", "管理费用\\行政费\\文具",
                       "管理费用\\行政费\\文具\\笔"});
    // The progress callback must be called at least once, and its last call must report done equal
    // to total.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().first, steps.back().second);
}

TEST_F(RenameTest, RenamesOnlyTheAccountAndItsDescendantsNeverNamesThatMerelyBeginAlike) {
    // A LIKE pattern would also take names with wildcards or other ASCII case.
    const struct {
        const char* old_name;
        const char* new_name;
        QStringList untouched;
    } cases[] = {
        {"甲公司", "乙公司", {"应收账款\\甲公司分部", "应收账款\\甲公司分部\\一部"}},
        {"Co_1", "Co_2", {"应收账款\\Co11", "应收账款\\co_1", "应收账款\\co_1\\一部", "应收账款\\Co_1x\\一部"}},
    };
    // Each case builds its own accounts and rows and deletes them at the end, so one case never
    // sees the names of another.
    for (const auto& c : cases) {
        const QString old_name = "应收账款\\" + QString::fromUtf8(c.old_name);
        const QString new_name = "应收账款\\" + QString::fromUtf8(c.new_name);
        add_account("1122001", old_name, "应收账款", "资产类", 1);
        name_in_every_column(old_name);
        for (const QString& other : c.untouched) {
            // Parent and level come from the name itself. For 应收账款\co_1\一部 the parent is 应收账款\co_1
            // and the level is 2, its number of backslashes. Every lookalike shares the code
            // 1122002.
            add_account("1122002", other, other.section('\\', 0, -2), "资产类", other.count('\\'));
            name_in_every_column(other);
        }

        // With five fields there is no quantity flag. For the second case, a pattern like 'Co_1%'
        // would also match 应收账款\Co11 through the "_" and would match 应收账款\co_1 because ASCII case
        // is ignored. Each of these must stay.
        EXPECT_EQ(change_account(db_, {old_name, "应收账款\\", QString::fromUtf8(c.new_name), "1122001", "借"}).outcome,
                  ChangeResult::Outcome::saved);

        QStringList expected = c.untouched;
        expected << new_name;
        // The expected list is sorted by GB18030 byte order, which is the order the test expects
        // names_in's "order by" to return.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return platform::text::compare_gb18030(a.toStdString(), b.toStdString()) < 0;
        });
        expect_books_hold(expected);
        EXPECT_EQ(accounts_named(old_name), 0);
        for (const QString& other : c.untouched) EXPECT_EQ(accounts_named(other), 1) << other.toStdString();
        // In SQLite a backslash is no escape in LIKE, so '应收账款\%' matches every chart row under
        // 应收账款. Every book table is emptied too.
        exec("delete from 会计科目 where 科目名称 like '应收账款\\%'");
        for (const auto& [table, column] : bookstest::kBookNameColumns) exec(QStringLiteral("delete from %1").arg(table));
    }
}

// A top-level account has an empty parent part. Its child's 上级科目 must follow the rename, and the
// top row's parent stays empty.
TEST_F(RenameTest, TopLevelAccountRenamesItsGeneralLedgerRowsToo) {
    add_account("9001", "测试费用", "", "损益类", 0);
    add_account("9001001", "测试费用\\甲", "测试费用", "损益类", 1);
    name_in_every_column("测试费用");
    name_in_every_column("测试费用\\甲");
    EXPECT_EQ(change_account(db_, {"测试费用", "", "试验费用", "9001", "借"}).outcome, ChangeResult::Outcome::saved);
    expect_books_hold({"试验费用", "试验费用\\甲"});
    EXPECT_EQ(rows("select 科目名称,上级科目 from 会计科目 where 科目名称 like '试验费用%' order by 科目名称"),
              QStringList({"试验费用|", "试验费用\\甲|试验费用"}));
}

TEST_F(RenameTest, NewNameWithABackslashIsRefusedAndAStoredOneKeepsWorking) {
    add_account("5602001", "管理费用\\办公费", "管理费用", "损益类", 1);
    add_account("5602002", "管理费用\\打印费", "管理费用", "损益类", 1);
    add_account("5001001", "主营业务收入\\甲产品", "主营业务收入", "损益类", 1);
    add_account("5401001", "主营业务成本\\甲产品", "主营业务成本", "损益类", 1);
    // Stored before "\" was refused in a typed name, as an older file may hold it.
    add_account("5602003", "管理费用\\差旅\\市内", "管理费用", "损益类", 1);
    const QStringList names{"管理费用",         "管理费用\\办公费",    "管理费用\\差旅\\市内", "管理费用\\打印费",
                            "主营业务成本\\甲产品", "主营业务收入\\甲产品"};
    for (const QString& name : names) name_in_every_column(name);
    // These are snapshots of every table and of the names held in 明细账. A refused change must leave
    // the first untouched, and later saved changes are checked against the second.
    const QStringList before = everything();
    const QStringList held = names_in("明细账", "科目");

    const struct {
        const char* old_name;
        const char* parent_part;
        const char* typed;
    } refused[] = {
        {"管理费用\\打印费", "管理费用\\", "办公费\\x"},  // would make 管理费用\办公费 a parent
        {"管理费用\\打印费", "管理费用\\", "\\打印费"},
        {"管理费用\\打印费", "管理费用\\", "打印费\\ "},
        {"管理费用", "", "管理\\费用"},
        {"主营业务收入\\甲产品", "主营业务收入\\", "甲\\产品"},  // nor its mirror
        {"管理费用\\差旅\\市内", "管理费用\\", "差旅\\市外"},
    };
    // A backslash anywhere in the typed part is refused. This holds in front, before a trailing
    // space, in a top-level name and in a change to a stored name that already holds one. Each
    // refusal must leave every table byte-for-byte as it was.
    for (const auto& c : refused) {
        EXPECT_EQ(change_account(db_, {c.old_name, c.parent_part, QString::fromUtf8(c.typed), "5602009", "贷"}).outcome,
                  ChangeResult::Outcome::separator_in_name)
            << c.typed;
        EXPECT_EQ(everything(), before) << c.typed;
    }

    // A stored name with "\" keeps it through a change of anything else, split
    // either way, and takes a plain new name.
    EXPECT_EQ(change_account(db_, {"管理费用\\差旅\\市内", "管理费用\\差旅\\", "市内", "5602003", "贷"}).outcome,
              ChangeResult::Outcome::saved);
    // The same stored name is now split at its first backslash. The typed "差旅\市内" is saved because
    // the full name stays the one already stored.
    EXPECT_EQ(change_account(db_, {"管理费用\\差旅\\市内", "管理费用\\", "差旅\\市内", "5602003", "借"}).outcome,
              ChangeResult::Outcome::saved);
    // Neither save changed the name, so every book column must still hold the names planted at the
    // start.
    expect_books_hold(held);
    // A plain typed name replaces only the part after the last backslash: 管理费用\差旅\市内 becomes
    // 管理费用\差旅\市外.
    EXPECT_EQ(change_account(db_, {"管理费用\\差旅\\市内", "管理费用\\差旅\\", "市外", "5602003", "借"}).outcome,
              ChangeResult::Outcome::saved);
    EXPECT_EQ(accounts_named("管理费用\\差旅\\市外"), 1);
    EXPECT_EQ(accounts_named("管理费用\\差旅\\市内"), 0);
}

// Renaming 主营业务收入\甲产品 also renames its mirrors under 主营业务成本 and 库存商品, along with a mirror's own
// child.
TEST_F(RenameTest, RevenueAccountTakesItsMirrorsAndTheirDescendantsAlong) {
    add_account("5001001", "主营业务收入\\甲产品", "主营业务收入", "损益类", 1);
    add_account("5401001", "主营业务成本\\甲产品", "主营业务成本", "损益类", 1);
    add_account("1405001", "库存商品\\甲产品", "库存商品", "资产类", 1);
    add_account("1405001001", "库存商品\\甲产品\\型号A", "库存商品\\甲产品", "资产类", 2);
    for (const char* name : {"主营业务收入\\甲产品", "主营业务成本\\甲产品", "库存商品\\甲产品", "库存商品\\甲产品\\型号A"})
        name_in_every_column(QString::fromUtf8(name));

    EXPECT_EQ(change_account(db_, {"主营业务收入\\甲产品", "主营业务收入\\", "乙产品", "5001007", "贷"}).outcome,
              ChangeResult::Outcome::saved);

    // Each renamed mirror takes its own top-level code plus the new code's last group: 5401 + 007
    // gives 5401007, and 1405 + 007 gives 1405007. The child 1405001001 keeps its code and only
    // follows in name and parent.
    EXPECT_EQ(chart_under("主营业务成本"), QStringList{"5401007|主营业务成本\\乙产品|主营业务成本|"});
    EXPECT_EQ(chart_under("库存商品"), QStringList({"1405007|库存商品\\乙产品|库存商品|",
                                                    "1405001001|库存商品\\乙产品\\型号A|库存商品\\乙产品|"}));
    expect_books_hold({"库存商品\\乙产品", "库存商品\\乙产品\\型号A", "主营业务成本\\乙产品", "主营业务收入\\乙产品"});
}

}  // namespace
}  // namespace accounts
