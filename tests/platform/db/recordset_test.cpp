// Recordsets: static snapshots, typed reads, changes through the recordset.
#include "db_fixture.h"
#include "platform/db/sql_error_box.h"

namespace dbtest {
namespace {

using platform::db::Recordset;
using platform::text::OleDate;
using platform::text::iso_to_ole;

// One Recordset on the fixture's connection serves each test; reopening it replaces whatever
// result it held before.
class RecordsetTest : public DbTest {
protected:
    Recordset rs{c};
};

// R1: rows, count and order are fixed at open; the open recordset holds no
// lock that would keep another connection from writing.
TEST_F(RecordsetTest, IsAStaticSnapshotHoldingNoLock) {
    ASSERT_TRUE(exec("insert into 摘要库(摘要名称) values('a')"));
    ASSERT_TRUE(exec("insert into 摘要库(摘要名称) values('b')"));
    ASSERT_TRUE(rs.open("select * from 摘要库"));
    platform::db::Connection other;
    // A second connection on the same file can insert and update while the first recordset is
    // open. Its changes appear in neither the count nor the rows.
    ASSERT_TRUE(other.open(file(), kPassword));
    EXPECT_TRUE(other.execute("insert into 摘要库(摘要名称) values('c')"));
    EXPECT_TRUE(other.execute("update 摘要库 set 摘要名称='z' where 摘要名称='a'"));
    EXPECT_EQ(rs.record_count(), 2);
    EXPECT_EQ(rows_of(rs), (QStringList{"a|", "b|"}));
}

// R2: a failed open leaves the recordset closed and shows the text in the box.
TEST_F(RecordsetTest, FailedOpenStaysClosedAndReportsTheText) {
    const QString sql = "select 不存在列 from 会计科目";
    EXPECT_FALSE(rs.open(sql));
    EXPECT_FALSE(rs.is_open());
    EXPECT_EQ(rs.record_count(), 0);
    EXPECT_TRUE(rs.eof());
    // Each variable starts with a marker value, so a failed read on the closed recordset can be
    // seen to leave its output alone.
    QString t = "keep";
    int i = 7;
    double d = 1.5;
    bool b = true;
    OleDate day = 3;
    EXPECT_FALSE(rs.read_text("不存在列", t));
    EXPECT_FALSE(rs.read_int("不存在列", i));
    EXPECT_FALSE(rs.read_double("不存在列", d));
    EXPECT_FALSE(rs.read_bool("不存在列", b));
    EXPECT_FALSE(rs.read_date("不存在列", day));
    EXPECT_EQ(t, "keep");
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(b);
    EXPECT_EQ(day, 3);
    const QString box = platform::db::last_sql_error_text();
    // The error box holds the prompt, the SQL text and a CRLF, followed by exactly the
    // connection's error list.
    EXPECT_TRUE(box.startsWith(platform::db::sql_error_prompt() + sql + "\r\n")) << box.toStdString();
    EXPECT_TRUE(box.contains("no such column")) << box.toStdString();
    EXPECT_EQ(box.mid((platform::db::sql_error_prompt() + sql + "\r\n").size()), c.error_list());
}

// R3 and the kinds of 1.103: reads are type-strict on declared kinds,
// lenient on computed columns.
TEST_F(RecordsetTest, TypedReadsFollowTheDeclaredKinds) {
    // Values put in the wrong kinds on purpose: true into a numeric quantity, 2.5 and 1e20 into
    // integer-like columns, and 3000000000, which is above the 32-bit maximum of 2147483647.
    ASSERT_TRUE(exec("insert into 会计科目(科目名称,数量,是否启用) values('A',true,true)"));
    ASSERT_TRUE(exec("insert into 科目余额表(科目,数量) values('A',2)"));
    ASSERT_TRUE(exec("insert into 凭证库(月编号,日期) values(4,#2015-12-1#)"));
    ASSERT_TRUE(exec("insert into 基本信息(金额小数位数,科目确认) values(2.5,1e20)"));
    ASSERT_TRUE(exec("insert into 凭证临时(页号) values(3000000000)"));
    struct Case {
        const char* sql;
        const char* field;
        char kind;         // t i d b D
        // A null want means the read must return false and leave its variable at the marker.
        const char* want;  // nullptr: refused, variable unchanged
    };
    const Case cases[] = {
        {"select * from 会计科目", "数量", 'd', nullptr},
        {"select * from 会计科目", "数量", 'i', nullptr},
        {"select * from 会计科目", "数量", 'b', "1"},
        {"select * from 会计科目", "是否启用", 't', "True"},
        {"select * from 会计科目", "科目名称", 'i', nullptr},
        {"select * from 科目余额表", "数量", 'b', nullptr},
        {"select * from 科目余额表", "数量", 'd', "2"},
        {"select * from 科目余额表", "数量", 't', "2"},
        {"select * from 凭证库", "月编号", 'd', nullptr},
        {"select * from 凭证库", "月编号", 'i', "4"},
        {"select * from 凭证库", "日期", 'D', "2015-12-01"},
        {"select * from 凭证库", "日期", 'i', nullptr},
        {"select * from 基本信息", "金额小数位数", 'i', "2"},  // T54: as Jet would have stored it
        {"select * from 基本信息", "科目确认", 'i', nullptr},  // beyond an integer: overflow
        {"select * from 凭证临时", "页号", 'i', nullptr},
        {"select * from 基本信息", "启用日期", 't', ""},        // NULL as text
        {"select * from 基本信息", "启用日期", 'D', nullptr},
        {"select count(*) as zs from 凭证库", "zs", 'i', "1"},
        {"select count(*) as zs from 凭证库", "zs", 'd', "1"},
        {"select MAX(月编号) as ybh from 凭证库 where 月编号=9", "ybh", 'i', nullptr},  // T39
        {"select max(凭证日期) as rq from 明细账", "rq", 'D', nullptr},                // T40, no rows
        {"select max(日期) as rq from 凭证库", "rq", 'D', "2015-12-01"},               // T40
        {"select max(日期) as rq from 凭证库", "rq", 'b', nullptr},
        {"select sum(借方金额1) as s from 凭证库 where 月编号=9", "s", 'd', nullptr},   // T33 over no rows
        {"select sum(借方金额1) as s from 凭证库 where 月编号=9", "s", 't', ""},
        {"select * from 凭证库 where 月编号=9", "月编号", 'i', nullptr},                // no row
        {"select * from 凭证库 where 月编号=9", "月编号", 't', nullptr},
        {"select * from 凭证库", "无此列", 't', nullptr},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(rs.open(QString::fromUtf8(k.sql))) << k.sql;
        const QString f = QString::fromUtf8(k.field);
        // got stays "unchanged" on a refused read and becomes "changed" if the refused read still
        // altered its variable, so the second expectation catches reads that write before failing.
        // For example, read_int on the 3000000000 page number must return false and leave i at
        // -99.
        QString got = "unchanged", t = got;
        int i = -99;
        double d = -99;
        bool b = false;
        OleDate day = -99;
        bool ok = false;
        switch (k.kind) {
        case 't': ok = rs.read_text(f, t), got = ok ? t : got; break;
        case 'i': ok = rs.read_int(f, i), got = ok ? QString::number(i) : (i == -99 ? got : "changed"); break;
        case 'd': ok = rs.read_double(f, d), got = ok ? QString::number(d) : (d == -99 ? got : "changed"); break;
        // The bool marker is false, so a refused read that set b to true shows up as "changed".
        case 'b': ok = rs.read_bool(f, b), got = ok ? QString::number(b) : (!b ? got : "changed"); break;
        case 'D': ok = rs.read_date(f, day), got = ok ? platform::text::ole_to_iso(day) : (day == -99 ? got : "changed"); break;
        }
        EXPECT_EQ(ok, k.want != nullptr) << k.sql << " / " << k.field << " / " << k.kind;
        EXPECT_EQ(got, k.want ? QString::fromUtf8(k.want) : QString("unchanged")) << k.sql << " / " << k.field;
    }
}

TEST_F(RecordsetTest, ExposesDigitLedFieldNames) {  // T34
    ASSERT_TRUE(exec("insert into 账龄分析表3(科目) values('a')"));
    ASSERT_TRUE(exec("update 账龄分析表3  set 1月内=1500 where 科目='a'"));
    ASSERT_TRUE(rs.open("select * from 账龄分析表3 order by 科目"));
    // The table has eight fields; positions 2 and 6 hold names that start with a digit, and a
    // typed read by such a name still finds its column.
    ASSERT_EQ(rs.field_count(), 8);
    EXPECT_EQ(rs.field_name(2), "1月内");
    EXPECT_EQ(rs.field_name(6), "1012月");
    double v = 0;
    EXPECT_TRUE(rs.read_double("1月内", v));
    EXPECT_EQ(v, 1500);
}

// R4: the renumbering loop: the snapshot keeps its opening order while the
// numbers change; moving on stores a changed row; the last needs update().
TEST_F(RecordsetTest, RenumberingStoresEachRowOnMove) {
    // Four March 2015 rows, read in date order, come out as (2, Mar 1, page 1), (2, Mar 1, page
    // 2), (3, Mar 3), (1, Mar 5).
    for (const char* v : {"(1,#2015-3-5#,1)", "(2,#2015-3-1#,1)", "(2,#2015-3-1#,2)", "(3,#2015-3-3#,1)"})
        ASSERT_TRUE(exec(QString("insert into 凭证库(月编号,日期,页号) values") + v));
    ASSERT_TRUE(rs.open("select * from 凭证库 where YEAR(日期)=2015 and MONTH(日期)=3 order by 日期,月编号,页号"));
    int number = 0, last = -1;
    OleDate last_day = -1;
    QStringList seen;
    // Tracing the loop: old numbers 2, 2, 3, 1 give new numbers 1, 1, 2, 3. Comparisons use the
    // snapshot's old values even after each write, and the final query in rowid order shows 3, 1,
    // 1, 2.
    for (; !rs.eof(); rs.move_next()) {
        int old = 0;
        OleDate day = 0;
        ASSERT_TRUE(rs.read_int("月编号", old));
        ASSERT_TRUE(rs.read_date("日期", day));
        if (old != last || day != last_day) ++number;
        last = old, last_day = day;
        seen << QString::number(old);
        ASSERT_TRUE(rs.write_int("月编号", number));
    }
    // Moving on stored the first three rows; the last row's write is stored only by this update.
    EXPECT_TRUE(rs.update());
    EXPECT_EQ(seen, (QStringList{"2", "2", "3", "1"}));
    EXPECT_EQ(query("select 月编号,页号 from 凭证库"), (QStringList{"3|1", "1|1", "1|2", "2|1"}));
}

// R5: the posting loop with an explicit update after the last page.
TEST_F(RecordsetTest, PostingLoopMarksEveryPage) {
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(exec(QString("insert into 凭证库(月编号,页号,登账) values(%1,1,'-')").arg(i)));
    ASSERT_TRUE(rs.open("select *  from 凭证库 where 登账='-' order by 月编号,页号"));
    for (; !rs.eof(); rs.move_next()) ASSERT_TRUE(rs.write_text("登账", "张三"));
    EXPECT_TRUE(rs.update());
    EXPECT_EQ(query("select 登账 from 凭证库"), (QStringList{"张三", "张三", "张三"}));
}

// R6: a new row through a table recordset; writes convert to the column kinds.
TEST_F(RecordsetTest, AddsRowsConvertingToTheColumnKinds) {
    ASSERT_TRUE(rs.open_table("凭证库"));
    for (int page = 1; page <= 2; ++page) {
        ASSERT_TRUE(rs.add_new());
        EXPECT_TRUE(rs.write_int("月编号", 7));
        // 42339.75 is 2015-12-01 with a time part. The query shows only the date, and the unset
        // amount and summary come back as 0 and an empty string.
        EXPECT_TRUE(rs.write_date("日期", 42339.75));  // 2015-12-01 with a time part
        EXPECT_TRUE(rs.write_text("附件数", "3"));
        EXPECT_TRUE(rs.write_double("页号", page));
        EXPECT_TRUE(rs.update());
    }
    EXPECT_EQ(query("select 月编号,日期,附件数,页号,借方金额1,摘要1 from 凭证库"),
              (QStringList{"7|2015-12-01|3|1|0|", "7|2015-12-01|3|2|0|"}));
    EXPECT_EQ(rs.record_count(), 2);  // read with the table on first use

    platform::db::clear_sql_error_text();
    // A third row: bad values are refused and reported, then valid ones are written and stored.
    ASSERT_TRUE(rs.add_new());
    EXPECT_FALSE(rs.write_text("附件数", "abc"));
    EXPECT_FALSE(rs.write_text("附件数", ""));
    EXPECT_FALSE(rs.write_bool("日期", true));
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    // Non-finite numbers, 1e30 and 3000000000 cannot go into the integer attachment count.
    for (const char* bad : {"inf", "nan", "1e30", "3000000000"}) EXPECT_FALSE(rs.write_text("附件数", bad)) << bad;
    EXPECT_FALSE(rs.write_double("附件数", 1e30));
    EXPECT_FALSE(rs.write_text("借方金额1", "nan"));
    // An impossible day, a year out of range and a day out of range are each refused as dates.
    for (const char* bad : {"2015-2-30", "99999999999-1-1", "2015-1-99999999999"})
        EXPECT_FALSE(rs.write_text("日期", bad)) << bad;
    EXPECT_TRUE(rs.write_text("日期", "2015年3月4日"));
    EXPECT_TRUE(rs.write_bool("月编号", true));
    EXPECT_TRUE(rs.update());
    OleDate day = 0;
    EXPECT_TRUE(rs.read_date("日期", day));
    EXPECT_EQ(platform::text::ole_to_iso(day), "2015-03-04");
    EXPECT_EQ(rs.record_count(), 3);
}

TEST_F(RecordsetTest, NewRowOfAnOpenQueryBecomesCurrentWithDefaults) {
    ASSERT_TRUE(exec("insert into 辅助(名称) values('a')"));
    // After update, the new row of a query becomes current, with an empty string in the column
    // left unset. The apostrophe in the name is stored as written.
    ASSERT_TRUE(rs.open("select * from 辅助"));
    ASSERT_TRUE(rs.add_new());
    ASSERT_TRUE(rs.write_text("名称", "O'Neil"));
    ASSERT_TRUE(rs.update());
    EXPECT_EQ(rs.record_count(), 2);
    QString name, cls = "x";
    EXPECT_TRUE(rs.read_text("名称", name));
    EXPECT_TRUE(rs.read_text("所在分类", cls));
    EXPECT_EQ(name, "O'Neil");
    EXPECT_EQ(cls, "");
}

TEST_F(RecordsetTest, NewRowOfATableBecomesCurrent) {
    ASSERT_TRUE(exec("insert into 辅助(名称) values('a')"));
    ASSERT_TRUE(rs.open_table("辅助"));
    ASSERT_TRUE(rs.add_new());
    ASSERT_TRUE(rs.write_text("名称", "b"));
    ASSERT_TRUE(rs.update());
    QString name;
    EXPECT_TRUE(rs.read_text("名称", name));
    EXPECT_EQ(name, "b");
    // Writing after update changes the new row. The following move_next stores that write and
    // reaches the end, since the new row is last.
    ASSERT_TRUE(rs.write_text("所在分类", "x"));  // and changing it changes that row
    rs.move_next();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(query("select 名称,所在分类 from 辅助"), (QStringList{"a|", "b|x"}));
}

// R7: find forward; not found is the end.
TEST_F(RecordsetTest, FindsForwardByCriteria) {
    for (const char* u : {"李四", "张三", "O''Neil"})
        ASSERT_TRUE(exec(QString("insert into 用户(用户名,权限) values('%1',1)").arg(u)));
    ASSERT_TRUE(rs.open_table("用户"));
    rs.move_first();
    EXPECT_TRUE(rs.find("用户名='张三'"));
    QString name;
    EXPECT_TRUE(rs.read_text("用户名", name));
    EXPECT_EQ(name, "张三");
    rs.move_first();
    EXPECT_TRUE(rs.find("用户名 = 'O''Neil'"));
    EXPECT_FALSE(rs.eof());
    rs.move_first();
    // A criterion that matches nothing still returns true and leaves the recordset at its end.
    EXPECT_TRUE(rs.find("用户名='无此人'"));
    EXPECT_TRUE(rs.eof());
    rs.move_first();
    // All three users have 权限 1, so the search from the first row stops at the first row in table
    // order.
    EXPECT_TRUE(rs.find("权限=1"));
    EXPECT_TRUE(rs.read_text("用户名", name));
    EXPECT_EQ(name, "李四");
    // Criteria that cannot be evaluated return false: an unclosed quote, an unknown column, or a
    // date out of range.
    EXPECT_FALSE(rs.find("用户名='x"));
    EXPECT_FALSE(rs.find("无此列='x'"));
    EXPECT_FALSE(rs.find("用户名=#99999999999-1-1#"));
}

// R8: deleting the current row of a query on one table.
TEST_F(RecordsetTest, DeletesTheCurrentRow) {
    for (const char* n : {"W", "X", "Y"}) ASSERT_TRUE(exec(QString("insert into 会计科目(科目名称) values('%1')").arg(n)));
    ASSERT_TRUE(rs.open("select * from 会计科目  where  科目名称='X'"));
    EXPECT_TRUE(rs.delete_current());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(query("select 科目名称 from 会计科目"), (QStringList{"W", "Y"}));
}

// R9: moving past the end is harmless.
TEST_F(RecordsetTest, MovingPastTheEndStaysThere) {
    ASSERT_TRUE(exec("insert into 辅助(名称) values('a')"));
    ASSERT_TRUE(rs.open("select * from 辅助"));
    rs.move_next();
    rs.move_next();
    rs.move_next();
    EXPECT_TRUE(rs.eof());
    rs.move_first();
    EXPECT_FALSE(rs.eof());
}

TEST_F(RecordsetTest, RefusesChangesItCannotPlace) {
    ASSERT_TRUE(exec("insert into 明细账(科目,借方) values('a',1)"));
    // A grouped query has no single row to write to, so writing, adding and deleting are all
    // refused with a message.
    ASSERT_TRUE(rs.open("select 科目,sum(借方) as s from 明细账 group by 科目"));
    platform::db::clear_sql_error_text();
    EXPECT_FALSE(rs.write_double("s", 5));
    EXPECT_FALSE(rs.add_new());
    EXPECT_FALSE(rs.delete_current());
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    ASSERT_TRUE(rs.open("select 科目,借方*2 as x from 明细账"));
    EXPECT_FALSE(rs.write_double("x", 5));  // a computed column of an updatable query
    EXPECT_TRUE(rs.write_text("科目", "b"));
    EXPECT_TRUE(rs.update());
    EXPECT_EQ(query("select 科目 from 明细账"), QStringList{"b"});
}

// Optimistic locking: a row deleted by another statement since the open
// cannot be changed or deleted, and the caller hears so.
TEST_F(RecordsetTest, RowGoneSinceOpenCannotBeChanged) {
    ASSERT_TRUE(exec("insert into 辅助(名称) values('a')"));
    ASSERT_TRUE(exec("insert into 辅助(名称) values('b')"));
    ASSERT_TRUE(rs.open("select * from 辅助"));
    // The first row is removed through the connection after the open. The recordset still shows
    // it, but it can no longer be stored or deleted.
    ASSERT_TRUE(exec("delete * from 辅助 where 名称='a'"));
    platform::db::clear_sql_error_text();
    // The write itself is accepted; the missing row is found only when update tries to store it.
    ASSERT_TRUE(rs.write_text("名称", "x"));
    EXPECT_FALSE(rs.update());
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    platform::db::clear_sql_error_text();
    EXPECT_FALSE(rs.delete_current());
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    rs.move_next();
    EXPECT_TRUE(rs.write_text("名称", "y"));  // the row still there changes as before
    EXPECT_TRUE(rs.update());
    EXPECT_EQ(query("select 名称 from 辅助"), QStringList{"y"});
}

TEST_F(RecordsetTest, TakesBoundParameters) {
    ASSERT_TRUE(c.execute("insert into 用户(用户名,密码,权限) values(?,?,?)", {"O'Neil", "pa'ss", 1}));
    // Bound values containing apostrophes are matched and returned exactly.
    ASSERT_TRUE(rs.open("select * from 用户 where 用户名=?", {"O'Neil"}));
    QString pw;
    EXPECT_TRUE(rs.read_text("密码", pw));
    EXPECT_EQ(pw, "pa'ss");
    EXPECT_FALSE(rs.open("select * from 用户 where 用户名=?"));  // a parameter left unbound
}

}  // namespace
}  // namespace dbtest
