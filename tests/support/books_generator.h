#pragma once
// Books for tests and benchmarks, made the way the program makes them:
//   - a new account set from the template (the new-set routine: 基本信息 and
//     the supervisor), plus an auditor;
//   - a chart of a few hundred sub-accounts added through the add-account
//     routine with the codes the settings window proposes: banks under
//     银行存款, customers under 应收账款, suppliers under 应付账款, products
//     under 主营业务收入 with their mirrors under 主营业务成本 and 库存商品
//     (the stock mirror keeps quantities), materials with quantities under
//     原材料, expense items under 管理费用, 销售费用 and 财务费用;
//   - opening figures on leaf accounts that pass the balance test, saved as
//     the opening balances window saves them, the chart confirmed and the set
//     enabled by the enabling routine;
//   - voucher pages stored in 凭证库 as the voucher window stores them: seven
//     lines a page, 2 to 7 of them in use, debit lines first; most vouchers
//     one page, some two or three; the totals of the whole voucher only on
//     its last page; 月编号 from 1 in each month in date order; amounts of
//     two decimals; 编制 the supervisor, 审核 the auditor or "-", 登账 "-".
// Unless BooksSpec::closed_months asks for closed months, nothing is posted: 明细账 holds
// the opening rows only and 会计期间 stays at the start month, whatever
// months the vouchers fall in. Closed months (audited books only) run the
// whole month end through the closing routines, month by month from the
// start month: post, carry profit and loss forward (grouped, audited at
// once), post that, close; December's closing ends with its carry-over rows.
// A chain of years (BooksSpec::years above 1) runs every year but the last
// through its month ends to December, whose closing is the year end: it
// makes the next year's set <set_name>(<year+1>) with the closed year's
// chart, users and carry-over rows as its opening balances. Each next year
// gets vouchers of its own (the same number of pages, from January on),
// audited, and the last year closes its months as closed_months says,
// counted from January.
// The same BooksSpec and seed give the same books, row for row.
//
// The journal writer turns any set's opening figures and vouchers into a
// plain-text journal that hledger and ledger read, so balances computed by
// the program can be compared with theirs on the same books.
#include <QString>
#include <QStringList>

#include <map>

namespace platform::db {
class Connection;
}

namespace testsupport {

struct BooksSpec {
    int year = 2015;
    int start_month = 1;       // 启用日期: the first day of this month; vouchers fall from it to December
    int accounts = 300;        // sub-accounts added to the predefined chart (at most kMaxGeneratedAccounts)
    int voucher_pages = 200;   // rows of 凭证库
    bool audited = false;      // 审核: the auditor on every page, else "-"
    unsigned seed = 1;
    int closed_months = 0;     // months from the start month run through their month end (at most to December)
    bool post_open_month = false;  // then also post the open month's vouchers
    int years = 1;             // years of the chain from `year` (audited books only above 1)
    QString set_name = QStringLiteral("生成账套");  // the folder is <set_name>(<year>)
    QString company = QStringLiteral("生成测试有限公司");
};

inline constexpr int kMaxGeneratedAccounts = 2000;

// The users of generated books: the supervisor prepares every voucher, the
// auditor audits them. Both have the same password.
inline const QString kBooksPreparer = QStringLiteral("张会计");
inline const QString kBooksAuditor = QStringLiteral("李审核");
inline const QString kBooksPassword = QStringLiteral("books");

struct GeneratedBooks {
    bool ok = false;
    QString error;     // what failed, when not ok
    QString folder;    // the year folder under Kvdata/data (of the chain's last year)
    QStringList folders;  // every year's folder of the chain, the first year first
    int accounts = 0;  // rows of 会计科目 (of the last year)
    int vouchers = 0;  // made in every year of the chain together
    int pages = 0;
    int lines = 0;     // voucher lines in use
};

// Makes the set in the current run folder (Kvdata/sys/sysvnzb.vk must be
// there, Kvdata/data/<folder> must not exist yet, nor any later year's
// folder of a chain). Sets the start dates of the login context, as enabling
// does (of the last year's set); with closed months or a chain also the open
// period (g_current_period) and the operator (g_operator_name, the preparer).
GeneratedBooks generate_books(const BooksSpec& spec);

// Writes the journal of the set on `c`: one transaction "年初余额" on
// 1 January of the start year with the opening balances of 账务初始化 (debit
// positive, credit negative; a "平" balance counts 0), one "本年累计" on the
// day before the start month when the set started later in the year, then
// one transaction per voucher (the month and 月编号 identify it; its date is
// that of its first page; code "<month>-<月编号>"; description 摘要1 of the
// first page), one posting per line in use with debit − credit to two
// decimals. Accounts are the full names with "\" turned into ":"
// (journal_account_name). False with `error` set when the file cannot be
// written or the books cannot be read.
bool write_journal(platform::db::Connection& c, const QString& path, QString* error = nullptr);

// An account's full name as a journal account: levels joined by ":". Within
// a level ":" becomes "：", tabs and line breaks become spaces, runs of
// spaces become one space and spaces at the ends go (two spaces would end
// the name); an empty level becomes "-"; and a first character that would be
// read as a posting status, a comment or a virtual posting ("(", "[", "*",
// "!", ";", "#", "%", "|"), or a last ")" or "]", becomes its full-width form.
QString journal_account_name(const QString& full_name);
// A summary as a journal description or comment: one line, ";" (which would
// begin a comment) as "；", spaces at the ends removed.
QString journal_text(const QString& text);

// Every account's balance as "hledger balance" gives it for the journal at
// `path` (journal account name → amount). False with `error` set when
// hledger cannot be run, fails, or prints a line it should not.
bool hledger_balances(const QString& path, std::map<QString, double>& out, QString* error = nullptr);

}  // namespace testsupport
