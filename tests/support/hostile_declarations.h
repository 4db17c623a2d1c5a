#pragma once
// Year data sets that look like the template's at a glance but that SQLite
// reads otherwise: the program's later writes to a table fail (every
// posting, every voucher, or the enabling of the set) or do something else
// until another restore. Each is made by running `sql` on a copy of the
// template or of a set, and must be refused with `problem` in the reason.
namespace testsupport {

struct HostileDeclaration {
    const char* label;
    const char* sql;
    const char* problem;
};

inline constexpr HostileDeclaration kHostileDeclarations[] = {
    // Constraints behind comments that hold a quote, a backquote or a
    // bracket: a reader that takes the quote for the start of a name or a
    // string no longer sees the constraint. (On a table without rows: rows
    // that break a constraint would be found by the check of the file's
    // pages.)
    {"a CHECK behind comments holding a quote",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '出库单号 INTEGER DEFAULT 0', "
     "'出库单号 INTEGER DEFAULT 0, 附注 TEXT /* '' */ CHECK (0) /* '' */') where name='凭证库';",
     "数据表 凭证库 的定义与模板不同"},
    {"NOT NULL behind comments holding a backquote",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '出库单号 INTEGER DEFAULT 0', "
     "'出库单号 INTEGER DEFAULT 0, 附注 TEXT /* ` */ NOT NULL /* ` */') where name='凭证库';",
     "数据表 凭证库 的定义与模板不同"},
    {"a CHECK behind comments holding brackets",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '出库单号 INTEGER DEFAULT 0', "
     "'出库单号 INTEGER DEFAULT 0, 附注 TEXT /* [ */ CHECK (0) /* ] */') where name='凭证库';",
     "数据表 凭证库 的定义与模板不同"},
    {"NOT NULL behind line comments holding a quote",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '出库单号 INTEGER DEFAULT 0', "
     "'出库单号 INTEGER DEFAULT 0, 附注 TEXT -- ''\n NOT NULL -- ''\n') where name='凭证库';",
     "数据表 凭证库 的定义与模板不同"},
    {"an added column whose default calls an unknown function",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '出库单号 INTEGER DEFAULT 0', "
     "'出库单号 INTEGER DEFAULT 0, 附注 TEXT DEFAULT (甲乙())') where name='凭证库';",
     "数据表 凭证库 的定义与模板不同"},
    {"an added column whose default overflows when computed",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '余额 DOUBLE DEFAULT 0', "
     "'余额 DOUBLE DEFAULT 0, 附注 DEFAULT (abs(-9223372036854775807 - 1))') where name='明细账';",
     "数据表 明细账 的定义与模板不同"},
    // Indexes: one that refuses a second row of an account, and two whose
    // expressions no connection of the program can compute.
    {"a unique index", "create unique index 唯一 on 明细账(科目);", "数据表 明细账 的定义与模板不同"},
    {"a partial index over an unknown function",
     "create index 部分 on 明细账(科目) where abs(借方) >= 0; PRAGMA writable_schema=ON; "
     "update sqlite_master set sql=replace(sql, 'abs(', '甲乙(') where name='部分';",
     "数据表 明细账 的定义与模板不同"},
    {"an index over an unknown function",
     "create index 表达式 on 明细账(abs(借方)); PRAGMA writable_schema=ON; "
     "update sqlite_master set sql=replace(sql, 'abs(', '甲乙(') where name='表达式';",
     "数据表 明细账 的定义与模板不同"},
    // The enabling copies 账务初始化 into 科目余额表 with "select *": a column
    // more in one of them makes the copy fail.
    {"a column added to one of two tables copied whole into each other",
     "alter table 科目余额表 add column 附注 TEXT;", "数据表 科目余额表 的定义与模板不同"},
    // The one form of added column that only the rule for added columns
    // stops: SQLite compiles no halt for it, and every later insert into the
    // ledger is dropped without a word.
    {"an added column NOT NULL that drops the row",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '余额 DOUBLE DEFAULT 0', "
     "'余额 DOUBLE DEFAULT 0, 附注 TEXT NOT NULL ON CONFLICT IGNORE DEFAULT NULL') where name='明细账';",
     "数据表 明细账 的定义与模板不同"},
    // A collation that only a Unicode folding takes for GBK (its K is a
    // Kelvin sign): SQLite knows no such collation, and every comparison of
    // the column fails.
    {"a collation named like GBK but for a Kelvin sign",
     "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '用户名 TEXT COLLATE GBK', "
     "'用户名 TEXT COLLATE \"GB\u212A\"') where name='用户';",
     "数据表 用户 的定义与模板不同"},
    // Triggers and views that SQLite loads whatever the check makes of
    // them: one that a later table's name folds onto outside ASCII (SQLite
    // folds only ASCII letters), and rows whose type text is in capitals
    // (SQLite goes by the statement).
    {"a trigger hidden behind a table whose name folds onto its own",
     "create trigger \"É\" after insert on 凭证库 begin delete from 会计科目; end; create table \"é\"(x);",
     "触发器 É"},
    {"a trigger typed in capitals",
     "create trigger 乘十 after insert on 明细账 begin update 明细账 set 借方 = 借方 * 10 where 编号 = new.编号; "
     "end; PRAGMA writable_schema=ON; update sqlite_master set type='TRIGGER' where name='乘十';",
     "触发器 乘十"},
    {"a view typed in capitals",
     "create view 科目视图 as select * from 会计科目; PRAGMA writable_schema=ON; "
     "update sqlite_master set type='VIEW' where name='科目视图';",
     "视图 科目视图"},
    // An index whose entries disagree with its table: rows changed while
    // the index was out of the schema. Only a comparison of the index with
    // the table finds it; the ledger would read through it rows the table
    // no longer holds.
    {"an index left stale",
     "insert into 明细账(凭证日期, 科目, 借方) values('2015-11-02', '库存现金', 5); "
     "create temp table 留存 as select * from sqlite_master where name = '明细账_科目_凭证日期'; "
     "PRAGMA writable_schema=ON; delete from sqlite_master where name = '明细账_科目_凭证日期'; "
     "PRAGMA writable_schema=RESET; update 明细账 set 科目 = '银行存款' where 科目 = '库存现金'; "
     "PRAGMA writable_schema=ON; insert into sqlite_master select * from 留存; PRAGMA writable_schema=RESET;",
     "数据库文件已损坏"},
    // Tables that never reuse a row's number refuse new rows once the
    // largest integer is given out.
    {"the ledger's numbers used up", "insert into 明细账(编号, 科目) values(9223372036854775807, '1001');",
     "数据表 明细账 的编号已用尽"},
    {"the general ledger's sequence at its end",
     "insert into sqlite_sequence(name, seq) values('总账库', 9223372036854775807);", "数据表 总账库 的编号已用尽"},
};

}  // namespace testsupport
