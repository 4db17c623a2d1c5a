/*
 * Checks adding an account to the chart, and each test covers one of these. The pure name and
 * direction checks. The row as stored. Refusal of duplicates and of names holding the backslash
 * separator. The 主营业务成本 and 库存商品 mirrors written for sub-accounts of 主营业务收入. And that an account
 * and its mirrors are written in one piece. ChartTest supplies the database. row_of flattens a
 * stored row into one string, so a whole row compares in a single expectation.
 */
#include "accounts/account_add.h"

#include <sqlite3.h>

#include "chart_fixture.h"
#include "support/planted_triggers.h"

namespace accounts {
namespace {

class AccountAddTest : public charttest::ChartTest {
protected:
    // Every column the add writes, "code|name|parent|class|direction|in use|level|quantity|mnemonic".
    QString row_of(const QString& name) {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(QStringLiteral("select * from 会计科目 where 科目名称=?"), {name}));
        if (rs.eof()) return QStringLiteral("<none>");
        QString code, full, parent, klass, direction, mnemonic;
        int level = -1;
        bool in_use = true, quantity = false;
        rs.read_text("科目代码", code);
        rs.read_text("科目名称", full);
        rs.read_text("上级科目", parent);
        rs.read_text("科目分类", klass);
        rs.read_text("余额方向", direction);
        rs.read_bool("是否启用", in_use);
        rs.read_int("科目级别", level);
        rs.read_bool("数量", quantity);
        rs.read_text("记忆码", mnemonic);
        return QStringList{code, full, parent, klass, direction, in_use ? "1" : "0", QString::number(level),
                           quantity ? "1" : "0", mnemonic}
            .join('|');
    }

