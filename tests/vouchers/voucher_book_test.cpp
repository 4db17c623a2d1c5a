// The voucher window's work on the books: its own page buffer, writing pages
// back, numbering and lookups, and the save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/recordset.h"
#include "platform/db/sql_error_box.h"
#include "vouchers/voucher_texts.h"
#include "voucher_fixture.h"
#include "support/planted_triggers.h"

using namespace vouchers;
using testsupport::StoredLine;

namespace {

OleDate day(int y, int m, int d) {
    OleDate o = 0;
    platform::text::ole_from_ymd(y, m, d, o);
    return o;
}

LineTexts line(const QString& account, const QString& debit, const QString& credit,
               const QString& summary = QStringLiteral("摘要")) {
    return {summary, account, debit, credit, {}};
}

class VoucherBookTest : public testsupport::VoucherBooksTest {
protected:
    // Loads a stored voucher into the window's buffer as the window does.
    QByteArray open_voucher(OleDate date, int number) {
        EXPECT_TRUE(copy_voucher_to_buffer(window, date, number));
        return stored_voucher_signature(window, date, number);
    }
    SaveResult save(const PageTexts& shown, bool new_voucher, const QByteArray& loaded = {}) {
        EXPECT_TRUE(write_page_to_temp(window, shown));
        SaveRequest r;
        r.shown = shown;
        r.new_voucher = new_voucher;
        r.loaded = loaded;
        return save_voucher(window, r);
    }
    QStringList buffer_rows() {
        QStringList out;
        platform::db::Recordset rs(window);
        EXPECT_TRUE(rs.open("select 月编号, 页号, 总页号, 科目1 from 凭证临时 order by 页号"));
        for (; !rs.eof(); rs.move_next()) {
            int n = 0, p = 0, c = 0;
            QString a;
            rs.read_int("月编号", n), rs.read_int("页号", p), rs.read_int("总页号", c), rs.read_text("科目1", a);
            out << QStringLiteral("%1|%2|%3|%4").arg(n).arg(p).arg(c).arg(a);
        }
        return out;
    }
};

}  // namespace

