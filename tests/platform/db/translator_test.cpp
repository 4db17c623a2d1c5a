// Translation where the text itself is the point, the registered functions,
// and the local date of date().
#include <QDate>

#include <cstdlib>
#include <ctime>

#include "db_fixture.h"
#include "platform/db/jet_translator.h"
#include "platform/text/clock.h"

namespace dbtest {
namespace {

using platform::db::TranslationMode;
using platform::db::translate_jet_uncached;

// Each case pairs Jet text with the exact SQLite text expected in Statement mode, spaces included.
// Plain selects gain ORDER BY rowid; grouped ones are ordered by their keys, and distinct ones by
// position. A count(*) without grouping gains nothing. Double-quoted strings become single-quoted,
// with apostrophes doubled. A name starting with a digit is quoted. Unqualified year and date()
// become jet_ functions, while T.left and date(d) are kept. Division gains `* 1.0`, so 5/2 gives
// 2.5, not 2.
TEST(JetTranslator, RewritesWhatSqliteReadsDifferently) {
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    const Case cases[] = {
        {"update 报表临时1 a,(SELECT 科目 FROM 明细账) b set a.借方=b.借方,a.贷方=0 where a.科目=b.科目",
         "update 报表临时1 AS a set 借方=b.借方,贷方=0  FROM (SELECT 科目 FROM 明细账) b  where a.科目=b.科目"},
        {"UPDATE T AS a, U AS b SET a.x = b.y", "UPDATE T AS a SET x = b.y FROM  U AS b  "},
        {"select * from T where d=#2015-1-2#", "select * from T where d='2015-01-02' ORDER BY rowid"},
        {"select a,b from T group by a,b", "select a,b from T group by a,b ORDER BY a,b"},
        {"select distinct a,b from T", "select distinct a,b from T ORDER BY 1,2"},
        {"select count(*) from T", "select count(*) from T"},
        {"select x from T where s=\"it's\"", "select x from T where s='it''s' ORDER BY rowid"},
        {"select x from T where s=\"a\"\"b\" and t='c''d'", "select x from T where s='a\"b' and t='c''d' ORDER BY rowid"},
        {"select 1月内 from T order by x", "select \"1月内\" from T order by x"},
        {"select year(d), T.left(x), date(), date(d) from T order by 1",
         "select jet_year(d), T.left(x), jet_date(), date(d) from T order by 1"},
        {"select 5/2 from T order by 1", "select 5 * 1.0 / 2 from T order by 1"},
    };
    for (const Case& k : cases) {
        // translate_jet_uncached bypasses the cache that translate_jet uses.
        const auto t = translate_jet_uncached(k.jet, TranslationMode::Statement);
        EXPECT_TRUE(t.ok) << k.jet << ": " << t.error;
        EXPECT_EQ(t.sql, k.sqlite) << k.jet;
    }
}

// A select on one base table, with no grouping, aggregate, DISTINCT, second table or subquery, is
// updatable. `table` gives its name without brackets, and only then does the SQL carry the hidden
// __rowid__ column.
TEST(JetTranslator, RecordsetsOnOneTableCarryTheRowid) {
    struct Case {
        const char* jet;
        bool updatable;
        const char* table;
    };
    const Case cases[] = {
        {"select *  from 凭证库 where 月编号=1 order by 页号", true, "凭证库"},
        {"select a.* from [凭证 库] a", true, "凭证 库"},
        {"select 科目, sum(借方) from 明细账 group by 科目", false, ""},
        {"select count(*) as n from 明细账", false, ""},
        {"select distinct 科目 from 明细账", false, ""},
        {"select a.* from 凭证库 a, 凭证临时 b where a.月编号=b.月编号", false, ""},
        {"select * from (select 科目 from 明细账) order by 科目", false, ""},
    };
    for (const Case& k : cases) {
        const auto t = translate_jet_uncached(k.jet, TranslationMode::Recordset);
        ASSERT_TRUE(t.ok) << k.jet;
        EXPECT_EQ(t.updatable, k.updatable) << k.jet;
        EXPECT_EQ(t.table, k.table) << k.jet;
        EXPECT_EQ(t.sql.find("__rowid__") != std::string::npos, k.updatable) << t.sql;
    }
}

// The hidden rowid leads the select list: positions in ORDER BY still name
// the columns the program selected.
TEST_F(DbTest, RecordsetOrderByPositionIgnoresTheHiddenRowid) {
    ASSERT_TRUE(exec("insert into 辅助(名称,所在分类) values('b','1')"));
    ASSERT_TRUE(exec("insert into 辅助(名称,所在分类) values('a','2')"));
    // With the hidden rowid first, position 1 must still mean 名称, so 'a' comes before 'b'.
    EXPECT_EQ(query("select 名称,所在分类 from 辅助 order by 1"), (QStringList{"a|2", "b|1"}));
    EXPECT_EQ(query("select 名称,所在分类 from 辅助 order by 2 desc, 1"), (QStringList{"a|2", "b|1"}));
    EXPECT_EQ(query("select 名称,所在分类 from 辅助 order by 所在分类"), (QStringList{"b|1", "a|2"}));
    // A position too large for any number is not taken as a position: the query still returns both
    // rows.
    EXPECT_EQ(query("select 名称 from 辅助 order by 99999999999999999999").size(), 2);  // no position
}

// Grouped rows come back in the order of their keys, with HAVING too.
TEST_F(DbTest, GroupedRowsWithHavingComeInKeyOrder) {
    // Rows go in as c, a, b, so key order differs from insertion order.
    for (const char* k : {"c", "a", "b"}) ASSERT_TRUE(exec(QString("insert into 明细账(科目,借方) values('%1',1)").arg(k)));
    const auto t = translate_jet_uncached("select 科目, sum(借方) as s from 明细账 group by 科目 having sum(借方)>0",
                                          TranslationMode::Statement);
    // The ORDER BY on the group key is added even when a HAVING clause comes after GROUP BY.
    EXPECT_NE(t.sql.find("ORDER BY 科目"), std::string::npos) << t.sql;
    EXPECT_EQ(query("select 科目, sum(借方) as s from 明细账 group by 科目 having sum(借方)>0"),
              (QStringList{"a|1", "b|1", "c|1"}));
}

// Unclosed quotes, brackets and dates, a month of 13, a two-digit year, a second statement, the
// `!` operator and a `$1` parameter are each refused with a non-empty error; the SQL is printed
// only to diagnose a failure.
TEST(JetTranslator, RefusesBrokenTextWithoutRepairingIt) {
    for (const char* jet : {"select 'abc from T", "select \"abc from T", "select [abc from T", "select #2015-1-1 from T",
                            "select #2015-13-1# from T", "select #15-1-1# from T", "select a from T; delete from T",
                            "select a ! b from T", "select a from T where b=$1"}) {
        const auto t = translate_jet_uncached(jet, TranslationMode::Statement);
        EXPECT_FALSE(t.ok) << jet << " → " << t.sql;
        EXPECT_FALSE(t.error.empty()) << jet;
    }
}

// Date literals that are not a day of the calendar, however long or odd,
// are refused without arithmetic on their digits going astray.
TEST(JetTranslator, RefusesHostileDateLiterals) {
    // Numbers beyond integer ranges, three-digit months or days, signs, missing or extra parts,
    // impossible days such as 2015-2-29 and 2015-4-31, zeros, spaces, fullwidth digits, slashes
    // and an unclosed literal all give the same message.
    for (const char* literal :
         {"#99999999999-1-1#", "#2015-99999999999-1#", "#2015-1-99999999999#", "#99999-1-1#", "#2015-001-1#",
          "#2015-1-001#", "#2147483648-1-1#", "#18446744073709551616-1-1#", "#--#", "##", "#-2015-1-1#",
          "#2015-1-1-1#", "#2015-1-#", "#2015--1#", "#2015-2-29#", "#2015-4-31#", "#2015-0-1#", "#2015-1-0#",
          "#2015 -1-1#", "#2015-1-1 #", "#２０１５-1-1#", "#2015/1/1#", "#2015-1-1"}) {
        const std::string jet = std::string("select 1 from T where d=") + literal;
        const auto t = translate_jet_uncached(jet, TranslationMode::Statement);
        EXPECT_FALSE(t.ok) << literal << " → " << t.sql;
        EXPECT_EQ(t.error, "Syntax error in date in query expression.") << literal;
    }
    // Accepted: a leap day, the largest four-digit year, and a month and day already padded to two
    // digits.
    for (const auto& [literal, stored] : {std::pair{"#2016-2-29#", "'2016-02-29'"}, {"#9999-12-31#", "'9999-12-31'"},
                                          {"#2015-01-09#", "'2015-01-09'"}}) {
        const auto t = translate_jet_uncached(std::string("select ") + literal, TranslationMode::Statement);
        ASSERT_TRUE(t.ok) << literal;
        EXPECT_EQ(t.sql, std::string("select ") + stored);
    }
}

// Whatever the text, the translation adds no comment, no statement separator
// and no open quote that the text did not have: "--" and "/*" are two
// operators, and a division cannot glue to its neighbours.
TEST(JetTranslator, NeverMakesCommentsOrSeparators) {
    auto has_structure = [](const std::string& sql) {
        char quote = 0;
        for (size_t i = 0; i < sql.size(); ++i) {
            const char ch = sql[i];
            if (quote) {
                if (ch == quote) quote = 0;  // a doubled quote closes and opens again
            } else if (ch == '\'' || ch == '"') {
                quote = ch;
            } else if (ch == ';' || sql.compare(i, 2, "--") == 0 || sql.compare(i, 2, "/*") == 0) {
                return true;
            }
        }
        return quote != 0;
    };
    // These mix slashes with minus signs, stars, spaces, brackets and comment-like text inside
    // strings, in Statement and Recordset modes alike.
    for (const char* jet :
         {"select a//b from T", "select a/*b*/ from T", "select a/-b from T", "select -a/-b from T", "select a--b from T",
          "select a---b from T", "select a/ /b from T", "select a/ *b from T", "select 8//2", "select a*/b from T",
          "select a/(b/c) from T", "select a / b / c from T", "select '/*' & x/y from T where z='--'",
          "select \"a;b\"/2 from T", "update T set v=8//2 where id=1", "select [a/b]/c from T",
          "select 1/2;", "update T a, U b set a.x=b.y/-b.z where a.k=b.k", "delete a.* from T a where x/-1=-2",
          "select x from T where y=1/-/2"}) {
        for (TranslationMode mode : {TranslationMode::Statement, TranslationMode::Recordset}) {
            const auto t = translate_jet_uncached(jet, mode);
            // Only successful translations are scanned; a failed one is never run.
            if (t.ok) {
                EXPECT_FALSE(has_structure(t.sql)) << jet << " → " << t.sql;
            }
            // The cached path must agree with the uncached one on every input, failures included.
            const auto cached = platform::db::translate_jet(jet, mode);
            EXPECT_EQ(cached->ok, t.ok) << jet;
            EXPECT_EQ(cached->sql, t.sql) << jet;
        }
    }
}

TEST(JetTranslator, KeepsTextsMetAgain) {
    bool repeated = true;
    // The third argument reports whether the same text and mode were translated before.
    const auto a = platform::db::translate_jet("select y from T", TranslationMode::Statement, &repeated);
    EXPECT_FALSE(repeated);
    const auto b = platform::db::translate_jet("select y from T", TranslationMode::Statement, &repeated);
    EXPECT_TRUE(repeated);
    const auto c = platform::db::translate_jet("select y from T", TranslationMode::Statement, &repeated);
    EXPECT_TRUE(repeated);
    // Repeated lookups return the same shared object.
    EXPECT_EQ(b.get(), c.get());
    EXPECT_EQ(a->sql, c->sql);
    // On a single table, the Recordset translation is updatable.
    const auto r = platform::db::translate_jet("select y from T", TranslationMode::Recordset, &repeated);
    EXPECT_FALSE(repeated);  // each mode has its own translation
    EXPECT_TRUE(r->updatable);
}

// Jet refuses "8//2"; here it fails too, and cannot turn the rest of the
// statement into a comment that widens the change to every row.
TEST_F(DbTest, DoubleSlashFailsAndChangesNothing) {
    // Three rows, each with 借方 1.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(exec("insert into 明细账(借方) values(1)"));
    // Both updates fail and leave every row at 1.
    EXPECT_FALSE(exec("update 明细账 set 借方=8//2 where 编号=1"));
    EXPECT_FALSE(exec("update 明细账 set 借方=8/*2 where 编号=1"));
    EXPECT_EQ(query("select 借方 from 明细账"), (QStringList{"1", "1", "1"}));
    // Division by a negated number is accepted; 8/-2 gives -4, and only one row changes.
    EXPECT_TRUE(exec("update 明细账 set 借方=8/-2 where 编号=1"));
    EXPECT_EQ(query("select 借方 from 明细账"), (QStringList{"-4", "1", "1"}));
}

// The DbTest fixture under another name.
class JetFunctions : public DbTest {};

// date() and now() give the date on the program's clock.
TEST_F(JetFunctions, DateAndNowFollowTheProgramsClock) {
    ASSERT_TRUE(exec("insert into 基本信息(单位名称) values('x')"));
    // The fixed clock is seconds before midnight, and both date() and now() show the fixed day.
    platform::text::set_fixed_now(QDateTime(QDate(2015, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(query("select date() as d, now() as n from 基本信息"), QStringList{"2015-12-31|2015-12-31"});
    ASSERT_TRUE(exec("insert into 账龄分析表(凭证日期) values(#2015-11-30#)"));
    ASSERT_TRUE(exec("UPDATE 账龄分析表 SET 天数 = DateDiff('d',凭证日期,date())"));
    // 30 November to 31 December 2015 counts as 31 days.
    EXPECT_EQ(query("select 天数 from 账龄分析表"), QStringList{"31"});
    platform::text::set_fixed_now(QDateTime(QDate(2016, 2, 29), QTime(0, 0)));
    EXPECT_EQ(query("select date() as d from 基本信息"), QStringList{"2016-02-29"});
    // After reset_clock, date() follows the system's local date again.
    platform::text::reset_clock();
    EXPECT_EQ(query("select date() as d from 基本信息"), QStringList{QDate::currentDate().toString(Qt::ISODate)});
}

// Each expression is selected from the one row of 基本信息. A failed query reads as "<failed>", and a
// NULL as an empty string.
TEST_F(JetFunctions, BehaveAsJetsAndTheSystemRounding) {
    ASSERT_TRUE(exec("insert into 基本信息(单位名称) values('x')"));
    struct Case {
        const char* expr;
        const char* value;  // nullptr: the query fails
    };
    // mid('主营业务收入\甲产品',8) starts at 甲, the eighth character after six characters and a backslash.
    // instr finds the backslash at position 5. Halves round away from zero, so 2.5→3, -2.5→-3 and
    // 1.005→1.01. datediff 'd' over 2015-1-1 to 2015-3-1 is 31+28=59. 'm' counts month boundaries,
    // December to February giving 2, and 'h' is refused. 1/0 is NULL, 7--2 is 9, and iif does not
    // fail on the branch it does not choose.
    const Case cases[] = {
        {"left('库存现金',2)", "库存"},
        {"left('ab',5)", "ab"},
        {"left('ab',-1)", nullptr},
        {"mid('主营业务收入',8)", ""},
        {"mid('主营业务收入\\甲产品',8)", "甲产品"},
        {"mid('abc',2,1)", "b"},
        {"mid('abc',0)", nullptr},
        {"instr('应交税费\\应交增值税','\\')", "5"},
        {"instr('abc','z')", "0"},
        {"instr(3,'abcabc','a')", "4"},
        {"instr(0,'a','a')", nullptr},
        {"instr(null,'a')", ""},
        {"round(0.125,2)", "0.13"},
        {"round(0.375,2)", "0.38"},
        {"round(1.005,2)", "1.01"},
        {"round(12.345,2)", "12.35"},
        {"round(-0.125,2)", "-0.13"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},
        {"year(#2015-12-1#)", "2015"},
        {"month('2015-12-01')", "12"},
        {"day('2015-12-01')", "1"},
        {"year('abc')", ""},
        {"year(null)", ""},
        {"datediff('d',#2015-1-1#,#2015-3-1#)", "59"},
        {"datediff('d',#2015-3-1#,#2015-1-1#)", "-59"},
        {"datediff('m',#2014-12-31#,#2015-2-1#)", "2"},
        {"datediff('yyyy',#2014-12-31#,#2015-1-1#)", "1"},
        {"datediff('h',#2015-1-1#,#2015-1-2#)", nullptr},
        {"7/2", "3.5"},
        {"-7/-2", "3.5"},
        {"7/2/2", "1.75"},
        {"7/(1+1)", "3.5"},
        {"1-7/2", "-2.5"},
        {"7/ 2*2", "7"},
        {"6/-(1+2)", "-2"},
        {"7//2", nullptr},
        {"7/*2", nullptr},
        {"7/ /2", nullptr},
        {"7--2", "9"},
        {"1/0", ""},
        {"len('库存')", "2"},
        {"nz(null,5)", "5"},
        {"'1' & '2'", "12"},
        {"iif(1=2,left('a',-1),'ok')", "ok"},
    };
    for (const Case& k : cases) {
        const QStringList rows = query(QStringLiteral("select %1 as x from 基本信息").arg(QString::fromUtf8(k.expr)));
        EXPECT_EQ(rows, k.value ? QStringList{QString::fromUtf8(k.value)} : QStringList{"<failed>"}) << k.expr;
    }
}

// T12 and T13: days are counted to the local date, whatever the UTC date is.
TEST_F(JetFunctions, DateDiffCountsToTheLocalDate) {
    // The TZ setting is saved so it can be restored exactly, including its absence.
    const QByteArray old_tz = qgetenv("TZ");
    const bool had_tz = qEnvironmentVariableIsSet("TZ");
    // The first pass keeps the current zone. The second picks a zone twelve hours from UTC on
    // whichever side gives a different date: in POSIX TZ strings "+12" lies twelve hours west of
    // UTC and "-12" twelve hours east.
    for (const char* tz : {"", "utc-differs"}) {
        if (*tz) {
            const std::time_t now = std::time(nullptr);
            std::tm utc{};
            gmtime_r(&now, &utc);
            // a zone twelve hours away in the direction that changes the date
            qputenv("TZ", utc.tm_hour < 12 ? "XYZ+12" : "XYZ-12");
            // tzset makes the new TZ take effect before localtime_r reads it.
            tzset();
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0.
        const QDate today(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        ASSERT_TRUE(exec("delete * from 账龄分析表"));
        // 30 and 31 days back, and 2 days ahead, expected in insertion order as 30, 31 and -2.
        for (int back : {30, 31, -2})
            ASSERT_TRUE(c.execute("insert into 账龄分析表(凭证日期) values(?)",
                                  {today.addDays(-back).toString(Qt::ISODate)}));
        ASSERT_TRUE(exec("UPDATE 账龄分析表 SET 天数 = DateDiff('d',凭证日期,date())"));
        EXPECT_EQ(query("select 天数 from 账龄分析表"), (QStringList{"30", "31", "-2"})) << tz;
    }
    if (had_tz) qputenv("TZ", old_tz);
    else qunsetenv("TZ");
    // After TZ is restored, tzset makes the original zone take effect again for later tests.
    tzset();
}

}  // namespace
}  // namespace dbtest
