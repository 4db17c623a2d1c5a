// Deleting a voucher, auditing and undoing, renumbering a month by date: the
// window-free functions, each one transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/recordset.h"
#include "shell/db_access.h"
#include "voucher_fixture.h"
#include "vouchers/voucher_upkeep.h"

using namespace vouchers;

namespace {

class VoucherUpkeepTest : public testsupport::VoucherBooksTest {
protected:
    // A voucher of `pages` pages; its last page carries the totals.
    void voucher(const QString& iso_day, int number, int pages = 1, double debit = 100, double credit = 100,
                 const QString& audit = QStringLiteral("-"), const QString& posted = QStringLiteral("-"), int note = 0) {
        for (int p = 1; p <= pages; ++p)
            store_page(iso_day, number, p, pages, {{QStringLiteral("库存现金"), 1, 0}}, audit, posted, note);
        exec(QStringLiteral("update 凭证库 set 借方合计=?, 贷方合计=? where 日期=? and 月编号=? and 页号=总页号"),
             {debit, credit, iso_day, number});
    }
    // 月编号|日期|页号|审核 of every stored row.
    QStringList rows() { return stored(QStringLiteral("月编号,日期,页号,审核")); }
    int count(const QString& sql) {
        platform::db::Recordset rs(books);
        int n = -1;
        EXPECT_TRUE(rs.open(sql));
        rs.read_int(rs.field_name(0), n);
        return n;
    }
    void note(int number, const QString& iso_day) {
        exec(QStringLiteral("insert into 出库单(月编号, 日期, 已生成凭证) values(?, ?, 1)"), {number, iso_day});
    }
};

}  // namespace

// Deleting number 3 of five: the later numbers close up or stay.
TEST_F(VoucherUpkeepTest, DeletingClosesUpTheLaterNumbers) {
    struct Case {
        bool renumber;
        QStringList numbers;
    };
    for (const Case& k : {Case{true, {"1", "2", "3", "4"}}, Case{false, {"1", "2", "4", "5"}}}) {
        exec("delete from 凭证库");
        for (int n = 1; n <= 5; ++n) voucher(QStringLiteral("2015-03-%1").arg(n, 2, 10, QChar('0')), n);
        voucher("2015-04-02", 4);  // another month keeps its numbers
        DeleteRequest q{2015, 3, 3, true, k.renumber, {}};
        EXPECT_EQ(delete_voucher(window, q), DeleteOutcome::deleted);
        QStringList march;
        platform::db::Recordset rs(books);
        ASSERT_TRUE(rs.open("select 月编号, 日期 from 凭证库 where 日期<'2015-04-01' order by 月编号"));
        QStringList days;
        for (; !rs.eof(); rs.move_next()) {
            int n = 0;
            rs.read_int("月编号", n);
            march << QString::number(n);
        }
        EXPECT_EQ(march, k.numbers) << k.renumber;
        EXPECT_EQ(count("select count(*) from 凭证库 where 日期='2015-03-03'"), 0);
        EXPECT_EQ(count("select 月编号 from 凭证库 where 日期='2015-04-02'"), 4);
    }
}

// Every page goes; a missing, audited or posted voucher changes nothing.
TEST_F(VoucherUpkeepTest, DeletingRefusesWhatItMayNotRemove) {
    voucher("2015-03-01", 1, 2);
    voucher("2015-03-02", 2, 1, 100, 100, "李四");
    voucher("2015-03-03", 3, 1, 100, 100, "李四", "王五");
    voucher("2015-03-04", 4);
    const QStringList before = rows();
    EXPECT_EQ(delete_voucher(window, {2015, 3, 2, true, true, {}}), DeleteOutcome::audited);
    EXPECT_EQ(delete_voucher(window, {2015, 3, 3, true, true, {}}), DeleteOutcome::audited);
    EXPECT_EQ(delete_voucher(window, {2015, 3, 9, true, true, {}}), DeleteOutcome::not_found);
    EXPECT_EQ(delete_voucher(window, {2015, 4, 1, true, true, {}}), DeleteOutcome::not_found);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(delete_voucher(window, {2015, 3, 1, true, false, {}}), DeleteOutcome::deleted);
    EXPECT_EQ(count("select count(*) from 凭证库 where 日期='2015-03-01'"), 0);
}