// The buffer is declared as the file's 凭证临时 (collation, defaults, kinds)
// plus 出库单号, lives with the window's connection and never in the file.
TEST_F(VoucherBookTest, BufferIsTheWindowsOwnTable) {
    store_page("2015-03-05", 1, 1, 1, {{"库存现金", 100, 0}, {"银行存款", 0, 100}}, "-", "-", 7);
    ASSERT_TRUE(copy_voucher_to_buffer(window, day(2015, 3, 5), 1));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(window.handle(), "SELECT sql FROM temp.sqlite_master WHERE name='凭证临时'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const QString decl = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    EXPECT_TRUE(decl.startsWith("CREATE TABLE 凭证临时")) << decl.toStdString();  // in the temporary schema
    EXPECT_TRUE(decl.contains("摘要1 TEXT COLLATE GBK DEFAULT ''"));
    EXPECT_TRUE(decl.contains("日期 DATE"));
    EXPECT_TRUE(decl.contains("出库单号 INTEGER DEFAULT 0"));
    // The file's table stays empty; another connection sees nothing of the buffer.
    platform::db::Recordset rs(books);
    ASSERT_TRUE(rs.open("select count(*) as n from 凭证临时"));
    int n = -1;
    rs.read_int("n", n);
    EXPECT_EQ(n, 0);
    PageTexts p;
    ASSERT_TRUE(load_page_from_temp(window, 1, p));
    EXPECT_EQ(p.date, "2015年3月5日");
    EXPECT_EQ(p.lines[0].debit, "100");
    EXPECT_EQ(p.lines[0].credit, "");
    EXPECT_EQ(p.lines[2].account, "");
    EXPECT_EQ(p.debit_total, "");
    EXPECT_EQ(p.print_date, "");  // never printed
    EXPECT_EQ(p.attachments, "0");
    // A save keeps the note number of a voucher generated from a stock-out note.
    const auto r = save(p, false, stored_voucher_signature(window, day(2015, 3, 5), 1));
    EXPECT_EQ(r.outcome, SaveOutcome::saved);
    EXPECT_EQ(stored("出库单号"), QStringList{"7"});
}

// Another window empties and refills the file's 凭证临时 between two page
// changes; the save stores exactly the window's pages and the file's table
// keeps the other's rows.
TEST_F(VoucherBookTest, OtherUsersOfTheFilesWorkTableNeverReachTheVoucher) {
    store_page("2015-03-05", 1, 1, 2, {{"库存现金", 100, 0}});
    store_page("2015-03-05", 1, 2, 2, {{"银行存款", 0, 100}});
    const QByteArray loaded = open_voucher(day(2015, 3, 5), 1);
    PageTexts p1;
    ASSERT_TRUE(load_page_from_temp(window, 1, p1));
    exec("delete from 凭证临时");
    exec("insert into 凭证临时(月编号, 页号, 总页号, 科目1, 借方金额1) values (99, 1, 1, '他人', 5)");
    p1.lines[0].summary = "改过";
    ASSERT_TRUE(write_page_to_temp(window, p1));
    exec("delete from 凭证临时");
    exec("insert into 凭证临时(月编号, 页号, 总页号, 科目1, 贷方金额1) values (98, 1, 1, '另一人', 6)");
    PageTexts p2;
    ASSERT_TRUE(load_page_from_temp(window, 2, p2));
    EXPECT_EQ(p2.lines[0].account, "银行存款");
    EXPECT_EQ(save(p2, false, loaded).outcome, SaveOutcome::saved);
    EXPECT_EQ(stored("月编号,页号,总页号,摘要1,科目1,借方合计,贷方合计"),
              (QStringList{"1|1|2|改过|库存现金|0|0", "1|2|2|摘要|银行存款|100|100"}));
    platform::db::Recordset rs(books);
    ASSERT_TRUE(rs.open("select 月编号, 科目1 from 凭证临时"));
    ASSERT_EQ(rs.record_count(), 1);
    QString a;
    rs.read_text("科目1", a);
    EXPECT_EQ(a, "另一人");
}

// Write-back binds the cells: quotes and wildcards are stored as typed, a
// number cell is its leading number, the date goes to every page.
TEST_F(VoucherBookTest, WriteBackStoresTheCellsAsTyped) {
    store_page("2015-03-05", 1, 1, 2, {{"库存现金", 100, 0}});
    store_page("2015-03-05", 1, 2, 2, {{"银行存款", 0, 100}});
    open_voucher(day(2015, 3, 5), 1);
    PageTexts p = page_texts("2015年3月20日", 1, 2, 2,
                             {line("银行存款", "", "100abc", "O'Neil 50% a_b"), line("", "x", "", "")});
    p.lines[2].quantity = "3.5件";
    p.attachments = "2张";
    ASSERT_TRUE(write_page_to_temp(window, p));
    PageTexts back;
    ASSERT_TRUE(load_page_from_temp(window, 2, back));
    EXPECT_EQ(back.lines[0].summary, "O'Neil 50% a_b");
    EXPECT_EQ(back.lines[0].credit, "100");
    EXPECT_EQ(back.lines[1].debit, "");
    EXPECT_EQ(back.lines[2].quantity, "3.5");
    EXPECT_EQ(back.attachments, "2");
    PageTexts first;
    ASSERT_TRUE(load_page_from_temp(window, 1, first));
    EXPECT_EQ(first.date, "2015年3月20日");  // a date changed on page 2 applies to page 1
    EXPECT_EQ(buffer_rows(), (QStringList{"1|1|2|库存现金", "1|2|2|银行存款"}));
}

TEST_F(VoucherBookTest, PagesAreAddedAndDeletedInTheBuffer) {
    for (int p = 1; p <= 3; ++p) store_page("2015-03-05", 1, p, 3, {{QString("科目%1").arg(p), 0, 0}});
    open_voucher(day(2015, 3, 5), 1);
    ASSERT_TRUE(insert_page_after(window, 2));
    EXPECT_EQ(buffer_rows(), (QStringList{"1|1|4|科目1", "1|2|4|科目2", "1|4|4|科目3"}));
    ASSERT_TRUE(delete_page(window, 4));
    ASSERT_TRUE(delete_page(window, 2));
    EXPECT_EQ(buffer_rows(), (QStringList{"1|1|2|科目1"}));
    open_voucher(day(2015, 3, 5), 1);
    ASSERT_TRUE(delete_page(window, 2));
    EXPECT_EQ(buffer_rows(), (QStringList{"1|1|2|科目1", "1|2|2|科目3"}));
}

TEST_F(VoucherBookTest, NumberingAndLookups) {
    EXPECT_EQ(next_voucher_number(window, 2015, 3), 1);
    for (int n : {1, 2, 5}) store_voucher("2015-03-10", n);
    store_voucher("2015-04-01", 9);
    EXPECT_EQ(next_voucher_number(window, 2015, 3), 6);
    EXPECT_EQ(next_voucher_number(window, 2015, 4), 10);
    // Carry-forward and depreciation vouchers are dated the month's last day.
    store_voucher("2015-03-31", 7);
    EXPECT_EQ(next_voucher_number(window, 2015, 3), 8);

    // Vouchers 5 and 3 of one day, earlier than the others: 3 comes first.
    store_voucher("2015-03-02", 5, 10, "李四");
    store_voucher("2015-03-02", 3);
    VoucherKey k;
    ASSERT_TRUE(find_first_voucher(window, 2015, 3, false, k));
    EXPECT_EQ(k.date, day(2015, 3, 2));
    EXPECT_EQ(k.number, 3);
    EXPECT_EQ(k.page, 1);
    exec("update 凭证库 set 审核='李四' where 日期='2015-03-02'");
    ASSERT_TRUE(find_first_voucher(window, 2015, 3, true, k));
    EXPECT_EQ(k.date, day(2015, 3, 10));
    EXPECT_EQ(k.number, 1);
    exec("update 凭证库 set 审核='李四'");
    EXPECT_FALSE(find_first_voucher(window, 2015, 3, true, k));  // all audited
    EXPECT_FALSE(find_first_voucher(window, 2015, 5, false, k));  // empty month

    EXPECT_TRUE(find_requested_voucher(window, day(2015, 3, 10), "2", k));
    EXPECT_FALSE(find_requested_voucher(window, day(2015, 3, 10), "7", k));
    EXPECT_FALSE(find_requested_voucher(window, day(2015, 3, 10), "2 or 1=1", k));
    EXPECT_FALSE(find_requested_voucher(window, day(2015, 3, 10), "2.0", k));

    // Next and previous within the month, stopping at a gap; pages in order.
    EXPECT_TRUE(find_adjacent_voucher(window, day(2015, 3, 10), 1, +1, k));
    EXPECT_EQ(k.number, 2);
    EXPECT_FALSE(find_adjacent_voucher(window, day(2015, 3, 10), 3, +1, k));  // 4 is missing
    EXPECT_FALSE(find_adjacent_voucher(window, day(2015, 3, 10), 1, -1, k));
    EXPECT_FALSE(find_adjacent_voucher(window, day(2015, 3, 10), 8, +1, k));  // 9 is April's
    store_page("2015-03-12", 6, 2, 2, {{"银行存款", 0, 1}});
    store_page("2015-03-12", 6, 1, 2, {{"库存现金", 1, 0}});
    ASSERT_TRUE(find_adjacent_voucher(window, day(2015, 3, 10), 5, +1, k));
    EXPECT_EQ(k.page, 1);
    EXPECT_EQ(k.date, day(2015, 3, 12));
}

TEST_F(VoucherBookTest, RunningTotals) {
    PageTexts p = page_texts("2015年3月5日", 1, 1, 1, {line("a", "100", ""), line("b", "50.5", ""), line("c", "", "0.1"),
                                                         line("d", "", "0.2"), line("e", "=", "x1")});
    ASSERT_TRUE(clear_page_buffer(window));
    auto t = running_totals(window, p);
    EXPECT_EQ(t.debit, "150.50");
    EXPECT_EQ(t.credit, "0.30");
    // Page 2 of 2: page 1 from the buffer.
    PageTexts p1 = page_texts("2015年3月5日", 1, 1, 2, {line("a", "1000", "")});
    ASSERT_TRUE(write_page_to_temp(window, p1));
    p.page = 2, p.page_count = 2;
    t = running_totals(window, p);
    EXPECT_EQ(t.debit, "1150.50");
}

// The save's checks, each refusal leaving 凭证库 unchanged.
TEST_F(VoucherBookTest, SaveChecks) {
    struct Case {
        const char* name;
        std::vector<LineTexts> lines;
        SaveOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"balanced", {line("库存现金", "1000", ""), line("银行存款", "", "1000.00000005")}, SaveOutcome::saved},
        {"unbalanced", {line("库存现金", "1000", ""), line("银行存款", "", "999.99")}, SaveOutcome::incomplete},
        {"account without amount",
         {line("库存现金", "10", ""), line("银行存款", "", "10"), line("", "", ""), line("应收账款", "", "")},
         SaveOutcome::incomplete},
        {"amount without account", {line("库存现金", "10", ""), line("", "", "10")}, SaveOutcome::incomplete},
        {"no account", {line("", "", "")}, SaveOutcome::incomplete},
        {"0 counts as filled", {line("库存现金", "0", ""), line("银行存款", "", "0")}, SaveOutcome::saved},
    };
    int number = 0;
    for (const auto& c : cases) {
        ++number;
        ASSERT_TRUE(clear_page_buffer(window));
        const QStringList before = stored();
        const auto r = save(page_texts("2015年3月5日", number, 1, 1, c.lines), true);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        if (c.outcome != SaveOutcome::saved) {
            EXPECT_EQ(stored(), before) << c.name;
        }
    }
    EXPECT_EQ(stored("月编号,借方合计,贷方合计"), (QStringList{"1|1000|1000.00000005", "6|0|0"}));
    ASSERT_TRUE(clear_page_buffer(window));
    EXPECT_EQ(save(page_texts("", 9, 1, 1, {line("库存现金", "1", ""), line("银行存款", "", "1")}), true).outcome,
              SaveOutcome::incomplete);
}

