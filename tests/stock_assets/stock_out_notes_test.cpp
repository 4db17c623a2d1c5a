// The month-end weighted average, the stock-out notes and the vouchers
// generated from them, on the books without windows.
#include <gtest/gtest.h>

#include "stock_out_fixture.h"
#include "support/planted_triggers.h"

namespace {

using namespace stock_assets;
using stocktest::StockOutBooks;

using CostTest = StockOutBooks;

// Expected values are "price|quantity|amount": the carried balance plus March's debit lines on the
// account, with price = amount / quantity.
TEST_F(CostTest, AverageOfCarriedBalanceAndTheMonthsDebitLines) {
    struct Case {
        const char* name;
        std::function<void()> books;
        QString cost;
    };
    const QString goods = QStringLiteral("库存商品");
    const std::vector<Case> cases = {
        {"nothing at all: price and amounts 0", [] {}, "0|0|0"},
        {"debit balance and a receipt",
         [&] {
             // (2000 + 1000) / (20 + 5) = 3000 / 25 = 120.
             balance(goods, "借", 2000, 20);
             receipt(4, 1, goods, 1000, 5);
         },
         "120|25|3000"},
        {"a 贷 balance counts negative",
         [&] {
             // A 贷 balance counts as −100 and −1, so (−100 + 1000) / (−1 + 5) = 900 / 4 = 225.
             balance(goods, "贷", 100, 1);
             receipt(4, 1, goods, 1000, 5);
         },
         "225|4|900"},
        {"13 significant digits", [&] { balance(goods, "借", 1000, 3); }, "333.3333333333|3|1000"},
        {"no quantity left: price 0, the amount kept", [&] { balance(goods, "借", 50, 0); },
         "0|0|50"},
        {"debits of 1e-7 or less, credit lines, other months and other accounts do not count",
         [&] {
             // Only this balance counts, so 200 / 2 = 100.
             balance(goods, "借", 200, 2);
             // A 1e-8 debit is too small to count, and so is −1e-7 on the next line.
             receipt(4, 1, goods, 1e-8, 5);
             receipt(5, 2, goods, -1e-7, 5);
             // On this page the account appears only as a credit line.
             add_page(3, 6, 3, {{"出库", "主营业务成本", 500, 0, 0}, {"出库", goods, 0, 500, 5}}, 1, 1, false);
             // This receipt belongs to April.
             receipt(7, 1, goods, 800, 8, 4);
             // An account the chart does not hold, as an older file may have it.
             store_raw_page(3, 8, 4, {{"购入", goods + "\\甲", 800, 0, 8}, {"购入", "银行存款", 0, 800, 0}}, 1, 1,
                            false);
         },
         "100|2|200"},
        {"a debit on a page's seventh line counts",
         [&] {
             std::vector<fixturebooks::Line> lines(6, {"付款", "银行存款", 0, 100, 0});
             lines.push_back({"购入", goods, 600, 0, 6});
             add_page(3, 9, 1, lines, 1, 1, false);
         },
         "100|6|600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared so each case starts from empty books.
        exec("delete from 科目余额表");
        exec("delete from 凭证库");
        c.books();
        EXPECT_EQ(month_end_weighted_average_cost(c_, goods, month_), c.cost);
    }
}

using SaveNoteTest = StockOutBooks;

// The date 2015-3-12 falls inside month_. A line reads summary, inventory account, quantity text,
// counter account.
Note note_of(int number, std::vector<NoteLine> lines) {
    Note n;
    n.number = number;
    platform::text::ole_from_ymd(2015, 3, 12, n.date);
    n.preparer = QStringLiteral("赵出库");
    n.attachments = 3;
    n.lines = std::move(lines);
    return n;
}

// The same note dated `year`-`month`-`day`, 0 for a date text that named no day.
Note dated(Note n, int year, int month, int day) {
    // The date is reset first, so year 0 leaves the note with no date at all.
    n.date = 0;
    if (year != 0) platform::text::ole_from_ymd(year, month, day, n.date);
    return n;
}

TEST_F(SaveNoteTest, StoresTheLinesAsTypedWithBoundValues) {
    balance("库存商品", "借", 2000, 20);
    // 15 and 15.5 are each under the 20 held, though together they make 30.5.
    const Note n = note_of(1, {{"O'Neil 领用", "库存商品", "15", "管理费用\\办公费"},
                               {"再领", "库存商品", "15.5", "主营业务成本"}});
    // Each line is compared alone with the 20 held.
    EXPECT_EQ(save_note(c_, month_, n, false).outcome, SaveOutcome::saved);
    // Attachments go to 单据 and line numbers to 序号. Text with a quote is kept exactly as typed.
    EXPECT_EQ(query("select 月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,科目方向,对应方向 from 出库单 "
                    "order by 序号"),
              QStringList({"1|2015-3-12|O'Neil 领用|库存商品|管理费用\\办公费|15|赵出库|1|3|false|贷|借",
                           "1|2015-3-12|再领|库存商品|主营业务成本|15.5|赵出库|2|3|false|贷|借"}));
    // With note 1 stored, the next number offered is 2.
    EXPECT_EQ(next_note_number(c_, month_), 2);
    Note back;
    ASSERT_TRUE(load_note(c_, month_, 1, back));
    EXPECT_EQ(back.lines.size(), 2u);
    EXPECT_EQ(back.lines[1].quantity, "15.5");
    EXPECT_EQ(back.preparer, "赵出库");
    EXPECT_EQ(back.attachments, 3);
    EXPECT_FALSE(back.generated);
}

TEST_F(SaveNoteTest, RefusesIncompleteUndatedAndShortNotesBeforeWriting) {
    balance("库存商品", "借", 1000, 3);
    // A stored note 1 whose row must survive every refusal below.
    note_row(1, 5, 1, "旧", "库存商品", "主营业务成本", 1);
    const QStringList before = note_rows();
    struct Case {
        const char* name;
        Note note;
        SaveOutcome outcome;
        int line;
        QString available;
    };
    // line is the 1-based line at fault, or 0 for a refusal of the whole note. available is the
    // held quantity reported on a shortage. 3.0000002 is over the 3 held by 2e-7, and that is
    // already refused.
    const std::vector<Case> cases = {
        {"no line", note_of(1, {}), SaveOutcome::incomplete, 0, ""},
        {"an empty cell", note_of(1, {{"a", "库存商品", "1", "主营业务成本"}, {"b", "库存商品", "", "主营业务成本"}}),
         SaveOutcome::incomplete, 2, ""},
        {"blank summary", note_of(1, {{" ", "库存商品", "1", "主营业务成本"}}), SaveOutcome::incomplete, 1, ""},
        {"more than held", note_of(1, {{"a", "库存商品", "3.0000002", "主营业务成本"}}), SaveOutcome::short_of_stock, 1,
         "3"},
        {"an account with nothing", note_of(1, {{"a", "原材料", "1", "主营业务成本"}}), SaveOutcome::short_of_stock, 1,
         "0"},
        {"no date", dated(note_of(1, {{"a", "库存商品", "1", "主营业务成本"}}), 0, 0, 0), SaveOutcome::outside_month, 0,
         ""},
        {"the month before", dated(note_of(1, {{"a", "库存商品", "1", "主营业务成本"}}), 2015, 2, 28),
         SaveOutcome::outside_month, 0, ""},
        {"the month after", dated(note_of(1, {{"a", "库存商品", "1", "主营业务成本"}}), 2015, 4, 1),
         SaveOutcome::outside_month, 0, ""},
        {"the year before", dated(note_of(1, {{"a", "库存商品", "1", "主营业务成本"}}), 2014, 3, 12),
         SaveOutcome::outside_month, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveResult r = save_note(c_, month_, c.note, true);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.available, c.available);
        EXPECT_EQ(note_rows(), before);
    }
}

TEST_F(SaveNoteTest, AChangedNoteIsReplacedWholeOrNotAtAll) {
    balance("库存商品", "借", 2000, 20);
    note_row(1, 5, 1, "旧一", "库存商品", "主营业务成本", 1);
    note_row(1, 5, 2, "旧二", "库存商品", "主营业务成本", 2);
    note_row(2, 6, 1, "别的", "库存商品", "主营业务成本", 3);
    const QStringList before = note_rows();
    const Note changed = note_of(1, {{"新", "库存商品", "4", "主营业务成本"}});

    // Makes inserts into 出库单 abort, so the new line cannot be written.
    make_fail("insert on 出库单");
    EXPECT_EQ(save_note(c_, month_, changed, true).outcome, SaveOutcome::failed);
    // Both old lines of note 1 remain, so the failed save removed nothing.
    EXPECT_EQ(note_rows(), before);
    stop_failing();

    EXPECT_EQ(save_note(c_, month_, changed, true).outcome, SaveOutcome::saved);
    // Note 1 now has its single new line; note 2 is untouched.
    EXPECT_EQ(query("select 月编号,日期,摘要,数量 from 出库单 order by 月编号,序号"),
              QStringList({"1|2015-3-12|新|4", "2|2015-3-6|别的|3"}));
}

using DeleteNoteTest = StockOutBooks;

TEST_F(DeleteNoteTest, ModesAndTheRefusalOfAuditedOrPostedVouchers) {
    struct Case {
        const char* name;
        DeleteMode mode;
        QString audit, post;
        DeleteOutcome outcome;
        QStringList notes_left;
        QStringList vouchers_left;  // 月编号|页号|出库单号
    };
    // Voucher 1 is an unrelated receipt; voucher 2 spans two pages linked to note 1. with_voucher
    // removes voucher 2, unlink_voucher keeps its pages with 出库单号 0, and note_only leaves the link
    // in place. An audit mark on page 2 alone, or a posting, refuses the deletion.
    const std::vector<Case> cases = {
        {"with its voucher", DeleteMode::with_voucher, "-", "-", DeleteOutcome::deleted, {"2"}, {"1|1|0"}},
        {"voucher unlinked", DeleteMode::unlink_voucher, "-", "-", DeleteOutcome::deleted, {"2"},
         {"1|1|0", "2|1|0", "2|2|0"}},
        {"note only", DeleteMode::note_only, "-", "-", DeleteOutcome::deleted, {"2"}, {"1|1|0", "2|1|1", "2|2|1"}},
        {"audited page 2", DeleteMode::with_voucher, "李审核", "-", DeleteOutcome::refused, {"1", "2"},
         {"1|1|0", "2|1|1", "2|2|1"}},
        {"posted, unlinking", DeleteMode::unlink_voucher, "李审核", "王记账", DeleteOutcome::refused, {"1", "2"},
         {"1|1|0", "2|1|1", "2|2|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from 出库单");
        exec("delete from 凭证库");
        note_row(1, 5, 1, "a", "库存商品", "主营业务成本", 1);
        note_row(2, 6, 1, "b", "库存商品", "主营业务成本", 1);
        receipt(2, 1, "库存商品", 100, 1);
        add_page(3, 5, 2, {{"自动出库凭证:a", "主营业务成本", 10, 0, 0}}, 1, 2, false);
        add_page(3, 5, 2, {{"自动出库凭证:a", "库存商品", 0, 10, 1}}, 2, 2, false);
        // Links both pages of voucher 2 to note 1.
        exec("update 凭证库 set 出库单号=1 where 月编号=2");
        exec(QStringLiteral("update 凭证库 set 审核='%1',登账='%2' where 月编号=2 and 页号=2").arg(c.audit, c.post));
        // The lookup finds voucher 2 through that link.
        const NoteVoucher v = voucher_of_note(c_, month_, 1);
        EXPECT_TRUE(v.found);
        EXPECT_EQ(v.number, 2);
        EXPECT_EQ(delete_note(c_, month_, 1, c.mode), c.outcome);
        EXPECT_EQ(query("select distinct 月编号 from 出库单 order by 月编号"), c.notes_left);
        EXPECT_EQ(query("select 月编号,页号,出库单号 from 凭证库 order by 月编号,页号"), c.vouchers_left);
    }
}

using GenerateTest = StockOutBooks;

TEST_F(GenerateTest, OneVoucherPerOpenNoteNumberedByNoteNumber) {
    balance("库存商品", "借", 2000, 20);
    balance("原材料", "借", 90, 9);
    receipt(2, 1, "库存商品", 1000, 5);  // 库存商品 at 120
    receipt(3, 3, "原材料", 10, 1);      // 原材料 at 10; voucher 3 is the month's highest
    // Note 1 dated after note 2: numbers still follow the note numbers.
    note_row(1, 20, 1, "领料", "库存商品", "主营业务成本", 2.5, 4, "钱制单");
    note_row(1, 20, 2, "领料", "库存商品", "主营业务成本", 0.5, 4, "钱制单");
    note_row(2, 5, 1, "车间", "原材料", "周转材料", 3);

    // New vouchers are numbered after the month's highest, 3, in note-number order: note 1 gets 4
    // and note 2 gets 5. Each is dated like its note.
    const GenerationResult r = generate_stock_out_vouchers(c_, month_);
    EXPECT_TRUE(r.priced);
    EXPECT_TRUE(r.had_open_notes);
    EXPECT_EQ(r.generated, 2);
    EXPECT_TRUE(r.failed_notes.isEmpty());
    // Priced at 2.5 × 120 = 300, 0.5 × 120 = 60 and 3 × 10 = 30. Every row is marked generated.
    EXPECT_EQ(note_rows(), QStringList({"1|1|库存商品|2.5|120|300|true", "1|2|库存商品|0.5|120|60|true",
                                        "2|1|原材料|3|10|30|true"}));
    const QString empty = QStringLiteral("||0|0|0");
    // Pages have seven lines, and these five are unused. Note 1's two lines merge into one debit
    // of 360 = 300 + 60 and one credit carrying quantity 3. Attachments and preparer come from the
    // note rows.
    const QString five_empty = QStringList(5, empty).join(u'|');
    // The counter account 主营业务成本 keeps no quantities, 周转材料 does.
    EXPECT_EQ(generated_pages(),
              QStringList({"4|1|1|2015-3-20|自动出库凭证:领料|主营业务成本|360|0|0|自动出库凭证:领料|库存商品|0|360|3|" +
                               five_empty + "|360|360|4|钱制单|-|-|1",
                           "5|1|1|2015-3-5|自动出库凭证:车间|周转材料|30|0|3|自动出库凭证:车间|原材料|0|30|3|" +
                               five_empty + "|30|30|2|赵出库|-|-|2"}));

    // A price in thirds: each line's amount is rounded to cents, and the
    // voucher carries the lines' sum.
    balance("在途物资", "借", 200, 3);
    // 200 / 3 gives a price of 66.66666666667.
    note_row(3, 25, 1, "试制", "在途物资", "主营业务成本", 1);
    note_row(3, 25, 2, "试制", "在途物资", "主营业务成本", 1);
    EXPECT_EQ(generate_stock_out_vouchers(c_, month_).generated, 1);
    EXPECT_EQ(query("select 单价,金额 from 出库单 where 月编号=3 order by 序号"),
              QStringList({"66.66666666667|66.67", "66.66666666667|66.67"}));
    // Each line rounds to 66.67, so the voucher carries 133.34, not 200 × 2/3 rounded (133.33).
    EXPECT_EQ(query("select 科目1,借方金额1,科目2,贷方金额2,借方合计,贷方合计 from 凭证库 where 出库单号=3"),
              QStringList({"主营业务成本|133.34|在途物资|133.34|133.34|133.34"}));
}

TEST_F(GenerateTest, PagesOfSevenLinesTotalsOnTheLastPage) {
    // Each account holds 100 for 10 units, a price of 10.
    const QStringList stock = {"库存商品", "原材料", "周转材料", "在途物资"};
    const QStringList counter = {"主营业务成本", "管理费用\\办公费", "销售费用", "其他业务成本"};
    for (const QString& a : stock) balance(a, "借", 100, 10);
    // Note 1: four inventory and four counter accounts, 8 lines; note 2: 4 + 3, 7 lines.
    for (int i = 0; i < 4; ++i) note_row(1, 10, i + 1, "八行", stock[i], counter[i], 1);
    for (int i = 0; i < 4; ++i) note_row(2, 11, i + 1, "七行", stock[i], counter[std::min(i, 2)], 1);

    const GenerationResult r = generate_stock_out_vouchers(c_, month_);
    EXPECT_EQ(r.generated, 2);
    const QStringList pages =
        query("select 月编号,页号,总页号,科目7,借方合计,贷方合计,附件数,出库单号 from 凭证库 order by 月编号,页号");
    EXPECT_EQ(pages, QStringList({"1|1|2|周转材料|0|0|2|1", "1|2|2||40|40|2|1", "2|1|1|在途物资|40|40|2|2"}));
    EXPECT_EQ(query("select 科目1,贷方金额1,数量1 from 凭证库 where 月编号=1 and 页号=2"),
              QStringList({"在途物资|10|1"}));
    // Debit lines first on every voucher.
    EXPECT_EQ(query("select 科目1,科目4,科目5 from 凭证库 where 月编号=1 and 页号=1"),
              QStringList({"主营业务成本|其他业务成本|库存商品"}));
    EXPECT_EQ(query("select 科目1,科目3,科目4 from 凭证库 where 月编号=2"),
              QStringList({"主营业务成本|销售费用|库存商品"}));
}

TEST_F(GenerateTest, LaterRunsRepriceAndGenerateOnlyNewNotes) {
    balance("库存商品", "借", 1000, 10);  // 100 a unit
    note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 2);
    // 2 × 100 = 200.
    ASSERT_EQ(generate_stock_out_vouchers(c_, month_).generated, 1);

    // A receipt raises the average to 110; the run reprices, writes nothing.
    receipt(6, 9, "库存商品", 1200, 10);
    // (1000 + 1200) / (10 + 10) = 110. The note now shows 2 × 110 = 220, while its voucher keeps
    // 200.
    const GenerationResult again = generate_stock_out_vouchers(c_, month_);
    EXPECT_TRUE(again.priced);
    EXPECT_FALSE(again.had_open_notes);
    EXPECT_EQ(again.generated, 0);
    EXPECT_EQ(note_rows(), QStringList({"1|1|库存商品|2|110|220|true"}));
    EXPECT_EQ(query("select 借方合计 from 凭证库 where 出库单号=1"), QStringList({"200"}));

    // A note saved after the run gets the next number, the earlier voucher stays.
    note_row(2, 7, 1, "二", "库存商品", "主营业务成本", 1);
    // The receipt is voucher 9, so note 2's voucher becomes 10.
    const GenerationResult third = generate_stock_out_vouchers(c_, month_);
    EXPECT_EQ(third.generated, 1);
    EXPECT_EQ(query("select 月编号,出库单号,借方合计 from 凭证库 where 出库单号>0 order by 月编号"),
              QStringList({"1|1|200", "10|2|110"}));
}

// The pricing or the run's commit failing stores nothing, and the result
// says so whether or not a note was open.
TEST_F(GenerateTest, ARunThatCannotBeStoredChangesNothingAndSaysSo) {
    balance("库存商品", "借", 1000, 10);
    receipt(2, 1, "库存商品", 100, 1);
    // The commit fails on a deferred constraint that the pricing breaks.
    const char* const break_commit =
        "PRAGMA foreign_keys=ON;"
        "create temp table held(id integer primary key);"
        "create temp table holder(id integer references held(id) deferrable initially deferred);"
        "create temp trigger fail after update on 出库单 begin insert into holder values(1); end;";
    const char* const mend_commit =
        "drop trigger fail; drop table holder; drop table held; PRAGMA foreign_keys=OFF;";
    for (const bool pricing : {true, false}) {
        for (const bool open_note : {true, false}) {
            SCOPED_TRACE(testing::Message() << (pricing ? "pricing" : "commit") << (open_note ? ", open" : ", none open"));
            exec("delete from 出库单");
            note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1);
            if (!open_note) exec("update 出库单 set 已生成凭证=true");
            const QStringList notes = note_rows(), vouchers = query("select * from 凭证库 order by 月编号,页号");
            // In the pricing case, updates of 出库单 abort at once.
            if (pricing) make_fail("update on 出库单");
            else {
                testsupport::allow_triggers(c_.handle());
                ASSERT_EQ(sqlite3_exec(c_.handle(), break_commit, nullptr, nullptr, nullptr), SQLITE_OK);
            }
            const GenerationResult r = generate_stock_out_vouchers(c_, month_);
            if (pricing) stop_failing();
            else ASSERT_EQ(sqlite3_exec(c_.handle(), mend_commit, nullptr, nullptr, nullptr), SQLITE_OK);
            EXPECT_TRUE(r.failed);
            EXPECT_EQ(r.generated, 0);
            // An open note is reported as failed; with none open the list is empty.
            EXPECT_EQ(r.failed_notes, open_note ? QList<int>{1} : QList<int>{});
            EXPECT_EQ(note_rows(), notes);
            EXPECT_EQ(query("select * from 凭证库 order by 月编号,页号"), vouchers);
        }
    }
    // Once the trigger and tables are dropped, a run no longer fails.
    EXPECT_FALSE(generate_stock_out_vouchers(c_, month_).failed);
}

// Another program closed March meanwhile (the stored period is April): the
// run says so, prices nothing and writes no voucher; the note stays open.
TEST_F(GenerateTest, AMonthClosedMeanwhileTakesNoVoucher) {
    balance("库存商品", "借", 1000, 10);
    note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1);
    {
        shell::Connection other;
        ASSERT_TRUE(other.open(c_.path(), shell::database_password()));
        // Another connection stores April as the period. month_ was taken in SetUp and still names
        // March, and the block closes the other connection before the run.
        ASSERT_TRUE(other.execute("update 基本信息 set 会计期间=#2015-4-1#"));
    }
    const QStringList notes = note_rows(), vouchers = query("select * from 凭证库 order by 月编号,页号");
    const GenerationResult r = generate_stock_out_vouchers(c_, month_);
    EXPECT_TRUE(r.month_closed);
    EXPECT_EQ(r.generated, 0);
    EXPECT_EQ(note_rows(), notes);
    // The note is still not generated.
    EXPECT_EQ(query("select 已生成凭证 from 出库单"), QStringList{"false"});
    EXPECT_EQ(query("select * from 凭证库 order by 月编号,页号"), vouchers);
}