// A voucher of stock-out note 2 of March: the note's March rows go, or lose
// their mark; notes of other months and numbers stay.
TEST_F(VoucherUpkeepTest, DeletingTakesTheNoteOrItsMark) {
    for (bool remove : {true, false}) {
        exec("delete from 凭证库");
        exec("delete from 出库单");
        voucher("2015-03-10", 1, 1, 100, 100, "-", "-", 2);
        note(2, "2015-03-10");
        note(2, "2015-03-11");
        note(2, "2015-02-10");
        note(3, "2015-03-10");
        EXPECT_EQ(voucher_note_number(window, 2015, 3, 1), 2);
        EXPECT_EQ(delete_voucher(window, {2015, 3, 1, remove, true, {}}), DeleteOutcome::deleted);
        EXPECT_EQ(count("select count(*) from 出库单 where 月编号=2 and 日期>='2015-03-01'"), remove ? 0 : 2);
        EXPECT_EQ(count("select count(*) from 出库单 where 已生成凭证=0"), remove ? 0 : 2);
        EXPECT_EQ(count("select count(*) from 出库单 where 已生成凭证<>0"), 2);  // February's 2 and March's 3
    }
    EXPECT_EQ(voucher_note_number(window, 2015, 3, 7), 0);
}

// A statement failing inside the deletion rolls everything back.
TEST_F(VoucherUpkeepTest, FailedDeletionChangesNothing) {
    for (int n = 1; n <= 3; ++n) voucher(QStringLiteral("2015-03-0%1").arg(n), n, 1, 100, 100, "-", "-", n == 2 ? 5 : 0);
    note(5, "2015-03-02");
    const QStringList before = rows();
    DeleteRequest q{2015, 3, 2, true, true, [&] { window.execute("update 没有的表 set x=1"); }};
    EXPECT_EQ(delete_voucher(window, q), DeleteOutcome::failed);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(count("select count(*) from 出库单"), 1);
}

// Auditing one voucher marks all its pages or none.
TEST_F(VoucherUpkeepTest, AuditingOneVoucherIsAllPagesOrNone) {
    voucher("2015-03-01", 1, 2);                  // balanced, two pages
    voucher("2015-03-02", 2, 2, 100, 90);         // stored totals differ
    voucher("2015-03-03", 3, 1, 100, 100 + 5e-8);  // within the tolerance
    voucher("2015-03-04", 4, 1, 100, 100, "李四", "王五");
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 1, "赵六"), AuditOutcome::done);
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号=1 and 审核='赵六'"), 2);
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 2, "赵六"), AuditOutcome::unbalanced);
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号=2 and 审核<>'-'"), 0);
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 3, "赵六"), AuditOutcome::done);
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 4, "-"), AuditOutcome::posted);
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 5, "赵六"), AuditOutcome::not_found);
    EXPECT_EQ(set_voucher_audit(window, 2015, 4, 1, "赵六"), AuditOutcome::not_found);
    // Undoing clears every page, an unbalanced voucher's too.
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 1, "-"), AuditOutcome::done);
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号=1 and 审核='-'"), 2);
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号=4 and 审核='李四'"), 1);
    // A name with quotes is stored as it is.
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 1, "O'Neil"), AuditOutcome::done);
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='O''Neil'"), 2);
}