// Every page counts for the rule that an amount needs an account: a
// voucher with an amount without account on page 1 saved from page 2 is
// refused.
TEST_F(VoucherBookTest, SaveChecksEveryPage) {
    ASSERT_TRUE(clear_page_buffer(window));
    ASSERT_TRUE(write_page_to_temp(window, page_texts("2015年3月5日", 1, 1, 2, {line("", "10", "")})));
    const auto p2 = page_texts("2015年3月5日", 1, 2, 2, {line("库存现金", "", "10")});
    EXPECT_EQ(save(p2, true).outcome, SaveOutcome::incomplete);
    ASSERT_TRUE(write_page_to_temp(window, page_texts("2015年3月5日", 1, 1, 2, {line("银行存款", "10", "")})));
    EXPECT_EQ(save(p2, true).outcome, SaveOutcome::saved);
}

TEST_F(VoucherBookTest, SaveStoresThePagesWithTotalsOnTheLast) {
    store_page("2015-03-05", 1, 1, 1, {{"库存现金", 5, 0}, {"银行存款", 0, 5}});
    const QByteArray loaded = open_voucher(day(2015, 3, 5), 1);
    ASSERT_TRUE(write_page_to_temp(window, page_texts("2015年3月5日", 1, 1, 3, {line("库存现金", "100", "")})));
    ASSERT_TRUE(write_page_to_temp(window, page_texts("2015年3月5日", 1, 2, 3, {line("银行存款", "", "60")})));
    // Page 3 shown, with the date changed to another day of the month.
    const auto r = save(page_texts("2015年3月9日", 1, 3, 3, {line("应收账款", "", "40")}), false, loaded);
    ASSERT_EQ(r.outcome, SaveOutcome::saved);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(stored(), (QStringList{"1|2015-03-09|1|3|库存现金|100|0|0|0", "1|2015-03-09|2|3|银行存款|0|60|0|0",
                                     "1|2015-03-09|3|3|应收账款|0|40|100|100"}));
    EXPECT_EQ(buffer_rows(), (QStringList{"1|1|3|库存现金", "1|2|3|银行存款", "1|3|3|应收账款"}));
    EXPECT_EQ(r.signature, stored_voucher_signature(window, day(2015, 3, 9), 1));
    // A page added after page 1 and left empty is stored as a page without lines.
    ASSERT_TRUE(insert_page_after(window, 1));
    const auto again = save(page_texts("2015年3月9日", 1, 1, 4, {line("库存现金", "100", "")}), false, r.signature);
    EXPECT_EQ(again.outcome, SaveOutcome::saved);
    EXPECT_EQ(stored("页号,总页号,科目1").size(), 3);  // the empty page reaches the buffer at its first write-back
}

