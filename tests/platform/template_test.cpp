// The template database every account set is copied from: its tables with
// their columns, kinds and defaults, the indexes the books rely on, and the
// predefined chart of accounts. Read with raw SQLite, so that the test holds
// whatever the data layer does on top.
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/gb18030.h"
#include "support/test_env.h"

namespace {

using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

// Passes SQLite's two UTF-8 byte runs, each with its own length and no terminator, to
// compare_gb18030 and returns its ordering. It is registered below as GBK, the collation the
// template's text columns declare. Without it, any statement comparing or sorting those columns
// fails with no such collation sequence.
int gbk_collation(void*, int la, const void* a, int lb, const void* b) {
    return platform::text::compare_gb18030(std::string_view(static_cast<const char*>(a), la),
                                           std::string_view(static_cast<const char*>(b), lb));
}

class Db {
public:
    // A failed open is only recorded, so each test can assert on ok() with the path in the
    // message. The collation is attached before any statement can need it.
    Db(const std::string& path, int flags) {
        ok_ = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK;
        sqlite3_create_collation(db_, "GBK", SQLITE_UTF8, nullptr, gbk_collation);
    }
    // Also runs after a failed open, whose handle must still be closed. sqlite3_close does nothing
    // for a null handle.
    ~Db() { sqlite3_close(db_); }
    // Each Db closes its handle in the destructor, so a copy would close it twice.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool ok() const { return ok_; }
    sqlite3* handle() const { return db_; }