// The window's page buffer follows the stored marks.
TEST_F(VoucherUpkeepTest, TheBufferFollowsTheMarks) {
    voucher("2015-03-01", 1, 2);
    OleDate d = 0;
    platform::text::ole_from_ymd(2015, 3, 1, d);
    ASSERT_TRUE(copy_voucher_to_buffer(window, d, 1));
    auto buffer_marks = [&] {
        platform::db::Recordset rs(window);
        EXPECT_TRUE(rs.open("select count(*) as n from 凭证临时 where 审核='赵六'"));
        int n = -1;
        rs.read_int("n", n);
        return n;
    };
    EXPECT_EQ(set_voucher_audit(window, 2015, 3, 1, "赵六"), AuditOutcome::done);
    EXPECT_EQ(buffer_marks(), 2);
    ASSERT_TRUE(set_month_audit(window, 2015, 3, "-").ok);
    EXPECT_EQ(buffer_marks(), 0);
    ASSERT_TRUE(set_month_audit(window, 2015, 3, "赵六").ok);
    EXPECT_EQ(buffer_marks(), 2);
}

// The whole month: balanced unposted vouchers, whole; posted ones untouched;
// the unbalanced vouchers counted, not their rows.
TEST_F(VoucherUpkeepTest, AuditingTheMonth) {
    voucher("2015-03-01", 1, 2);
    voucher("2015-03-02", 2, 3, 100, 90);
    voucher("2015-03-03", 3, 1, 50, 40);
    voucher("2015-03-04", 4, 1, 100, 100, "李四", "王五");
    voucher("2015-04-01", 1);
    MonthAuditResult r = set_month_audit(window, 2015, 3, "赵六");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.unbalanced, 2);
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='赵六'"), 2);
    EXPECT_EQ(count("select count(*) from 凭证库 where 月编号=2 and 审核<>'-'"), 0);
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='李四'"), 1);
    r = set_month_audit(window, 2015, 3, "-");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.unbalanced, 2);
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='赵六'"), 0);
    EXPECT_EQ(count("select count(*) from 凭证库 where 审核='李四'"), 1);
    exec("delete from 凭证库 where 月编号 in (2, 3)");
    r = set_month_audit(window, 2015, 3, "赵六");
    EXPECT_EQ(r.unbalanced, 0);
    EXPECT_EQ(count("select count(*) from 凭证库 where 日期>='2015-04-01' and 审核<>'-'"), 0);
}

// Renumbering by date: the cases of the month's numbers.
TEST_F(VoucherUpkeepTest, RenumberingFollowsTheDates) {
    struct V {
        QString day;
        int number, pages;
    };
    struct Case {
        const char* name;
        std::vector<V> vouchers;
        QStringList after;  // 月编号|日期|页号 in the order stored
    };
    const std::vector<Case> cases = {
        {"dates 5th, 1st, 3rd", {{"2015-03-05", 1, 1}, {"2015-03-01", 2, 1}, {"2015-03-03", 3, 1}},
         {"1|2015-03-01|1", "2|2015-03-03|1", "3|2015-03-05|1"}},
        {"gaps", {{"2015-03-01", 1, 1}, {"2015-03-02", 4, 1}, {"2015-03-03", 7, 1}},
         {"1|2015-03-01|1", "2|2015-03-02|1", "3|2015-03-03|1"}},
        {"two pages keep one number", {{"2015-03-02", 5, 2}, {"2015-03-01", 9, 1}},
         {"1|2015-03-01|1", "2|2015-03-02|1", "2|2015-03-02|2"}},
        // one date, one old number: the one-page voucher between the two pages
        {"interleaved", {{"2015-03-01", 3, 2}, {"2015-03-01", 3, 1}},
         {"1|2015-03-01|1", "1|2015-03-01|1", "2|2015-03-01|2"}},
        {"empty month", {}, {}},
    };
    for (const Case& k : cases) {
        exec("delete from 凭证库");
        for (const V& v : k.vouchers) voucher(v.day, v.number, v.pages);
        voucher("2015-04-01", 8);
        const RenumberResult r = renumber_month_vouchers(window, 2015, 3);
        EXPECT_EQ(r.outcome, RenumberOutcome::done) << k.name;
        QStringList march = stored(QStringLiteral("月编号,日期,页号"));
        march.removeAll("8|2015-04-01|1");
        EXPECT_EQ(march, k.after) << k.name;
        EXPECT_EQ(count("select 月编号 from 凭证库 where 日期='2015-04-01'"), 8) << k.name;
    }
}