// The save replaces only what the window loaded; a new voucher whose number
// was taken meanwhile lands under the next one.
TEST_F(VoucherBookTest, SaveNeverReplacesAnotherWritersVoucher) {
    store_voucher("2015-03-05", 1);
    store_voucher("2015-03-06", 2);
    const QByteArray loaded = open_voucher(day(2015, 3, 6), 2);
    PageTexts p;
    ASSERT_TRUE(load_page_from_temp(window, 1, p));
    // Another window renumbers the month: voucher 1 deleted, 2 becomes 1 ... and a new 2 arrives.
    exec("delete from 凭证库 where 月编号=1");
    exec("update 凭证库 set 月编号=1 where 月编号=2");
    store_voucher("2015-03-07", 2, 77);
    const QStringList before = stored();
    EXPECT_EQ(save(p, false, loaded).outcome, SaveOutcome::changed_elsewhere);
    EXPECT_EQ(stored(), before);

    // A new voucher numbered 3 while another writer stores its own 3.
    ASSERT_TRUE(clear_page_buffer(window));
    const auto fresh = page_texts("2015年3月8日", 3, 1, 1, {line("库存现金", "9", ""), line("银行存款", "", "9")});
    store_voucher("2015-03-08", 3, 33);
    const auto r = save(fresh, true);
    ASSERT_EQ(r.outcome, SaveOutcome::saved);
    EXPECT_EQ(r.number, 4);
    EXPECT_EQ(stored("月编号,借方金额1"), (QStringList{"1|100", "2|77", "3|33", "4|9"}));
    EXPECT_EQ(buffer_rows(), QStringList{"4|1|1|库存现金"});
}

