// The books generator that tests and benchmarks share: generated books keep
// the rules of stored vouchers and of an enabled set, the same seed gives the
// same books, and their journal reads in hledger and ledger with the
// balances the books hold.
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "support/books_generator.h"
#include "support/test_env.h"

namespace {

using testsupport::BooksSpec;
using testsupport::GeneratedBooks;

// Fixture over a run folder that generates books from a spec and opens their data set on c_. The
// number and rows helpers read through c_, so connect has to come first.
class GeneratedBooksTest : public testsupport::RunDirTest {
protected:
    // A failed generation is only an EXPECT here, so the books still come back. Each caller then
    // asserts books.ok itself before it connects.
    GeneratedBooks generate(const BooksSpec& spec) {
        GeneratedBooks books = testsupport::generate_books(spec);
        EXPECT_TRUE(books.ok) << books.error.toStdString();
        return books;
    }
    // A failing ASSERT inside this void helper returns only from the helper. The calling test goes
    // on, and its later queries then fail.
    void connect(const GeneratedBooks& books) {
        ASSERT_TRUE(shell::connect_data_set(c_, books.folder)) << c_.error_list().toStdString();
    }
    // Returns the first field of the first row as a double. It starts as NaN, so if read_double
    // leaves it unset, any EXPECT_EQ or EXPECT_NEAR against it fails.
    double number(const QString& sql) {
        shell::Recordset rs(c_);
        EXPECT_TRUE(rs.open(sql)) << sql.toStdString();
        double v = NAN;
        rs.read_double(rs.field_name(0), v);
        return v;
    }
    // Every row of a query, its fields as texts joined by "|".
    QStringList rows(const QString& sql) {
        // Each field is read as text by its own name, so callers split a row on '|' to get the
        // fields back in select order.
        shell::Recordset rs(c_);
        EXPECT_TRUE(rs.open(sql)) << sql.toStdString();
        QStringList out;
        for (; !rs.eof(); rs.move_next()) {
            QStringList fields;
            for (int i = 0; i < rs.field_count(); ++i) {
                QString text;
                rs.read_text(rs.field_name(i), text);
                fields << text;
            }
            out << fields.join(u'|');
        }
        return out;
    }
    // The one connection that every helper uses. The dump lambda closes it and reconnects it to
    // move between generated data sets.
    shell::Connection c_;
};

// Tests for at most two decimals by scaling to cents. 12.34*100 is 1234, within 1e-6 of its
// rounding, while 12.345*100 is 1234.5, which is 0.5 away.
bool two_decimals(double v) { return std::fabs(v * 100 - std::round(v * 100)) < 1e-6; }

// Generates 200 voucher pages over 120 added accounts with seed 7. It checks each stored page of
// 凭证库 and then each voucher put together from its pages.
TEST_F(GeneratedBooksTest, VoucherPagesAreStoredAsTheVoucherWindowStoresThem) {
    BooksSpec spec;
    spec.accounts = 120;
    spec.voucher_pages = 200;
    spec.seed = 7;
    const GeneratedBooks books = generate(spec);
    ASSERT_TRUE(books.ok);
    connect(books);
    EXPECT_EQ(books.pages, 200);

    // Leaf accounts and whether they keep quantities.
    std::map<QString, bool> leaf_quantities;
    {
        shell::Recordset rs(c_);
        // A leaf is an account that no other account names as its 上级科目. The map keeps its 数量 flag,
        // and each voucher line's quantity is checked against it.
        ASSERT_TRUE(rs.open("select 科目名称,数量 from 会计科目 a where not exists "
                            "(select * from 会计科目 b where b.上级科目=a.科目名称)"));
        for (; !rs.eof(); rs.move_next()) {
            QString name;
            bool quantity = false;
            rs.read_text("科目名称", name);
            rs.read_bool("数量", quantity);
            leaf_quantities[name] = quantity;
        }
    }

    // Gathers one voucher across its pages. The first page fixes date and page_count, debit and
    // credit sum the lines, and the two totals sum each page's stored totals.
    struct Seen {
        platform::text::OleDate date = 0;
        int page_count = 0;
        std::vector<int> pages;
        double debit = 0, credit = 0, debit_total = 0, credit_total = 0;
    };
    // Keyed by month and 月编号 because numbers restart each month. The map's key order lets the
    // later walk see each month's numbers in ascending order.
    std::map<std::pair<int, int>, Seen> vouchers;  // (month, 月编号)
    std::map<int, int> pages_per_voucher;           // 总页号 → vouchers
    shell::Recordset rs(c_);
    // Ordering by 页号 last makes a voucher's pages arrive in page order, so its pages vector can be
    // compared with 1..n.
    ASSERT_TRUE(rs.open("select * from 凭证库 order by 日期,月编号,页号"));
    EXPECT_EQ(rs.record_count(), 200);
    for (; !rs.eof(); rs.move_next()) {
        platform::text::OleDate date = 0, print_date = 0;
        // The starting values -1 and "?" are ones the checks below reject, so a field left unread
        // cannot pass by accident.
        int number = 0, page = 0, page_count = 0, stock_note = -1, attachments = -1, y = 0, m = 0, d = 0;
        double debit_total = -1, credit_total = -1;
        QString preparer, auditor, poster, supervisor = "?";
        ASSERT_TRUE(rs.read_date("日期", date));
        rs.read_int("月编号", number);
        rs.read_int("页号", page);
        rs.read_int("总页号", page_count);
        rs.read_int("出库单号", stock_note);
        rs.read_int("附件数", attachments);
        rs.read_double("借方合计", debit_total);
        rs.read_double("贷方合计", credit_total);
        rs.read_text("编制", preparer);
        rs.read_text("审核", auditor);
        rs.read_text("登账", poster);
        rs.read_text("主管", supervisor);
        // 打印日期 must not read as a date, so generated pages carry no print date.
        EXPECT_FALSE(rs.read_date("打印日期", print_date));
        EXPECT_EQ(stock_note, 0);
        EXPECT_GE(attachments, 0);
        EXPECT_EQ(supervisor, "");
        EXPECT_EQ(preparer, testsupport::kBooksPreparer);
        EXPECT_EQ(auditor, "-");
        EXPECT_EQ(poster, "-");
        platform::text::ymd_from_ole(date, y, m, d);
        EXPECT_EQ(y, 2015);

        Seen& v = vouchers[{m, number}];
        // The first page seen sets the voucher's date and page count, and every later page must
        // match both.
        if (v.pages.empty()) v.date = date, v.page_count = page_count;
        EXPECT_EQ(v.date, date) << "pages of one voucher share its day";
        EXPECT_EQ(v.page_count, page_count);
        v.pages.push_back(page);
        v.debit_total += debit_total;
        v.credit_total += credit_total;
        // Only the page whose 页号 equals 总页号 may carry totals. That is why summing totals over all
        // pages gives the voucher's own totals.
        if (page != page_count) {
            EXPECT_TRUE(debit_total == 0 && credit_total == 0) << "totals only on the last page";
        }

        int in_use = 0;
        // Each page has seven line slots, with columns suffixed 1 to 7.
        for (int i = 1; i <= 7; ++i) {
            const QString n = QString::number(i);
            QString account, summary;
            double debit = -1, credit = -1, quantity = -1;
            rs.read_text("科目" + n, account);
            rs.read_text("摘要" + n, summary);
            rs.read_double("借方金额" + n, debit);
            rs.read_double("贷方金额" + n, credit);
            rs.read_double("数量" + n, quantity);
            // An empty slot must have every other column zero or empty as well.
            if (account.isEmpty()) {
                EXPECT_TRUE(summary.isEmpty() && debit == 0 && credit == 0 && quantity == 0);
                continue;
            }
            // in_use must equal i−1 at each filled slot, so the filled lines form a prefix. Slots
            // 1, 2 and 4 filled would fail at slot 4, where in_use is 2.
            EXPECT_EQ(in_use++, i - 1) << "lines in use come first";
            EXPECT_FALSE(summary.isEmpty());
            ASSERT_TRUE(leaf_quantities.count(account)) << account.toStdString() << " is no leaf account";
            // Exactly one side of a line is positive, and the other side is zero.
            EXPECT_TRUE((debit > 0 && credit == 0) || (debit == 0 && credit > 0));
            EXPECT_TRUE(two_decimals(debit) && two_decimals(credit));
            // A line has a positive quantity exactly when its leaf account keeps quantities.
            EXPECT_EQ(quantity > 0, leaf_quantities[account]) << account.toStdString();
            v.debit += debit;
            v.credit += credit;
        }
        // Every page uses at least two lines. A page that is not the last must use all seven.
        EXPECT_GE(in_use, 2);
        if (page != page_count) {
            EXPECT_EQ(in_use, 7) << "a voucher goes on to a page only when one is full";
        }
    }

    // Counts vouchers per month while walking keys in (month, number) order. Each number must be
    // the next count, so numbers 1,2,3 pass and 1,3 fails at 3.
    std::map<int, int> highest_number;
    for (const auto& [key, v] : vouchers) {
        const auto& [month, number] = key;
        EXPECT_EQ(number, ++highest_number[month]) << "numbers run from 1 in each month";
        // The pages must run 1..n with no gap or repeat, and n must equal the stored 总页号.
        std::vector<int> expected(v.pages.size());
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
        EXPECT_EQ(v.pages, expected);
        EXPECT_EQ(v.page_count, static_cast<int>(v.pages.size()));
        // Each voucher balances within 1e-7, and the summed page totals agree with the summed
        // lines on both sides.
        EXPECT_NEAR(v.debit, v.credit, 1e-7);
        EXPECT_NEAR(v.debit_total, v.debit, 1e-7);
        EXPECT_NEAR(v.credit_total, v.credit, 1e-7);
        ++pages_per_voucher[v.page_count];
    }
    // With 200 pages, all twelve months must have vouchers, and the generator's voucher count must
    // match the one found here.
    EXPECT_EQ(highest_number.size(), 12u) << "vouchers in every month";
    EXPECT_EQ(static_cast<int>(vouchers.size()), books.vouchers);
    // One-page vouchers must outnumber two-page ones, and both two-page and three-page vouchers
    // must occur.
    EXPECT_GT(pages_per_voucher[1], pages_per_voucher[2]);
    EXPECT_GT(pages_per_voucher[2], 0);
    EXPECT_GT(pages_per_voucher[3], 0);
}

// Generates an enabled set that starts in March with 10 pages and checks the chart, the users and
// the opening figures it leaves behind.
TEST_F(GeneratedBooksTest, TheSetIsEnabledWithAChartAndOpeningFiguresThatBalance) {
    BooksSpec spec;
    spec.accounts = 120;
    spec.voucher_pages = 10;
    spec.start_month = 3;
    const GeneratedBooks books = generate(spec);
    ASSERT_TRUE(books.ok);
    connect(books);

    EXPECT_EQ(rows("select 单位名称,是否启用,科目确认 from 基本信息"), QStringList{"生成测试有限公司|True|1"});
    // The 120 requested accounts are the ones not 系统预设. books.accounts counts the whole chart,
    // predefined accounts included.
    EXPECT_EQ(number("select count(*) from 会计科目 where 系统预设=false"), 120);
    EXPECT_EQ(books.accounts, static_cast<int>(number("select count(*) from 会计科目")));
    EXPECT_EQ(rows("select 用户名,权限 from 用户 order by 权限 desc"),
              (QStringList{testsupport::kBooksPreparer + "|1", testsupport::kBooksAuditor + "|0"}));
    // Sub-accounts as the settings window adds them: a code below the
    // parent's, one level down, the mnemonic code, and the mirrors of a
    // product, the stock one keeping quantities.
    const QStringList added = rows("select a.科目代码,p.科目代码 as 上级代码,a.科目级别,p.科目级别 as 上级级别,a.科目分类,p.科目分类 as 上级分类,a.记忆码 "
                                   "from 会计科目 a inner join 会计科目 p on a.上级科目=p.科目名称 where a.系统预设=false");
    EXPECT_EQ(added.size(), 120);
    for (const QString& row : added) {
        const QStringList f = row.split(u'|');
        // An added code is its parent's code plus three characters. For example, a parent coded
        // 1122 gives a seven-character code starting with 1122. The level is one deeper, the class
        // is the same and the mnemonic is not empty.
        EXPECT_TRUE(f[0].startsWith(f[1]) && f[0].size() == f[1].size() + 3) << row.toStdString();
        EXPECT_EQ(f[2].toInt(), f[3].toInt() + 1) << row.toStdString();
        EXPECT_EQ(f[4], f[5]) << row.toStdString();
        EXPECT_FALSE(f[6].isEmpty()) << row.toStdString();
    }
    // Each 主营业务收入 sub-account is matched in count by a quantity-keeping 库存商品 sub-account and by a
    // 主营业务成本 sub-account without quantities.
    EXPECT_EQ(number("select count(*) from 会计科目 where 上级科目='主营业务收入'"),
              number("select count(*) from 会计科目 where 上级科目='库存商品' and 数量=true"));
    EXPECT_EQ(number("select count(*) from 会计科目 where 上级科目='主营业务收入'"),
              number("select count(*) from 会计科目 where 上级科目='主营业务成本' and 数量=false"));
    EXPECT_GT(number("select count(*) from 会计科目 where 上级科目='原材料' and 数量=true"), 0);
    // Each named parent must get at least one generated sub-account.
    for (const char* parent : {"银行存款", "应收账款", "应付账款", "管理费用"})
        EXPECT_GT(number(QStringLiteral("select count(*) from 会计科目 where 上级科目='%1'").arg(parent)), 0) << parent;

    // Opening figures on leaf accounts only, both sides equal; the opening
    // rows of an enabled set started in March.
    EXPECT_EQ(number("select count(*) from 账务初始化 a where exists (select * from 会计科目 b where b.上级科目=a.科目)"), 0);
    // Debit openings add and credit openings subtract, so a sum of zero means both sides are
    // equal.
    EXPECT_NEAR(number("select sum(iif(方向年初='借',年初余额,-年初余额)) from 账务初始化"), 0, 1e-6);
    EXPECT_GT(number("select count(*) from 账务初始化 where 数量年初>0 and 科目 like '库存商品\\%'"), 0);
    // Every 账务初始化 row gives one 年初余额 ledger row with 凭证编号 9999 and one 本年累计 row dated 2015-2-28,
    // the end of the month before the start month.
    EXPECT_EQ(number("select count(*) from 明细账 where 摘要='年初余额' and 凭证编号=9999"),
              number("select count(*) from 账务初始化"));
    EXPECT_EQ(number("select count(*) from 明细账 where 摘要='本年累计' and 凭证日期=#2015-2-28#"),
              number("select count(*) from 账务初始化"));
    EXPECT_NEAR(number("select sum(借方)-sum(贷方) from 总账库 where 摘要='年初余额'"), 0, 1e-6);
    // 科目余额表 holds one row for each enabled account.
    EXPECT_EQ(number("select count(*) from 会计科目 where 是否启用=true"), number("select count(*) from 科目余额表"));
    // Nothing posted: the period stays at the start month.
    EXPECT_EQ(rows("select 会计期间 from 基本信息"), QStringList{"2015-03-01"});
    EXPECT_EQ(number("select count(*) from 凭证库 where month(日期)<3"), 0);
}

// Generates twice with seed 11 and compares the dumps, then once with seed 12, then once audited.
// Each generation gets its own set_name.
TEST_F(GeneratedBooksTest, TheSameSeedGivesTheSameBooksAndAuditingMarksEveryPage) {
    BooksSpec spec;
    spec.accounts = 60;
    spec.voucher_pages = 60;
    spec.seed = 11;
    // Closes c_ and connects to the given books. It returns chart, opening and voucher rows, with
    // chart and vouchers in a fixed order, so two dumps compare row by row.
    const auto dump = [this](const GeneratedBooks& books) {
        c_.close();
        connect(books);
        return rows("select * from 会计科目 order by 科目代码,科目名称") + rows("select * from 账务初始化") +
               rows("select * from 凭证库 order by 日期,月编号,页号");
    };
    spec.set_name = "甲";
    const QStringList first = dump(generate(spec));
    spec.set_name = "乙";
    const QStringList again = dump(generate(spec));
    EXPECT_EQ(first, again);
    spec.set_name = "丙";
    spec.seed = 12;
    // A different seed must change at least one dumped row.
    EXPECT_NE(first, dump(generate(spec)));

    spec.set_name = "丁";
    spec.audited = true;
    // The dump here serves only to connect to the audited books. Every page must then show
    // kBooksAuditor as 审核 and "-" as 登账.
    dump(generate(spec));
    EXPECT_EQ(rows("select distinct 审核,登账 from 凭证库"), QStringList{testsupport::kBooksAuditor + "|-"});
}

TEST(JournalNames, LevelsBecomeColonSeparatedNamesTheToolsReadAsOneAccount) {
    // The cases show how names map. Backslash levels become ':'. A ':' inside a level, and a
    // leading '(', '*', '!' or ';', become full-width. Only the '[' of "[备用]" changes. Whitespace
    // runs collapse to one space with the ends trimmed, and an empty level between two backslashes
    // becomes '-'.
    const std::pair<const char*, const char*> cases[] = {
        {"银行存款\\工商银行城东支行", "银行存款:工商银行城东支行"},
        {"应收账款\\A:B公司", "应收账款:A：B公司"},
        {"其他\\  两  个\t空格 ", "其他:两 个 空格"},
        {"(临时)", "（临时）"},
        {"[备用]\\x", "［备用]:x"},
        {"*星号", "＊星号"},
        {"!叹号", "！叹号"},
        {";分号", "；分号"},
        {"前\\\\后", "前:-:后"},
        {"库存商品\\复印纸A型", "库存商品:复印纸A型"},
    };
    for (const auto& [name, journal] : cases)
        EXPECT_EQ(testsupport::journal_account_name(QString::fromUtf8(name)), QString::fromUtf8(journal)) << name;
    // Summary text gets ';' made full-width, the newline turned into a space and the ends trimmed.
    EXPECT_EQ(testsupport::journal_text(" 收款;退款\n两行 "), "收款；退款 两行");
}

// Runs a program to its end; its standard output, or a failure.
std::pair<bool, QString> run(const QString& program, const QStringList& args) {
    // Standard output is read only after the process finishes.
    QProcess p;
    p.start(program, args);
    // Allows ten seconds to start. A program that does not start is reported as not installed.
    if (!p.waitForStarted(10000)) return {false, program + " is not installed (scripts/deps.sh installs it)"};
    // Allows two minutes to finish. A timeout, a crash or a nonzero exit code returns the
    // program's standard error as the failure text.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {false, program + " failed: " + QString::fromUtf8(p.readAllStandardError())};
    return {true, QString::fromUtf8(p.readAllStandardOutput())};
}

// Writes the generated books, plus one voucher on hard names, as a journal. hledger's top-level
// balances must match sums taken from 总账库 and 凭证库, and ledger must total zero.
TEST_F(GeneratedBooksTest, HledgerAndLedgerReadTheJournalWithTheBooksBalances) {
    BooksSpec spec;
    spec.accounts = 150;
    spec.voucher_pages = 200;
    spec.seed = 3;
    const GeneratedBooks books = generate(spec);
    ASSERT_TRUE(books.ok);
    connect(books);
    // A voucher on names that need escaping, with a summary holding ";".
    ASSERT_TRUE(c_.execute("insert into 凭证库(月编号,日期,摘要1,科目1,借方金额1,摘要2,科目2,贷方金额2,借方合计,贷方合计,"
                           "编制,审核,登账,页号,总页号) values(99,#2015-6-30#,'调整;冲销','应收账款\\(临时) A:B  公司',"
                           "12.34,'调整;冲销',';其他',12.34,12.34,12.34,'张会计','-','-',1,1)"));

    const QString journal = run_dir_.path() + "books.journal";
    QString error;
    ASSERT_TRUE(testsupport::write_journal(c_, journal, &error)) << error.toStdString();

    // hledger check must accept the journal before any balance is compared.
    const auto check = run("hledger", {"-f", journal, "check"});
    ASSERT_TRUE(check.first) << check.second.toStdString();
    const auto flat = run("hledger", {"-f", journal, "balance", "--flat", "-N"});
    ASSERT_TRUE(flat.first) << flat.second.toStdString();
    // The flat balance shows the parenthesis inside a lower level kept as typed, the colon made
    // full-width and the two spaces collapsed.
    EXPECT_TRUE(flat.second.contains("应收账款:(临时) A：B 公司")) << flat.second.toStdString();

    // The balance of each top-level account: the net opening balance of
    // 总账库 and debit − credit of the voucher lines.
    std::map<QString, double> expected;
    for (const QString& row : rows("select 科目,借方-贷方 from 总账库 where 摘要='年初余额'")) {
        const QStringList f = row.split(u'|');
        // Names go through journal_account_name so the keys match the names hledger prints.
        expected[testsupport::journal_account_name(f[0])] += f[1].toDouble();
    }
    QStringList lines;
    // One select per slot cuts 科目n at its first backslash to get the top-level name, or keeps the
    // whole name when it has none. For example, 银行存款\农行 groups under 银行存款. The selects are then
    // unioned so that one group by sums debit minus credit per top-level account.
    for (int i = 1; i <= 7; ++i)
        lines << QStringLiteral("select iif(instr(科目%1,'\\')=0,科目%1,left(科目%1,instr(科目%1,'\\')-1)) as 上级,"
                                "借方金额%1 as 借方,贷方金额%1 as 贷方 from 凭证库 where 科目%1<>''")
                     .arg(i);
    for (const QString& row : rows("select 上级,sum(借方)-sum(贷方) from (" + lines.join(" union all ") + ") group by 上级")) {
        const QStringList f = row.split(u'|');
        expected[testsupport::journal_account_name(f[0])] += f[1].toDouble();
    }
    const auto top = run("hledger", {"-f", journal, "balance", "--flat", "-N", "--depth", "1", "-O", "csv"});
    ASSERT_TRUE(top.first) << top.second.toStdString();
    std::map<QString, double> read;
    // The CSV output starts with a header line, which mid(1) skips. Each remaining line is an
    // account and a balance, with quotes removed before splitting on the comma.
    for (QString line : top.second.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        line.remove(u'"');
        const QStringList f = line.split(u',');
        ASSERT_EQ(f.size(), 2) << line.toStdString();
        read[f[0]] = f[1].toDouble();
    }
    int compared = 0;
    for (const auto& [account, balance] : expected) {
        // Accounts that net to under half a cent are skipped. compared must then equal
        // read.size(), so hledger lists no account beyond the nonzero expected ones.
        if (std::fabs(balance) < 0.005) continue;
        ASSERT_TRUE(read.count(account)) << account.toStdString();
        EXPECT_NEAR(read[account], balance, 0.005) << account.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(read.size()));
    EXPECT_GT(compared, 10);
    // The inserted voucher's credit account must appear as "；其他", with its leading ';' made
    // full-width.
    for (const char* account : {"应收账款", "库存商品", "主营业务收入", "银行存款", "；其他"})
        EXPECT_TRUE(read.count(account)) << account;

    const auto ledger = run("ledger", {"-f", journal, "balance"});
    ASSERT_TRUE(ledger.first) << ledger.second.toStdString();
    // The last line of ledger's balance report is the total, which ends in 0 when all balances
    // cancel.
    EXPECT_TRUE(ledger.second.trimmed().endsWith(u'0')) << "the balances sum to nothing";
}

}  // namespace