    NewAccount under_revenue(const QString& name) {
        // The fields are, in order: code, parent, name, class, direction, level and the quantity
        // flag, as the rows read back confirm.
        return {"5001001", QStringLiteral("主营业务收入"), name, QStringLiteral("损益类"), QStringLiteral("贷"), 1, false};
    }
};

TEST(AccountAddChecks, NameMustHoldMoreThanBlanksAndDirectionBeChosen) {
    const struct {
        const char* name;
        const char* direction;
        const char* problem;
    } cases[] = {
        {"", "借", "请输入科目名称 ！"},
        {"   ", "借", "请输入科目名称 ！"},
        {"\u3000\u3000", "借", "请输入科目名称 ！"},
        {" \u3000 ", "", "请输入科目名称 ！"},  // the name is checked first
        {"工商银行", "", "请选择余额方向 ！"},
        {" 工商 银行\u3000", "贷", ""},
        // "\" joins a name to its parent's; the words are kBackslashInNameRefusal.
        {"办公费\\x", "借", "科目名称不能含有 \\ 符号（这是上下级科目的连接符），请重新填写！"},
        {"\\", "借", "科目名称不能含有 \\ 符号（这是上下级科目的连接符），请重新填写！"},
        {" 办公费\\ ", "", "科目名称不能含有 \\ 符号（这是上下级科目的连接符），请重新填写！"},
        {"办公费／x＼y", "借", ""},  // the full-width forms join nothing
    };
    // Each case is labelled with its name so that a failing row can be identified. An empty
    // problem means the pair passes.
    for (const auto& c : cases)
        EXPECT_EQ(name_and_direction_problem(QString::fromUtf8(c.name), QString::fromUtf8(c.direction)),
                  QString::fromUtf8(c.problem))
            << c.name;
    // Only the ends are trimmed, ASCII and ideographic spaces alike; the blank inside the name
    // stays.
    EXPECT_EQ(trim_blanks(QString::fromUtf8(" \u3000工商 银行\u3000 ")), QStringLiteral("工商 银行"));
}

TEST_F(AccountAddTest, AddsUnderParentAndAtTopLevel) {
    const NewAccount child{"1002001", QStringLiteral("银行存款"), QStringLiteral(" 工商银行\u3000"),
                           QStringLiteral("资产类"), QStringLiteral("借"), 1, true};
    // The stored name is the parent and the trimmed name joined by a backslash, and the mnemonic
    // follows the same path in letters. 是否启用 reads 0 after the add.
    EXPECT_EQ(accounts::add_account(db_, child, {true, true}).outcome, AddResult::Outcome::added);
    EXPECT_EQ(row_of("银行存款\\工商银行"), "1002001|银行存款\\工商银行|银行存款|资产类|借|0|1|1|yhck\\gsyh");

    // Mirrors belong to accounts under 主营业务收入 only.
    const NewAccount top{"1003", {}, QStringLiteral("O'Neil 50%"), QStringLiteral("资产类"), QStringLiteral("贷"), 0,
                         false};
    // A name with a quote and a percent sign is stored unchanged and also serves as its own
    // mnemonic. With no parent and level 0, the 上级科目 column is empty.
    EXPECT_EQ(accounts::add_account(db_, top, {true, true}).outcome, AddResult::Outcome::added);
    EXPECT_EQ(row_of("O'Neil 50%"), "1003|O'Neil 50%||资产类|贷|0|0|0|O'Neil 50%");
    EXPECT_EQ(accounts_named("主营业务成本\\O'Neil 50%"), 0);
}

TEST_F(AccountAddTest, ExistingFullNameIsRefusedWhateverTheBlanksAtItsEnds) {
    for (const QString& name : {QStringLiteral("库存现金"), QStringLiteral("\u3000库存现金 ")}) {
        const NewAccount again{"1009", {}, name, QStringLiteral("资产类"), QStringLiteral("借"), 0, false};
        // Both spellings trim to the existing 库存现金, so both are refused as duplicates and the
        // count stays at one.
        EXPECT_EQ(accounts::add_account(db_, again, {}).outcome, AddResult::Outcome::duplicate);
    }
    EXPECT_EQ(accounts_named("库存现金"), 1);
}

TEST_F(AccountAddTest, NameWithABackslashIsRefusedAndTheChartStaysAsItWas) {
    // 办公费\x under 管理费用 would be stored as 管理费用\办公费\x, under which
    // the leaf 管理费用\办公费 would count as a parent and take no voucher.
    const NewAccount leaf{"5602001", QStringLiteral("管理费用"), QStringLiteral("办公费"), QStringLiteral("损益类"),
                          QStringLiteral("借"), 1, false};
    ASSERT_EQ(accounts::add_account(db_, leaf, {}).outcome, AddResult::Outcome::added);
    const auto chart = [&] {
        QStringList names;
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(QStringLiteral("select 科目名称 from 会计科目 order by 科目代码,科目名称")));
        for (; !rs.eof(); rs.move_next()) {
            QString name;
            rs.read_text(QStringLiteral("科目名称"), name);
            names << name;
        }
        return names;
    };
    // The names of the whole chart, ordered by code and name, are taken before the attempts. Any
    // row written by a refused add then shows up as a difference.
    const QStringList before = chart();
    const struct {
        const char* parent;
        const char* name;
    } cases[] = {
        {"管理费用", "办公费\\x"},
        {"管理费用", "\\办公费"},
        {"管理费用", " 办公费\\\u3000"},
        {"管理费用\\办公费", "\\"},
        {"", "管理费用\\办公费\\x"},
        {"主营业务收入", "甲产品\\A"},  // nor its mirrors
    };
    for (const auto& c : cases) {
        NewAccount a{"5602009", QString::fromUtf8(c.parent), QString::fromUtf8(c.name), QStringLiteral("损益类"),
                     QStringLiteral("借"), 1, false};
        // The add is refused with the same words as name_and_direction_problem, and it is refused
        // even when mirrors are requested.
        EXPECT_EQ(accounts::add_account(db_, a, {true, true}).outcome, AddResult::Outcome::separator_in_name) << c.name;
        EXPECT_EQ(name_and_direction_problem(a.name, a.direction), kBackslashInNameRefusal) << c.name;
        EXPECT_EQ(chart(), before) << c.name;
    }
    EXPECT_EQ(row_of("管理费用\\办公费"), "5602001|管理费用\\办公费|管理费用|损益类|借|0|1|0|glfy\\bgf");
}