    // Every row of a query; NULL cells are empty optionals. A failing
    // statement fails the test and yields no rows.
    std::vector<Row> rows(const std::string& sql) const {
        std::vector<Row> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row row;
            // sqlite3_column_text renders any non-NULL value as text, so a REAL zero reads as
            // "0.0" and an integer as "0". The tests compare those texts.
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = sqlite3_column_text(st, i);
                row.push_back(text ? Cell(reinterpret_cast<const char*>(text)) : std::nullopt);
            }
            out.push_back(std::move(row));
        }
        // Anything but SQLITE_DONE means a step failed partway. The test fails, but the rows read
        // so far are still returned.
        if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return out;
    }
    // Returns the first cell of the first row. The markers <no row> and <NULL> keep a missing
    // result apart from "" or "0", so a failed check prints what actually came back.
    std::string value(const std::string& sql) const {
        const auto r = rows(sql);
        return r.empty() || r[0].empty() ? "<no row>" : r[0][0].value_or("<NULL>");
    }
    // Runs semicolon-separated statements in order and stops at the first failure, whose message
    // becomes a test failure.
    void exec(const std::string& sql) const {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
        sqlite3_free(err);
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

std::string template_path() { return (testsupport::build_run_dir() + "Kvdata/sys/sysvnzb.vk").toStdString(); }

// Column lists as "name:kind" words. Kinds: t text, i integer, d double,
// b truth value, D date, a AutoNumber. A "#" in a name stands for the seven
// voucher lines 1 … 7.
const std::string kVoucherPage =
    "月编号:i 日期:D 摘要#:t 科目#:t 借方金额#:d 贷方金额#:d 数量#:d 借方合计:d 贷方合计:d 附件数:i "
    "主管:t 编制:t 审核:t 登账:t 页号:i 总页号:i 打印日期:D";
// 科目余额表 and 账务初始化 are copied into each other with "select *".
const std::string kBalanceRow =
    "科目:t 数量年初:d 年初余额:d 方向年初:t 数量借:d 借方累计:d 数量贷:d 贷方累计:d 数量:d 余额:d 方向:t";

// The key is the table name and the value its column list in declaration order, because the checks
// compare columns by position. The map is built once on first call, and iteration follows the byte
// order of the names.
const std::map<std::string, std::string>& expected_tables() {
    static const std::map<std::string, std::string> tables = {
        {"基本信息", "单位名称:t 启用日期:D 是否启用:b 会计期间:D 科目确认:i 会计制度:i 金额小数位数:i "
                     "数量小数位数:i 单价小数位数:i 存货出库计价:t"},
        {"用户", "用户名:t 密码:t 权限:i"},
        {"会计科目", "科目代码:t 科目名称:t 上级科目:t 科目分类:t 余额方向:t 是否启用:b 科目级别:i 数量:b "
                     "记忆码:t 系统预设:b"},
        {"凭证库", kVoucherPage + " 出库单号:i"},
        {"明细账", "编号:a 凭证日期:D 凭证编号:i 摘要:t 科目:t 数量借:d 借方:d 数量贷:d 贷方:d 方向:t 余额:d"},
        {"总账库", "编号:a 凭证日期:D 摘要:t 科目:t 借方:d 贷方:d 凭证编号:i"},
        {"科目余额表", kBalanceRow},
        {"账务初始化", kBalanceRow},
        {"摘要库", "摘要名称:t 所在分类:t"},
        {"辅助", "名称:t 所在分类:t"},
        {"出库单", "月编号:i 日期:D 摘要:t 存货科目:t 对应科目:t 数量:d 编制:t 序号:i 单据:i 已生成凭证:b "
                   "科目方向:t 对应方向:t 单价:d 金额:d"},
        {"固定资产卡片", "录入日期:D 编码:d 资产类别:t 资产名称:t 使用部门:t 投入使用日期:D 资产原值:d "
                         "净残值率:d 已累计折旧:d 剩余使用月数:d 计提属性1:t 计提属性2:t 折旧科目:t "
                         "预计净残值:d 年折旧率:d 月折旧额:d 期末账面净值:d"},
        {"日记账库", "编号:a"},
        {"凭证临时", kVoucherPage},
        {"结转损益", "需要结转的科目:t 对应科目:t 结转科目方向:t"},
        {"结转损益用余额表", "科目:t 数量借:d 借方累计:d 数量贷:d 贷方累计:d 方向:t 余额:d 数量:d"},
        {"总账过渡", "凭证日期:D 摘要:t 科目:t 借方:d 贷方:d"},
        {"试算平衡表", "科目:t 年初余额借方:d 年初余额贷方:d 本月期初余额借:d 本月期初余额贷:d 本月发生借方:d "
                       "本月发生贷方:d 本年累计借方:d 本年累计贷方:d 本月期末余额借:d 本月期末余额贷:d"},
        {"增值税申报", "凭证日期:D 摘要:t 主营业务收入:d 其他业务收入:d 销项税:d 进项税:d 进项转出:d "
                       "免抵退应退税额:d 应纳税额减征额:d 本期已缴:d 上期留抵:d 期初未缴:d 应纳税额:d "
                       "实际抵扣税额:d 应抵扣合计:d 应纳税额合计:d 期末留抵:d 期末未缴:d 查补增值税:d "
                       "简易办法查补增值税:d 简易办法计算的应纳税额:d"},
        {"账龄分析表", "编号:a 凭证日期:D 凭证编号:i 摘要:t 科目:t 借方:d 贷方:d 方向:t 余额:d 钱数:d 天数:i"},
        {"账龄分析表2", "编号二:d 凭证日期:D 凭证编号:i 摘要:t 科目:t 借方:d 贷方:d 方向:t 余额:d"},
        {"账龄分析表3", "科目:t 钱数:d 1月内:d 23月:d 46月:d 79月:d 1012月:d 一年以上:d"},
        {"收发存月报表", "科目:t 年初余额借方数量:d 年初余额借方:d 年初余额贷方数量:d 年初余额贷方:d "
                         "本月合计借方数量:d 本月合计借方:d 本月合计贷方数量:d 本月合计贷方:d "
                         "本年累计借方数量:d 本年累计借方:d 本年累计贷方数量:d 本年累计贷方:d "
                         "期初结存借方数量:d 期初结存借方:d 期末结存借方数量:d 期末结存借方:d"},
        {"清理临时表", "科目:t 借方:d 贷方:d"},
        {"报表临时1", "科目:t 借方:d 贷方:d 数量:d 毛利:d 毛利率:d 均价:d 成本价:d 高价:d 低价:d"},
    };
    return tables;
}

struct Column {
    std::string name;
    char kind;
};

// Cuts each word at its last colon. A name with '#' becomes seven columns with the digit where the
// '#' was, so 摘要#:t gives 摘要1 … 摘要7, all text. kVoucherPage thus expands to 12 plain plus 5 × 7
// numbered columns, 47 in all. Searching UTF-8 names for the ASCII '#' is sound, as no byte of a
// multibyte character is below 0x80.
std::vector<Column> parse_columns(const std::string& spec) {
    std::vector<Column> out;
    std::istringstream words(spec);
    for (std::string word; words >> word;) {
        const auto colon = word.rfind(':');
        const std::string name = word.substr(0, colon);
        const char kind = word[colon + 1];
        const auto hash = name.find('#');
        if (hash == std::string::npos) {
            out.push_back({name, kind});
            continue;
        }
        for (char line = '1'; line <= '7'; ++line)
            out.push_back({name.substr(0, hash) + line + name.substr(hash + 1), kind});
    }
    return out;
}

// What PRAGMA table_info and the column metadata report for a kind.
struct Declared {
    const char* type;
    bool not_null;
    // The default as its SQL source text, so the text default is the two characters '' with their
    // quotes. An empty optional means the column has no DEFAULT clause.
    Cell default_value;
    const char* collation;
};

// Only 'b' is NOT NULL, 'D' and 'a' have no default, and any letter not listed is treated like
// 'a'.
Declared declared(char kind) {
    switch (kind) {
    case 't': return {"TEXT", false, "''", "GBK"};
    case 'i': return {"INTEGER", false, "0", "BINARY"};
    case 'd': return {"DOUBLE", false, "0", "BINARY"};
    case 'b': return {"BOOLEAN", true, "0", "BINARY"};
    case 'D': return {"DATE", false, std::nullopt, "BINARY"};
    default: return {"INTEGER", false, std::nullopt, "BINARY"};  // 'a'
    }
}

// rfind from position 0 can match only at the front, so these are starts-with tests. This drops
// sqlite_sequence, which SQLite creates for AUTOINCREMENT columns.
bool is_internal(const std::string& table) {
    return table.rfind("sqlite_", 0) == 0 || table.rfind("__", 0) == 0;
}

TEST(Template, EveryTableHasItsColumnsKindsAndDefaults) {
    Db db(template_path(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db.ok()) << template_path();
    for (const auto& [table, spec] : expected_tables()) {
        SCOPED_TRACE(table);
        // A table that does not exist gives no rows, so the size check fails for it.
        const auto info = db.rows("PRAGMA table_info(\"" + table + "\")");  // cid name type notnull dflt pk
        const auto expected = parse_columns(spec);
        // An ASSERT in these loops ends the whole test, so a wrong column count leaves every table
        // after it in map order unchecked.
        ASSERT_EQ(info.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const Column& c = expected[i];
            const Declared d = declared(c.kind);
            SCOPED_TRACE(c.name);
            EXPECT_EQ(info[i][1], c.name);
            EXPECT_EQ(info[i][2], d.type);
            EXPECT_EQ(info[i][3], d.not_null ? "1" : "0");
            EXPECT_EQ(info[i][4], d.default_value);
            // pk is 1 exactly for the AutoNumber kind, so those columns are the primary key and no
            // other column belongs to it.
            EXPECT_EQ(info[i][5], c.kind == 'a' ? "1" : "0");
            const char* collation = nullptr;
            int autoinc = 0;
            ASSERT_EQ(sqlite3_table_column_metadata(db.handle(), "main", table.c_str(), c.name.c_str(), nullptr,
                                                    &collation, nullptr, nullptr, &autoinc),
                      SQLITE_OK);
            EXPECT_STREQ(collation, d.collation);
            // autoinc is nonzero only where the column was declared AUTOINCREMENT.
            EXPECT_EQ(autoinc != 0, c.kind == 'a');
        }
    }
}

// Every expected table must be present, and all but the chart of accounts must be empty. A table
// the list does not name is neither required nor rejected.
TEST(Template, OnlyTheChartHoldsRows) {
    Db db(template_path(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db.ok());
    std::set<std::string> tables;
    for (const auto& r : db.rows("select name from sqlite_master where type='table'"))
        if (!is_internal(*r[0])) tables.insert(*r[0]);
    for (const auto& [table, spec] : expected_tables()) {
        EXPECT_TRUE(tables.count(table)) << table;
        if (table != "会计科目") {
            EXPECT_EQ(db.value("select count(*) from \"" + table + "\""), "0") << table;
        }
    }
}

// EXPLAIN QUERY PLAN only plans a statement, so the update is never run and works on the read-only
// connection. Each plan must name the index given.
TEST(Template, LookupsUseTheIndexes) {
    Db db(template_path(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db.ok());
    struct Case { const char* query; const char* index; };
    const Case cases[] = {
        {"select * from 明细账 where 科目='库存现金' order by 凭证日期,编号", "明细账_科目_凭证日期"},
        {"select * from 明细账 where 凭证日期>='2015-01-01' and 凭证日期<='2015-01-31'", "明细账_凭证日期"},
        {"select * from 明细账 where 摘要='本年累计' and 凭证日期>='2015-01-01' and 凭证日期<'2015-02-01'",
         "明细账_摘要_凭证日期"},
        {"select * from 凭证库 where 日期='2015-01-05' and 月编号=3", "凭证库_日期_月编号"},
        {"select * from 会计科目 where 科目名称='银行存款'", "会计科目_科目名称"},
        {"select * from 会计科目 where 上级科目='应交税费' order by 科目名称", "会计科目_上级科目"},
        {"select * from 总账库 where 摘要='结转下年' and 科目='银行存款'", "总账库_科目"},
        {"select * from 科目余额表 where 科目='库存现金'", "科目余额表_科目"},
        {"select * from 账务初始化 where 科目='库存现金'", "账务初始化_科目"},
        {"update 试算平衡表 set 本月发生借方=本月发生借方+1 where 科目='库存现金'", "试算平衡表_科目"},
    };
    for (const auto& c : cases) {
        std::string plan;
        // Column 3 of a plan row is its detail text, e.g. SEARCH 明细账 USING INDEX 明细账_科目_凭证日期
        // (科目=?). All rows are joined so that a failure shows the whole plan.
        for (const auto& r : db.rows(std::string("EXPLAIN QUERY PLAN ") + c.query)) plan += r[3].value_or("") + "; ";
        // Matching "INDEX " plus the name accepts both USING INDEX and USING COVERING INDEX. The
        // leading word keeps 明细账_凭证日期 from matching inside 明细账_科目_凭证日期.
        EXPECT_NE(plan.find(std::string("INDEX ") + c.index), std::string::npos) << c.query << " -> " << plan;
    }
}

// Every column stays the text rows() returned, so the level and the truth values compare as "0" or
// "1".
struct Account {
    std::string code, name, parent, account_class, direction, level, mnemonic, predefined, enabled, quantity;
};

// Keyed by the full name, whose levels are joined by backslashes. A second row with the same name
// fails the test, and the first row is kept.
std::map<std::string, Account> chart(const Db& db) {
    std::map<std::string, Account> out;
    for (const auto& r : db.rows("select 科目代码,科目名称,上级科目,科目分类,余额方向,科目级别,记忆码,系统预设,"
                                 "是否启用,数量 from 会计科目")) {
        Account a{*r[0], *r[1], *r[2], *r[3], *r[4], *r[5], *r[6], *r[7], *r[8], *r[9]};
        EXPECT_TRUE(out.emplace(a.name, a).second) << "two rows for " << a.name;
    }
    return out;
}

TEST(Template, ChartHoldsEveryAccountLookedUpByName) {
    Db db(template_path(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db.ok());
    const auto accounts = chart(db);
    struct Case { const char* name; const char* account_class; const char* direction; };
    const Case cases[] = {
        // Cash, bank and the current accounts of customers and suppliers.
        {"库存现金", "资产类", "借"}, {"银行存款", "资产类", "借"}, {"应收账款", "资产类", "借"},
        {"预付账款", "资产类", "借"}, {"其他应收款", "资产类", "借"}, {"应付账款", "负债类", "贷"},
        {"预收账款", "负债类", "贷"}, {"其他应付款", "负债类", "贷"},
        // Stock, production, fixed assets and their depreciation.
        {"原材料", "资产类", "借"}, {"库存商品", "资产类", "借"}, {"固定资产", "资产类", "借"},
        {"累计折旧", "资产类", "贷"}, {"生产成本", "成本类", "借"}, {"制造费用", "成本类", "借"},
        // Loans, wages, taxes and equity.
        {"短期借款", "负债类", "贷"}, {"长期借款", "负债类", "贷"}, {"应付职工薪酬", "负债类", "贷"},
        {"应交税费", "负债类", "贷"}, {"实收资本", "权益类", "贷"}, {"本年利润", "权益类", "贷"},
        // The VAT detail accounts the VAT tables map to their columns.
        {"应交税费\\应交增值税", "负债类", "贷"},
        {"应交税费\\应交增值税\\进项税额", "负债类", "借"},
        {"应交税费\\应交增值税\\销项税额", "负债类", "贷"},
        {"应交税费\\应交增值税\\进项税额转出", "负债类", "贷"},
        {"应交税费\\应交增值税\\出口退税", "负债类", "贷"},
        {"应交税费\\应交增值税\\减免税款", "负债类", "借"},
        {"应交税费\\应交增值税\\已交税金", "负债类", "借"},
        {"应交税费\\未交增值税", "负债类", "贷"},
        // Revenue, cost and expense accounts of the analysis and the curves.
        {"主营业务收入", "损益类", "贷"}, {"其他业务收入", "损益类", "贷"}, {"投资收益", "损益类", "贷"},
        {"营业外收入", "损益类", "贷"}, {"主营业务成本", "损益类", "借"}, {"其他业务成本", "损益类", "借"},
        {"营业税金及附加", "损益类", "借"}, {"销售费用", "损益类", "借"}, {"管理费用", "损益类", "借"},
        {"财务费用", "损益类", "借"}, {"营业外支出", "损益类", "借"}, {"所得税费用", "损益类", "借"},
    };
    for (const auto& c : cases) {
        const auto it = accounts.find(c.name);
        ASSERT_NE(it, accounts.end()) << c.name;
        EXPECT_EQ(it->second.account_class, c.account_class) << c.name;
        EXPECT_EQ(it->second.direction, c.direction) << c.name;
    }
}

TEST(Template, ChartIsAConsistentTreeWithFourThreeThreeThreeCodes) {
    Db db(template_path(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db.ok());
    const auto accounts = chart(db);
    const std::set<std::string> classes = {"资产类", "负债类", "权益类", "成本类", "损益类"};
    std::set<std::string> codes;
    for (const auto& [name, a] : accounts) {
        SCOPED_TRACE(name);
        // The parent is the name up to the last backslash, and the level is the number of
        // backslashes. So 应交税费\应交增值税\进项税额 has level 2, parent 应交税费\应交增值税, and needs 4 + 3 × 2 = 10
        // digits.
        const auto cut = name.rfind('\\');
        const int level = static_cast<int>(std::count(name.begin(), name.end(), '\\'));
        EXPECT_EQ(a.level, std::to_string(level));
        EXPECT_EQ(a.parent, cut == std::string::npos ? "" : name.substr(0, cut));
        EXPECT_EQ(a.code.size(), 4u + 3u * level);
        EXPECT_EQ(a.code.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_TRUE(codes.insert(a.code).second) << "code used twice: " << a.code;
        EXPECT_TRUE(classes.count(a.account_class));
        EXPECT_TRUE(a.direction == "借" || a.direction == "贷");
        EXPECT_EQ(a.predefined, "1");
        EXPECT_EQ(a.enabled, "0");
        EXPECT_EQ(a.quantity, "0");
        // The parent's code is three digits shorter, so the child's code is the parent's code plus
        // three digits, and both share a class.
        if (level > 0) {
            const auto parent = accounts.find(a.parent);
            ASSERT_NE(parent, accounts.end());
            EXPECT_EQ(a.code.substr(0, parent->second.code.size()), parent->second.code);
            EXPECT_EQ(parent->second.account_class, a.account_class);
        }
        // One lower-case initial per Chinese character; the "\" separators
        // stay where the name has them.
        std::string shape;
        // next_code_point moves pos past one whole character, so 应交税费\应交增值税 gives the shape
        // xxxx\xxxxx whatever each character's byte length.
        for (size_t pos = 0; pos < name.size();)
            shape += platform::text::next_code_point(name, pos) == U'\\' ? '\\' : 'x';
        // Only lower-case ASCII letters become x, so capitals, digits or a missing or extra
        // initial in the mnemonic break the match.
        std::string mnemonic_shape = a.mnemonic;
        for (char& ch : mnemonic_shape)
            if (ch >= 'a' && ch <= 'z') ch = 'x';
        EXPECT_EQ(mnemonic_shape, shape) << a.mnemonic;
    }
    const std::pair<const char*, const char*> mnemonics[] = {
        {"库存现金", "kcxj"}, {"银行存款", "yhck"}, {"应收账款", "yszk"}, {"长期借款", "cqjk"},
        {"应交税费\\应交增值税\\进项税额", "yjsf\\yjzzs\\jxse"},
    };
    // at throws for a name not in the chart, and gtest records that as a failure of this test.
    for (const auto& [name, mnemonic] : mnemonics) EXPECT_EQ(accounts.at(name).mnemonic, mnemonic);
}

// Statements write into a copy of the template, as every account set is one.
class TemplateCopy : public testsupport::RunDirTest {
protected:
    // Base-class members are built first, so run_dir_ exists before this read-write connection
    // opens. The connection closes with the fixture.
    Db db{(run_dir_.path() + "Kvdata/sys/sysvnzb.vk").toStdString(), SQLITE_OPEN_READWRITE};
};

TEST_F(TemplateCopy, InsertsThatLeaveColumnsOutGetTheDefaults) {
    ASSERT_TRUE(db.ok());
    db.exec("insert into 明细账(科目) values('库存现金')");
    // typeof shows the stored class. The 0 default stays integer in an INTEGER column but is
    // stored as real in a DOUBLE one and reads "0.0". Text defaults give '', and the date, having
    // no default, stays NULL.
    EXPECT_EQ(db.rows("select 凭证编号, typeof(凭证编号), 借方, typeof(借方), 摘要, 凭证日期 from 明细账"),
              (std::vector<Row>{{"0", "integer", "0.0", "real", "", std::nullopt}}));
    db.exec("insert into 出库单(月编号) values(1)");
    EXPECT_EQ(db.value("select 已生成凭证 from 出库单"), "0");
    // A parent written as NULL is accepted; the login turns it into ''.
    db.exec("update 会计科目 set 上级科目=NULL where 科目级别=0");
    // 'is null' is needed here, as '= NULL' is never true.
    db.exec("update  会计科目 set 上级科目='' where 上级科目 is null");
    EXPECT_EQ(db.value("select count(*) from 会计科目 where 上级科目 is null"), "0");
}

TEST_F(TemplateCopy, NumbersFollowInsertionAndTablesCopyWhole) {
    ASSERT_TRUE(db.ok());
    // 编号 is never reused, not even after the last row is deleted.
    db.exec("insert into 明细账(科目) values('a'); insert into 明细账(科目) values('b');"
            "delete from 明细账 where 编号=2; insert into 明细账(科目) values('c')");
    // AUTOINCREMENT remembers the largest number ever handed out. So after rows 1 and 2, with 2
    // deleted, the next row gets 3. A plain INTEGER PRIMARY KEY would reuse max + 1 = 2.
    EXPECT_EQ(db.value("select group_concat(编号) from 明细账"), "1,3");
    db.exec("insert into 账务初始化(科目,数量年初,年初余额,方向年初,借方累计) values('库存现金',2,12.5,'借',3)");
    // select * copies by position, so both tables must keep the same columns in the same order, as
    // kBalanceRow gives them.
    db.exec("insert into 科目余额表 select * from 账务初始化");
    // The integer 3 written into the DOUBLE 借方累计 is stored as real and reads "3.0", while 12.5
    // reads "12.5".
    EXPECT_EQ(db.value("select 年初余额 || 方向年初 || 借方累计 from 科目余额表"), "12.5借3.0");
}

}  // namespace