// An account the chart does not hold as a leaf is refused on any page, the
// first such line named, before anything is written.
TEST_F(VoucherBookTest, SaveRefusesAccountsThatAreNoLeafOfTheChart) {
    struct Case {
        const char* name;
        std::vector<LineTexts> page1, page2;  // page2 empty: a one-page voucher
        SaveOutcome outcome;
        LineAccount refused;
    };
    const std::vector<Case> cases = {
        {"typed, unknown to the chart",
         {line("库存现金", "10", ""), line("无此科目", "", "10")}, {}, SaveOutcome::not_in_chart, {1, 2, "无此科目"}},
        {"a parent account",
         {line("应交税费", "10", ""), line("银行存款", "", "10")}, {}, SaveOutcome::not_in_chart, {1, 1, "应交税费"}},
        {"part of an account's name",
         {line("库存现金", "10", ""), line("银行", "", "10")}, {}, SaveOutcome::not_in_chart, {1, 2, "银行"}},
        {"on the page not shown",
         {line("库存现金", "10", ""), line("", "", ""), line("无此科目", "5", "")},
         {line("银行存款", "", "15")}, SaveOutcome::not_in_chart, {1, 3, "无此科目"}},
        {"leaf accounts, a sub-account among them",
         {line("应交税费\\应交个人所得税", "10", ""), line("银行存款", "", "10")}, {}, SaveOutcome::saved, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from 凭证库");
        ASSERT_TRUE(clear_page_buffer(window));
        const int pages = c.page2.empty() ? 1 : 2;
        if (pages == 2) {
            ASSERT_TRUE(write_page_to_temp(window, page_texts("2015年3月5日", 1, 1, 2, c.page1)));
        }
        const auto shown = pages == 2 ? page_texts("2015年3月5日", 1, 2, 2, c.page2)
                                      : page_texts("2015年3月5日", 1, 1, 1, c.page1);
        const auto r = save(shown, true);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.refused.page, c.refused.page);
        EXPECT_EQ(r.refused.line, c.refused.line);
        EXPECT_EQ(r.refused.account, c.refused.account);
        EXPECT_EQ(stored().size(), c.outcome == SaveOutcome::saved ? pages : 0);
    }
    EXPECT_EQ(account_outside_chart_message({1, 2, "无此科目"}),
              "第1页第2行的科目“无此科目”不是会计科目中的末级科目，当前凭证不能被保存！请单击科目栏选择科目。");
}