// An open window finds its voucher's new number; listeners hear of it.
TEST_F(VoucherUpkeepTest, RenumberingTellsWhereEachVoucherWent) {
    voucher("2015-03-05", 1, 2);
    voucher("2015-03-01", 2);
    int heard = 0;
    const int id = add_renumber_listener([&](int y, int m, const RenumberResult& r) {
        EXPECT_EQ(y * 100 + m, 201503);
        EXPECT_EQ(r.rows.size(), 3u);
        ++heard;
    });
    const RenumberResult r = renumber_month_vouchers(window, 2015, 3);
    remove_renumber_listener(id);
    OleDate fifth = 0, first = 0;
    platform::text::ole_from_ymd(2015, 3, 5, fifth);
    platform::text::ole_from_ymd(2015, 3, 1, first);
    EXPECT_EQ(r.new_number(fifth, 1), 2);
    EXPECT_EQ(r.new_number(first, 2), 1);
    EXPECT_EQ(r.new_number(first, 7), 0);
    EXPECT_EQ(heard, 1);
    renumber_month_vouchers(window, 2015, 3);
    EXPECT_EQ(heard, 1);
}

// An audited or posted voucher refuses the whole renumbering; a failure
// rolls it back.
TEST_F(VoucherUpkeepTest, RenumberingIsRefusedOrWhole) {
    for (const char* mark : {"审核", "登账"}) {
        exec("delete from 凭证库");
        voucher("2015-03-05", 1);
        voucher("2015-03-01", 2);
        exec(QStringLiteral("update 凭证库 set %1='李四' where 月编号=2").arg(mark));
        const QStringList before = rows();
        EXPECT_EQ(renumber_month_vouchers(window, 2015, 3).outcome, RenumberOutcome::refused) << mark;
        EXPECT_EQ(rows(), before);
    }
    exec("update 凭证库 set 审核='-', 登账='-'");
    const QStringList before = rows();
    const RenumberResult r =
        renumber_month_vouchers(window, 2015, 3, [&] { window.execute("update 没有的表 set x=1"); });
    EXPECT_EQ(r.outcome, RenumberOutcome::failed);
    EXPECT_EQ(rows(), before);
}

namespace {

// Runs `change` in a child process on its own connection, holding it open
// inside its transaction until killed; returns the rows the parent sees then.
template <class Change>
void kill_during(const QString& file, Change change) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::db::Connection w;
        bool ok = shell::connect_data_set(w, file);
        ok = ok && sqlite3_exec(w.handle(), "PRAGMA cache_size=1", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char byte = ok ? 'y' : 'n';
        change(w, [&] {
            (void)!write(ready[1], &byte, 1);
            pause();  // killed here, inside the transaction
        });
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
}

}  // namespace

// A process killed during a deletion with renumbering, or during a
// renumbering, leaves the month as before: never two vouchers under one number.
TEST_F(VoucherUpkeepTest, KilledProcessLeavesTheMonthAsBefore) {
    for (int n = 1; n <= 40; ++n) voucher(QStringLiteral("2015-03-%1").arg(29 - n % 28, 2, 10, QChar('0')), n, 2);
    const QStringList before = rows();
    window.close();
    books.close();
    kill_during(kFolder, [](platform::db::Connection& w, auto hold) {
        delete_voucher(w, {2015, 3, 3, true, true, hold});
    });
    kill_during(kFolder, [](platform::db::Connection& w, auto hold) {
        renumber_month_vouchers(w, 2015, 3, hold);
    });
    ASSERT_TRUE(shell::connect_data_set(books, kFolder));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(count("select count(*) from (select 月编号 from 凭证库 group by 月编号 having count(distinct 日期)>1)"),
              0);
}