TEST_F(AccountAddTest, RevenueSubAccountWithMirrorsWritesThreeRows) {
    // With both flags set, an account under 主营业务收入 writes two more rows. One is the cost mirror,
    // with code 5401001 and direction 借. The other is the stock mirror, 1405001 under 资产类 with
    // quantity set. Both codes keep the child's groups after the new top-level group.
    const AddResult r = accounts::add_account(db_, under_revenue(QStringLiteral("甲产品")), {true, true});
    EXPECT_EQ(r.outcome, AddResult::Outcome::added);
    EXPECT_TRUE(r.skipped_mirrors.isEmpty());
    EXPECT_EQ(row_of("主营业务收入\\甲产品"), "5001001|主营业务收入\\甲产品|主营业务收入|损益类|贷|0|1|0|zyywsr\\jcp");
    EXPECT_EQ(row_of("主营业务成本\\甲产品"), "5401001|主营业务成本\\甲产品|主营业务成本|损益类|借|0|1|0|zyywcb\\jcp");
    EXPECT_EQ(row_of("库存商品\\甲产品"), "1405001|库存商品\\甲产品|库存商品|资产类|借|0|1|1|kcsp\\jcp");

    // Deeper levels keep the path below the top-level account.
    accounts::add_account(db_, {"5001001001", "主营业务收入\\甲产品", "A", "损益类", "贷", 2, false}, {false, true});
    EXPECT_EQ(row_of("库存商品\\甲产品\\A"), "1405001001|库存商品\\甲产品\\A|库存商品\\甲产品|资产类|借|0|2|1|kcsp\\jcp\\A");
    EXPECT_EQ(accounts_named("主营业务成本\\甲产品\\A"), 0);

    // With the default options, no mirror is written.
    accounts::add_account(db_, under_revenue(QStringLiteral("乙产品")), {});
    EXPECT_EQ(accounts_named("主营业务收入\\乙产品"), 1);
    EXPECT_EQ(accounts_named("主营业务成本\\乙产品"), 0);
    EXPECT_EQ(accounts_named("库存商品\\乙产品"), 0);
}

TEST_F(AccountAddTest, MirrorOfAnExistingFullNameIsSkippedAndNamed) {
    // 库存商品\甲产品 already exists, so that mirror is skipped and reported by its full name, while the
    // account and its cost mirror are still added.
    add_account("1405009", "库存商品\\甲产品", "库存商品", "资产类", 1);
    const AddResult r = accounts::add_account(db_, under_revenue(QStringLiteral("甲产品")), {true, true});
    EXPECT_EQ(r.outcome, AddResult::Outcome::added);
    EXPECT_EQ(r.skipped_mirrors, QStringList{"库存商品\\甲产品"});
    EXPECT_EQ(accounts_named("库存商品\\甲产品"), 1);
    EXPECT_EQ(accounts_named("主营业务成本\\甲产品"), 1);
    EXPECT_EQ(accounts_named("主营业务收入\\甲产品"), 1);
}

TEST_F(AccountAddTest, AccountAndMirrorsAreWrittenWholeOrNotAtAll) {
    // The stock mirror's insert fails: neither the account nor its cost mirror stays.
    testsupport::allow_triggers(db_.handle());
    ASSERT_EQ(sqlite3_exec(db_.handle(),
                           "create trigger refuse_stock before insert on 会计科目 when new.上级科目 = '库存商品' "
                           "begin select raise(abort, 'refused'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The error text is cleared first, so the contains check can only match the failure of this
    // add.
    platform::db::clear_sql_error_text();
    const AddResult r = accounts::add_account(db_, under_revenue(QStringLiteral("甲产品")), {true, true});
    EXPECT_EQ(r.outcome, AddResult::Outcome::failed);
    EXPECT_TRUE(platform::db::last_sql_error_text().contains("refused"));
    // The rows inserted before the refused mirror are gone too, which shows the three inserts are
    // undone together.
    EXPECT_EQ(accounts_named("主营业务收入\\甲产品"), 0);
    EXPECT_EQ(accounts_named("主营业务成本\\甲产品"), 0);
}

}  // namespace
}  // namespace accounts