// The voucher is stored, but the buffer cannot be refilled from it: the
// save says so instead of reporting plain success.
TEST_F(VoucherBookTest, AReloadThatFailsAfterTheSaveIsReported) {
    ASSERT_TRUE(clear_page_buffer(window));
    const auto shown = page_texts("2015年3月5日", 1, 1, 1, {line("库存现金", "8", ""), line("银行存款", "", "8")});
    ASSERT_TRUE(write_page_to_temp(window, shown));
    SaveRequest request;
    request.shown = shown;
    request.new_voucher = true;
    request.before_commit = [this] {
        testsupport::allow_triggers(window.handle());
        ASSERT_EQ(sqlite3_exec(window.handle(),
                               "create temp trigger refuse before insert on 凭证临时 "
                               "begin select raise(abort, 'refused'); end",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    const auto r = save_voucher(window, request);
    EXPECT_EQ(r.outcome, SaveOutcome::not_reloaded);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(stored("月编号,科目1,借方合计"), QStringList{"1|库存现金|8"});
    EXPECT_EQ(r.signature, stored_voucher_signature(window, day(2015, 3, 5), 1));
}

// A failing statement rolls the whole save back.
TEST_F(VoucherBookTest, FailedSaveLeavesTheVoucherAsBefore) {
    store_page("2015-03-05", 1, 1, 1, {{"库存现金", 5, 0}, {"银行存款", 0, 5}});
    const QByteArray loaded = open_voucher(day(2015, 3, 5), 1);
    // Planted in the file; the window's connection saves, and runs it.
    testsupport::allow_triggers(window.handle());
    ASSERT_EQ(sqlite3_exec(books.handle(),
                           "create trigger refuse before insert on 凭证库 begin select raise(abort, 'refused'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QStringList before = stored();
    platform::db::clear_sql_error_text();
    const auto r = save(page_texts("2015年3月5日", 1, 1, 1, {line("库存现金", "8", ""), line("银行存款", "", "8")}),
                        false, loaded);
    EXPECT_EQ(r.outcome, SaveOutcome::failed);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(platform::db::last_sql_error_text().contains("refused"));
}

// A process killed during a save leaves the old voucher, never part of it.
TEST_F(VoucherBookTest, KilledSaveLeavesTheOldVoucher) {
    for (int p = 1; p <= 3; ++p) store_page("2015-03-05", 1, p, 3, {{"库存现金", 1, 0}, {"银行存款", 0, 1}});
    const QStringList before = stored();
    const QString path = shell::year_database_path(kFolder);
    window.close();
    books.close();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::db::Connection w;
        bool ok = w.open(path, shell::database_password());
        ok = ok && copy_voucher_to_buffer(w, day(2015, 3, 5), 1);
        const QByteArray loaded = stored_voucher_signature(w, day(2015, 3, 5), 1);
        ok = ok && delete_page(w, 3);
        auto p = page_texts("2015年3月5日", 1, 1, 2, {line("应付账款", "2", ""), line("银行存款", "", "2")});
        ok = ok && write_page_to_temp(w, p);
        SaveRequest r;
        r.shown = p;
        r.loaded = loaded;
        r.before_commit = [&] {
            const char byte = ok ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            pause();  // killed here, the old rows removed and the new ones added
        };
        save_voucher(w, r);
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'y');
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(shell::connect_data_set(books, kFolder));
    EXPECT_EQ(stored(), before);
}

// Another year's books are read through a read-only connection: the buffer
// works there, the file takes no write.
TEST_F(VoucherBookTest, ReadOnlyConnectionKeepsAPageBuffer) {
    store_page("2015-03-05", 1, 1, 1, {{"库存现金", 5, 0}, {"银行存款", 0, 5}});
    platform::db::Connection other;
    ASSERT_TRUE(other.open(shell::year_database_path(kFolder), shell::database_password(),
                           platform::db::OpenMode::ReadOnly));
    ASSERT_TRUE(copy_voucher_to_buffer(other, day(2015, 3, 5), 1));
    PageTexts p;
    ASSERT_TRUE(load_page_from_temp(other, 1, p));
    EXPECT_EQ(p.lines[1].credit, "5");
    EXPECT_FALSE(other.execute("delete from 凭证库"));
    EXPECT_FALSE(other.execute("insert into 凭证临时(月编号) values (1)"));  // read-only again after the copy
    EXPECT_EQ(stored().size(), 1);
}