TEST_F(GenerateTest, AFailingNoteLeavesItsNoteAndTheVouchersAsTheyWere) {
    balance("库存商品", "借", 1000, 10);
    receipt(2, 1, "库存商品", 100, 1);
    // Two failure points: writing the voucher pages, or marking the note generated.
    for (const char* event : {"insert on 凭证库", "update of 已生成凭证 on 出库单"}) {
        SCOPED_TRACE(event);
        exec("delete from 出库单");
        note_row(1, 5, 1, "一", "库存商品", "主营业务成本", 1);
        note_row(2, 6, 1, "二", "库存商品", "主营业务成本", 1);
        const QStringList vouchers = query("select * from 凭证库 order by 月编号,页号");
        make_fail(event);
        const GenerationResult r = generate_stock_out_vouchers(c_, month_);
        stop_failing();
        EXPECT_EQ(r.generated, 0);
        // Both notes are reported, and neither left a voucher or a generated mark.
        EXPECT_EQ(r.failed_notes, QList<int>({1, 2}));
        EXPECT_EQ(query("select * from 凭证库 order by 月编号,页号"), vouchers);
        EXPECT_EQ(query("select 月编号,已生成凭证 from 出库单 order by 月编号"), QStringList({"1|false", "2|false"}));
    }
}

}  // namespace
