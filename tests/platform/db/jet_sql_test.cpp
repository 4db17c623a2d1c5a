// The program's SQL text (Jet dialect) run on the database: each case seeds
// rows, runs a statement and looks at the tables or a query's rows.
#include <vector>

#include "db_fixture.h"

namespace dbtest {
namespace {

// One row of the table below, run by RunsAsJetWould in field order: seed with setup, optionally
// run stmt and compare its success with ok, then run check and compare its rendered rows with
// expect. Because check always runs, even a case whose statement should fail shows the tables it
// leaves behind.
struct JetCase {
    // Shown by PrintTo in failure messages and turned into the test name by the generator at the
    // end of the file. Every character that is not ASCII alphanumeric becomes '_', so "minus
    // minus" is named minus_minus. Two ids that differ only in such characters would get the same
    // name.
    const char* id;
    // Run in order through exec before anything else, and each one must succeed or the case stops
    // there. Setup may also hold deletes or insert-selects. In T46 three rows are inserted and
    // then deleted before 'd' goes in, and the expected 编号 values 4 and 5 show that the AutoNumber
    // keeps counting past deleted rows.
    std::vector<const char*> setup;
    // When this is nullptr, neither ok nor the error-box text is looked at, and only the check
    // query is compared.
    const char* stmt;  // nullptr: the check query is the case
    // Also decides the error-box check: the last error text must contain the statement exactly
    // when ok is false. T54b expects "set 金额小数位数=12abc" to fail, and its check then shows the
    // value 3 unchanged.
    bool ok;           // the statement succeeds
    // Read back after the statement, so a case can prove a derived value. In T21 the balance is
    // 500 - 0 + 200 - 900 = -200; the first iif gives 0 to 本月期初余额借 and the second gives 200 to
    // 本月期初余额贷, so the row renders as "0|200".
    const char* check;
    // Compared in order with the rows as rows_of renders them, so a case without ORDER BY depends
    // on the table order (T47a expects b, a, c as inserted). {} means no rows. In T45a the NULL
    // 上级科目 makes NOT IN match nothing, while T45b replaces it with '' and gets A\x and B. {""} is
    // one row with an empty field, as MAX over no rows gives in T39.
    std::vector<const char*> expect;  // {"<failed>"}: the check query fails
};

// Prints only the id of a case that gtest shows in a failure message, instead of every field of
// the struct; gtest looks this function up by argument-dependent lookup next to JetCase.
void PrintTo(const JetCase& k, std::ostream* os) { *os << k.id; }

// Must match exactly the marker that DbTest::query returns when the check query itself fails. T16
// (left with a negative length) and T50a (an unknown column) use it to require that the query
// fails.
const char* const kFailed = "<failed>";

const std::vector<JetCase> kCases = {
    {"T1", {"insert into 凭证临时(月编号,页号) values(1,1)", "insert into 凭证临时(月编号,页号) values(1,2)"},
     "delete * from 凭证临时", true, "select count(*) as n from 凭证临时", {"0"}},
    {"T2", {"insert into 明细账(科目) values('应收账款\\甲')", "insert into 明细账(科目) values('应收账款\\乙')"},
     "delete * from 明细账  where  科目='应收账款\\甲'", true, "select 科目 from 明细账", {"应收账款\\乙"}},
    {"T3", {"insert into 凭证临时(页号) values(1)", "insert into 凭证临时(页号) values(2)"},
     "delete from 凭证临时 where 页号=2", true, "select 页号 from 凭证临时", {"1"}},
    {"T3b", {"insert into 凭证临时(页号) values(1)"}, "DELETE a.* from 凭证临时 a where a.页号=1", true,
     "select count(*) as n from 凭证临时", {"0"}},
    {"T4", {},
     "insert into 明细账(凭证日期 ,凭证编号,摘要,科目,数量借,借方,数量贷,贷方)  "
     "values(#2015-1-31#,9999,'本月合计','库存现金',0,0,0,0)",
     true, "select 编号,凭证日期,凭证编号,摘要,科目 from 明细账", {"1|2015-01-31|9999|本月合计|库存现金"}},
    {"T5",
     {"insert into 凭证库(月编号,日期,页号) values(3,#2015-12-1#,2)",
      "insert into 凭证库(月编号,日期,页号) values(3,#2015-12-1#,1)",
      "insert into 凭证库(月编号,日期,页号) values(3,#2015-11-1#,1)"},
     nullptr, true, "select 页号 from 凭证库  where 日期=#2015-12-1# and 月编号=3 order by 页号", {"1", "2"}},
    {"T6a", {}, "insert into 凭证临时(日期) values(#2015-2-30#)", false, "select count(*) as n from 凭证临时", {"0"}},
    {"T6b", {}, "insert into 凭证临时(日期) values(#2015/2/1#)", false, "select count(*) as n from 凭证临时", {"0"}},
    {"T6c", {}, "insert into 凭证临时(日期) values(#abc#)", false, "select count(*) as n from 凭证临时", {"0"}},
    {"T6d", {}, "insert into 凭证临时(日期) values(#2015-1-1)", false, "select count(*) as n from 凭证临时", {"0"}},
    {"T7", {}, "insert into 摘要库(摘要名称,所在分类) values('1#仓库 #2015-1-1# 100%','')", true,
     "select 摘要名称 from 摘要库", {"1#仓库 #2015-1-1# 100%"}},
    {"T8",
     {"insert into 凭证库(日期) values(#2015-12-1#)", "insert into 凭证库(日期) values(#2015-12-20#)",
      "insert into 凭证库(日期) values(#2015-11-3#)", "insert into 凭证库(日期) values(#2014-12-5#)"},
     nullptr, true, "select count(*) as zs  from 凭证库 where  YEAR(日期)=2015 and MONTH(日期)=12", {"2"}},
    {"T9",
     {"insert into 凭证库(月编号,日期) values(2,#2015-3-1#)", "insert into 凭证库(月编号,日期) values(1,#2015-3-1#)",
      "insert into 凭证库(月编号,日期) values(2,#2015-4-1#)", "insert into 凭证库(月编号,日期) values(2,#2014-3-5#)"},
     nullptr, true, "select 月编号,日期 from 凭证库  where month(日期)=3 and  月编号=2",
     {"2|2015-03-01", "2|2014-03-05"}},
    {"T10",
     {"insert into 总账库(凭证日期,摘要) values(#2015-12-31#,'结转下年')",
      "insert into 总账库(凭证日期,摘要) values(#2015-12-31#,'结转下年')",
      "insert into 总账库(凭证日期,摘要) values(#2015-11-30#,'结转下年')",
      "insert into 总账库(凭证日期,摘要) values(#2015-12-31#,'本月合计')"},
     nullptr, true, "select count(*) as zs  from 总账库 where  MONTH(凭证日期)=12 and 摘要='结转下年'", {"2"}},
    {"T11",
     {"insert into 明细账(凭证日期,凭证编号) values(#2015-1-31#,9999)",
      "insert into 明细账(凭证日期,凭证编号) values(#2015-4-30#,9999)",
      "insert into 明细账(凭证日期,凭证编号) values(#2015-3-31#,9999)",
      "insert into 明细账(凭证日期,凭证编号) values(#2015-2-1#,5)",
      "insert into 明细账(凭证日期,凭证编号) values(#2014-2-28#,9999)"},
     nullptr, true,
     "select 凭证日期 from 明细账 where year(凭证日期)=2015 and month(凭证日期)<=3 and 凭证编号=9999",
     {"2015-01-31", "2015-03-31"}},
    {"T14",
     {"insert into 明细账(科目,凭证编号,借方) values('应交税费\\应交增值税\\进项税额',9999,5)",
      "insert into 明细账(科目,凭证编号,借方) values('库存现金',9999,3)",
      "insert into 明细账(科目,凭证编号,借方) values('银行存款',1,3)"},
     "insert into 总账过渡(凭证日期 ,摘要,科目,借方,贷方) select 凭证日期 ,摘要,iif(instr(科目,'\\')=0,科目,"
     "left(科目,instr(科目,'\\')-1)) AS 科目1,借方,贷方 from 明细账 where  凭证编号=9999",
     true, "select 科目,借方 from 总账过渡", {"应交税费|5", "库存现金|3"}},
    {"T15",
     {"insert into 明细账(科目) values('应收账款\\甲')", "insert into 明细账(科目) values('应收账款\\乙')",
      "insert into 明细账(科目) values('库存现金')", "insert into 明细账(科目) values('应付账款\\丙')"},
     "INSERT INTO 清理临时表(科目) SELECT  distinct left(科目,instr(科目,'\\')-1)  FROM 明细账 where "
     "instr(科目,'\\')<>0 ",
     true, "select 科目 from 清理临时表", {"应付账款", "应收账款"}},
    {"T16", {"insert into 基本信息(单位名称) values('x')"}, nullptr, true,
     "select left('库存现金',-1) as x from 基本信息", {kFailed}},
    {"T17",
     {"insert into 报表临时1(科目) values('主营业务收入\\甲产品')",
      "insert into 报表临时1(科目) values('主营业务收入\\乙产品')",
      "insert into 明细账(科目,摘要,凭证日期,借方) values('主营业务成本\\甲产品','本年累计',#2015-11-30#,80)",
      "insert into 明细账(科目,摘要,凭证日期,借方) values('主营业务成本\\甲产品','本年累计',#2015-10-31#,70)"},
     "update 报表临时1 a,(SELECT 科目,借方 FROM 明细账 WHERE 科目 like '主营业务成本%' and 摘要='本年累计' and "
     "month(凭证日期)=11) b set a.借方=b.借方 where mid(a.科目,8)=mid(b.科目,8)",
     true, "select 科目,借方 from 报表临时1", {"主营业务收入\\甲产品|80", "主营业务收入\\乙产品|0"}},
    {"T18",
     {"insert into 科目余额表(科目,方向年初) values('A','平')", "insert into 科目余额表(科目,方向年初) values('B','平')",
      "insert into 账务初始化(科目,数量年初,年初余额,方向年初) values('A',5,100,'借')"},
     "update 科目余额表 a,账务初始化 b set a.数量年初=b.数量年初,a.年初余额=b.年初余额,a.方向年初=b.方向年初 "
     "where a.科目=b.科目",
     true, "select 科目,数量年初,年初余额,方向年初 from 科目余额表", {"A|5|100|借", "B|0|0|平"}},
    {"T19",
     {"insert into 试算平衡表(科目) values('库存现金')", "insert into 试算平衡表(科目) values('银行存款')",
      "insert into 总账库(科目,摘要,凭证日期,借方,贷方) values('库存现金','本月合计',#2015-3-31#,100,20)",
      "insert into 总账库(科目,摘要,凭证日期,借方,贷方) values('库存现金','本月合计',#2015-2-28#,7,7)",
      "insert into 总账库(科目,摘要,凭证日期,借方,贷方) values('银行存款','本月合计',#2015-3-31#,50,60)"},
     "UPDATE 试算平衡表 AS a, 总账库 AS b SET a.本月发生借方 = b.借方, a.本月发生贷方 = b.贷方 where a.科目=b.科目 "
     "and b.摘要='本月合计' and year(b.凭证日期)=2015 and month(b.凭证日期)=3",
     true, "select 科目,本月发生借方,本月发生贷方 from 试算平衡表", {"库存现金|100|20", "银行存款|50|60"}},
    {"T20",
     {"insert into 收发存月报表(科目) values('库存商品\\甲')",
      "insert into 明细账(科目,摘要,数量借,借方) values('库存商品\\甲','年初余额',2,200)"},
     "update  收发存月报表 a,(SELECT 科目,数量借,借方,数量贷,贷方 FROM 明细账  where 摘要='年初余额' and 科目 like "
     "'库存商品%') b set a.年初余额借方数量=b.数量借,a.年初余额借方=b.借方,a.年初余额贷方数量=b.数量贷,"
     "a.年初余额贷方=b.贷方 where a.科目=b.科目",
     true, "select * from 收发存月报表", {"库存商品\\甲|2|200|0|0"}},
    {"T21",
     {"insert into 试算平衡表(科目,年初余额借方) values('A',500)",
      "insert into 总账库(科目,摘要,凭证日期,借方,贷方) values('A','本年累计',#2015-2-28#,200,900)"},
     "UPDATE 试算平衡表 AS a, 总账库 AS b SET a.本月期初余额借 = iif(a.年初余额借方-a.年初余额贷方+b.借方-b.贷方>=0,"
     "a.年初余额借方-a.年初余额贷方+b.借方-b.贷方,0),a.本月期初余额贷 = iif(a.年初余额借方-a.年初余额贷方+b.借方-b.贷方<0,"
     "-(a.年初余额借方-a.年初余额贷方+b.借方-b.贷方),0) where a.科目=b.科目 and b.摘要='本年累计' and "
     "year(b.凭证日期)=2015 and month(b.凭证日期)=2",
     true, "select 本月期初余额借,本月期初余额贷 from 试算平衡表", {"0|200"}},
    {"T21b",  // a target of the other table is not quietly turned into one of the first
     {"insert into 报表临时1(科目,借方) values('A',5)", "insert into 清理临时表(科目,借方) values('A',7)"},
     "update 报表临时1 a, 清理临时表 b set b.借方=a.借方 where a.科目=b.科目", false,
     "select a.借方 as x, b.借方 as y from 报表临时1 a, 清理临时表 b", {"5|7"}},
    {"T21c",  // without aliases the table names qualify the targets
     {"insert into 报表临时1(科目,借方) values('A',5)", "insert into 清理临时表(科目,借方) values('A',7)"},
     "update 报表临时1, 清理临时表 set 报表临时1.借方=清理临时表.借方 where 报表临时1.科目=清理临时表.科目", true,
     "select 借方 from 报表临时1", {"7"}},
    {"T22",
     {"insert into 明细账(借方,贷方,数量借,数量贷) values(100,30,5,2)",
      "insert into 明细账(借方,贷方,数量借,数量贷) values(30,100,2,5)"},
     "update 明细账 set 借方=iif(借方-贷方>0,借方-贷方,0),贷方=iif(贷方-借方>0,贷方-借方,0),"
     "数量借=iif(数量借-数量贷>0,数量借-数量贷,0),数量贷=iif(数量贷-数量借>0,数量贷-数量借,0),"
     "凭证编号=9999,摘要='结转下年'",
     true, "select 借方,贷方,数量借,数量贷,凭证编号,摘要 from 明细账",
     {"70|0|3|0|9999|结转下年", "0|70|0|3|9999|结转下年"}},
    {"T23",
     {"insert into 结转损益用余额表(科目,借方累计,贷方累计) values('A',10,10)",
      "insert into 结转损益用余额表(科目,借方累计,贷方累计) values('B',5,8)",
      "insert into 结转损益用余额表(科目,借方累计,贷方累计) values('C',8,5)"},
     "update 结转损益用余额表 set 方向=iif(借方累计-贷方累计<0,'贷',iif(借方累计-贷方累计>0,'借','平')),"
     "余额=iif(借方累计-贷方累计<0,贷方累计-借方累计,借方累计-贷方累计)",
     true, "select 科目,方向,余额 from 结转损益用余额表", {"A|平|0", "B|贷|3", "C|借|3"}},
    {"T24", {"insert into 科目余额表(科目,余额,数量) values('A',-5,-2)"}, "update 科目余额表 set 余额=Abs(余额),数量=Abs(数量)",
     true, "select 科目,余额,数量 from 科目余额表", {"A|5|2"}},
    {"T25", {"insert into 科目余额表 values('A',1,2,'借',3,4,5,6,7,8,'贷')"}, "insert into 账务初始化 select * from 科目余额表",
     true, "select * from 账务初始化", {"A|1|2|借|3|4|5|6|7|8|贷"}},
    {"T26",
     {"insert into 明细账(科目,摘要,凭证编号,借方) values('库存现金','年初余额',9999,100)",
      "insert into 明细账(科目,摘要,凭证编号,凭证日期,借方) values('库存现金','本年累计',9999,#2015-12-31#,50)",
      "insert into 明细账(科目,摘要,凭证编号,凭证日期,借方) values('库存现金','本年累计',9999,#2015-11-30#,7)"},
     "insert into 明细账(科目,数量借,借方,数量贷,贷方)  select 科目,sum(数量借),sum(借方),sum(数量贷),sum(贷方) from  "
     "明细账 where 科目='库存现金' and (摘要='年初余额' or (摘要='本年累计' and 凭证日期=#2015-12-31#)) group by 科目",
     true, "select 科目,借方,摘要,凭证日期 from 明细账 where 凭证编号=0", {"库存现金|150||"}},
    {"T27",
     {"insert into 会计科目(科目名称) values('A')", "insert into 会计科目(科目名称) values('B')",
      "insert into 会计科目(科目名称) values('C')", "insert into 科目余额表(科目,年初余额) values('A',5)",
      "insert into 科目余额表(科目) values('B')"},
     "update 会计科目 set 是否启用=true  where 科目名称 in (select 科目 from 科目余额表  where  年初余额<>0 or "
     "借方累计<>0 or 贷方累计<>0) ",
     true, "select 科目名称,是否启用 from 会计科目 where 是否启用=true", {"A|True"}},
    {"T28",
     {"insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,是否启用,数量,系统预设,科目级别) "
      "values('1122001','应收账款\\甲','应收账款','资产类','借',1,0,1,1)"},
     "insert into 会计科目(科目代码,科目名称,上级科目,科目分类,余额方向,是否启用,数量,系统预设,科目级别) "
     "values('1122002','应收账款\\乙','应收账款','资产类','借',false,false,true,1)",
     true, "select 科目名称,数量 from 会计科目 where 系统预设=true", {"应收账款\\甲|False", "应收账款\\乙|False"}},
    {"T29",
     {"insert into 出库单(月编号,日期,已生成凭证) values(3,#2015-3-5#,true)",
      "insert into 出库单(月编号,日期,已生成凭证) values(3,#2015-3-5#,true)",
      "insert into 出库单(月编号,日期,已生成凭证) values(4,#2015-3-9#,true)"},
     "update 出库单 set 已生成凭证=false where 月编号=3 and YEAR(日期)=2015 and MONTH(日期)=3", true,
     "select distinct 月编号 from 出库单 where  已生成凭证=false and YEAR(日期)=2015 and MONTH(日期)=3 order by 月编号",
     {"3"}},
    {"T30",
     {"insert into 会计科目(科目名称) values('应收账款\\甲公司')", "insert into 会计科目(科目名称) values('应收账款甲')",
      "insert into 会计科目(科目名称) values('应收账款')"},
     nullptr, true, "select count(*) as 记录数 from 会计科目 where 科目名称 like '应收账款\\%'", {"1"}},
    {"T31",
     {"insert into 会计科目(科目名称,记忆码) values('应收账款\\甲公司','yszk\\jgs')",
      "insert into 会计科目(科目名称,记忆码) values('库存现金','kcxj')"},
     nullptr, true, "SELECT  科目名称,记忆码  FROM 会计科目 where 记忆码 like '%YSZK%'", {"应收账款\\甲公司|yszk\\jgs"}},
    {"T32",
     {"insert into 总账库(科目,摘要) values('主营业务收入','本月合计')",
      "insert into 总账库(科目,摘要) values('主营业务收入\\甲','本月合计')",
      "insert into 总账库(科目,摘要) values('其他业务收入','本月合计')",
      "insert into 总账库(科目,摘要) values('其他业务收入','本年累计')"},
     nullptr, true,
     "SELECT 科目 from 总账库  where  (科目 like '主营业务收入' or 科目 like '其他业务收入') and 摘要='本月合计'",
     {"主营业务收入", "其他业务收入"}},
    {"T33",
     {"insert into 会计科目(科目名称,科目分类) values('管理费用','损益类')",
      "insert into 会计科目(科目名称,科目分类) values('以前年度损益调整','损益类')",
      "insert into 会计科目(科目名称,科目分类) values('库存现金','资产类')",
      "insert into 明细账(科目,凭证日期,借方) values('管理费用',#2015-3-5#,100)",
      "insert into 明细账(科目,凭证日期,借方) values('以前年度损益调整',#2015-3-5#,50)",
      "insert into 明细账(科目,凭证日期,借方) values('库存现金',#2015-3-5#,30)",
      "insert into 明细账(科目,摘要,凭证日期,借方) values('管理费用','本月合计',#2015-3-31#,100)"},
     nullptr, true,
     "SELECT sum(借方)-sum(贷方) as 差 FROM 明细账 where year(凭证日期)=2015  and month(凭证日期)=3 and 科目 in "
     "(select 科目名称 from 会计科目 WHERE 科目分类='损益类' and 科目名称 not like '以前年度%') and "
     "摘要<>'本月合计' and 摘要<>'本年累计'",
     {"100"}},
    {"T34", {"insert into 账龄分析表3(科目) values('应收账款\\甲')"},
     "update 账龄分析表3  set 1月内=1500,23月=1,46月=2,79月=3,1012月=4 where 科目='应收账款\\甲'", true,
     "select * from 账龄分析表3 order by 科目", {"应收账款\\甲|0|1500|1|2|3|4|0"}},
    {"T35", {"insert into 试算平衡表(科目,本月发生借方) values('库存现金',1)"},
     "UPDATE 试算平衡表 SET 本月发生借方=本月发生借方+1.5e-05,本月发生贷方=本月发生贷方+-12.5 where 科目='库存现金'",
     true, "select 本月发生借方,本月发生贷方 from 试算平衡表", {"1.000015|-12.5"}},
    {"T36", {"insert into 凭证库(页号,总页号) values(1,2)"}, nullptr, true,
     "select 页号/总页号 as r from 凭证库 where 页号=1 and 总页号=2", {"0.5"}},
    {"T37",
     {"insert into 出库单(日期,数量,单价) values(#2015-3-1#,1,0.125)",
      "insert into 出库单(日期,数量,单价) values(#2015-3-1#,3,0.125)",
      "insert into 出库单(日期,数量,单价) values(#2015-3-1#,2,1.2345)"},
     "update 出库单 set 金额=round(数量*单价,2) where YEAR(日期)=2015 and MONTH(日期)=3", true, "select 金额 from 出库单",
     {"0.13", "0.38", "2.47"}},
    {"T38",
     {"insert into 固定资产卡片(月折旧额,计提属性1,剩余使用月数,计提属性2) values(1.005,'正常计提',5,'201503')",
      "insert into 固定资产卡片(月折旧额,计提属性1,剩余使用月数,计提属性2) values(2.125,'正常计提',5,'201503')",
      "insert into 固定资产卡片(月折旧额,计提属性1,剩余使用月数,计提属性2) values(5,'暂停计提',5,'201503')",
      "insert into 固定资产卡片(月折旧额,计提属性1,剩余使用月数,计提属性2) values(7,'正常计提',0,'201503')"},
     nullptr, true,
     "SELECT sum(round(月折旧额,2)) as 折旧额 from 固定资产卡片  where (计提属性1='正常计提' AND 剩余使用月数>0 AND "
     "计提属性2='201503')",
     {"3.14"}},
    {"T39", {"insert into 凭证库(月编号,日期) values(5,#2015-3-1#)"}, nullptr, true,
     "select MAX(月编号) as ybh from 凭证库  where YEAR(日期)=2015 and MONTH(日期)=4", {""}},
    {"T40",
     {"insert into 明细账(科目,凭证日期) values('A',#2015-3-5#)", "insert into 明细账(科目,凭证日期) values('A',#2015-4-1#)",
      "insert into 明细账(科目,凭证日期) values('B',#2015-1-2#)"},
     nullptr, true, "SELECT 科目,max(凭证日期) as 已记到月份 FROM 明细账 group by 科目", {"A|2015-04-01", "B|2015-01-02"}},
    {"T41",
     {"insert into 明细账(科目,贷方,数量贷,凭证编号) values('主营业务收入\\甲',100,4,1)",
      "insert into 明细账(科目,贷方,数量贷,凭证编号) values('主营业务收入\\甲',90,3,2)",
      "insert into 明细账(科目,贷方,数量贷,凭证编号) values('主营业务收入\\甲',900,3,9999)",
      "insert into 明细账(科目,贷方,数量贷,凭证编号) values('主营业务收入\\乙',10,0,3)"},
     nullptr, true,
     "SELECT 科目,max(贷方/数量贷) as 高价 FROM 明细账 WHERE 科目 like '主营业务收入%' and 摘要<>'自动结转凭证' and "
     "凭证编号<>9999  and 数量贷<>0 group by 科目",
     {"主营业务收入\\甲|30"}},
    {"T42",
     {"insert into 出库单 values(1,#2015-3-5#,'库存商品\\甲','主营业务成本',2,10,20,false,'贷','借')",
      "insert into 出库单 values(1,#2015-3-5#,'库存商品\\甲','主营业务成本',1,10,10,false,'贷','借')"},
     nullptr, true,
     "select * from (select 月编号,日期,存货科目,科目方向,sum(数量) as sl,sum(金额) as je,1 as px from 出库单 "
     "where 月编号=1 group by 月编号,日期,存货科目,科目方向 union Select 月编号,日期,对应科目,对应方向,sum(数量),"
     "sum(金额),2 from 出库单 where 月编号=1 group by 月编号,日期,对应科目,对应方向) order by px desc",
     {"1|2015-03-05|主营业务成本|借|3|30|2", "1|2015-03-05|库存商品\\甲|贷|3|30|1"}},
    {"T43",
     {"insert into 凭证库(月编号,日期,页号) values(1,#2015-3-1#,2)", "insert into 凭证库(月编号,日期,页号) values(1,#2015-3-1#,1)",
      "insert into 凭证库(月编号,日期,页号) values(2,#2015-3-31#,1)", "insert into 凭证库(月编号,日期,页号) values(3,#2015-4-1#,1)",
      "insert into 凭证库(月编号,日期,页号) values(1,#2015-2-28#,1)",
      "insert into 凭证临时(月编号,日期) SELECT distinct 月编号,日期  FROM 凭证库  where 日期>=#2015-3-1# and "
      "日期<=#2015-3-31#"},
     nullptr, true,
     "SELECT a.月编号,a.日期,a.页号 from 凭证库 a,凭证临时 b where a.月编号=b.月编号 and a.日期=b.日期 order by "
     "a.日期,a.月编号,a.页号",
     {"1|2015-03-01|1", "1|2015-03-01|2", "2|2015-03-31|1"}},
    {"T44a",
     {"insert into 账龄分析表(科目,方向) values('A','借')", "insert into 账龄分析表(科目,方向) values('A','平')",
      "insert into 账龄分析表(科目,方向) values('A','借')", "insert into 账龄分析表(科目,方向) values('B','平')"},
     "delete * from 账龄分析表 where 编号 in (SELECT 编号 FROM 账龄分析表 where 科目='A' and 编号 <= (select "
     "max(编号) from 账龄分析表 where 方向='平' and 科目='A'))",
     true, "select 编号,科目,方向 from 账龄分析表 order by 编号", {"3|A|借", "4|B|平"}},
    {"T44b", {"insert into 账龄分析表(科目,方向) values('A','借')", "insert into 账龄分析表(科目,方向) values('B','平')"},
     "delete * from 账龄分析表 where 编号 in (SELECT 编号 FROM 账龄分析表 where 科目='A' and 编号 <= (select "
     "max(编号) from 账龄分析表 where 方向='平' and 科目='A'))",
     true, "select 编号 from 账龄分析表 order by 编号", {"1", "2"}},
    {"T45a",
     {"insert into 会计科目(科目名称) values('A')", "insert into 会计科目(科目名称,上级科目) values('A\\x','A')",
      "insert into 会计科目(科目名称,上级科目) values('B',null)"},
     nullptr, true, "select 科目名称 from 会计科目 where 科目名称 not in (select 上级科目 from 会计科目)", {}},
    {"T45b",
     {"insert into 会计科目(科目名称) values('A')", "insert into 会计科目(科目名称,上级科目) values('A\\x','A')",
      "insert into 会计科目(科目名称,上级科目) values('B',null)"},
     "update  会计科目 set 上级科目='' where 上级科目 is null", true,
     "select 科目名称 from 会计科目 where 科目名称 not in (select 上级科目 from 会计科目)", {"A\\x", "B"}},
    {"T46",
     {"insert into 账龄分析表(科目) values('a')", "insert into 账龄分析表(科目) values('b')",
      "insert into 账龄分析表(科目) values('c')", "delete * from 账龄分析表", "insert into 账龄分析表(科目) values('d')"},
     "insert into 账龄分析表(科目) values('e')", true, "select 编号,科目 from 账龄分析表 order by 编号", {"4|d", "5|e"}},
    {"T47a",
     {"insert into 摘要库(摘要名称) values('b')", "insert into 摘要库(摘要名称) values('a')",
      "insert into 摘要库(摘要名称) values('c')"},
     nullptr, true, "select * from 摘要库 ", {"b|", "a|", "c|"}},
    // an index on the searched column does not change the table order
    {"T47b",
     {"insert into 摘要库(摘要名称) values('b')", "insert into 摘要库(摘要名称) values('a')",
      "insert into 摘要库(摘要名称) values('c')"},
     nullptr, true, "select 摘要名称 from 摘要库 where 摘要名称>''", {"b", "a", "c"}},
    {"T48",
     {"insert into 结转损益用余额表(科目,余额,方向) values('管理费用',1,'借')",
      "insert into 结转损益用余额表(科目,余额,方向) values('财务费用',1,'借')",
      "insert into 结转损益用余额表(科目,余额,方向) values('销售费用',1,'借')",
      "insert into 结转损益用余额表(科目,余额,方向) values('主营业务成本',1,'借')",
      "insert into 结转损益用余额表(科目,余额,方向) values('其他业务成本',1,'贷')"},
     nullptr, true, "select 科目 from  结转损益用余额表 where 余额<>0 and 方向='借' order by 科目",
     {"财务费用", "管理费用", "销售费用", "主营业务成本"}},
    {"T49",
     {"insert into 会计科目(科目名称,上级科目,余额方向) values('管理费用\\工资','管理费用','借')",
      "insert into 会计科目(科目名称,上级科目,余额方向) values('管理费用\\折旧','管理费用','贷')",
      "insert into 会计科目(科目名称,上级科目,余额方向) values('管理费用\\办公费','管理费用','借')"},
     nullptr, true, "select 科目名称,余额方向  from 会计科目 where 上级科目='管理费用' order by 余额方向,科目名称",
     {"管理费用\\折旧|贷", "管理费用\\办公费|借", "管理费用\\工资|借"}},
    {"T50a", {}, nullptr, true, "select 不存在列 from 会计科目", {kFailed}},
    {"T50b",
     {"insert into 会计科目(科目名称,科目分类) values('库存现金','资产类')",
      "insert into 会计科目(科目名称,科目分类) values('短期借款','负债类')"},
     nullptr, true, "select 科目名称 from 会计科目 where 科目分类=\"资产类\"", {"库存现金"}},
    {"T51", {"insert into 辅助(名称) values('x')"}, "update 辅助 set 名称='O'Neil' where 名称='x'", false,
     "select 名称 from 辅助", {"x"}},
    {"T52", {"insert into 明细账(科目,摘要,凭证日期) values('主营业务收入','本年累计',#2015-3-31#)"},
     "insert into 报表临时1(科目,贷方,数量) SELECT 科目,贷方,数量贷 FROM 明细账 WHERE 科目 like '主营业务收入%' and "
     "摘要='本年累计' and month(凭证日期)=",
     false, "select count(*) as n from 报表临时1", {"0"}},
    {"T53", {"insert into 会计科目(科目名称) values('A')"},
     "INSERT INTO 试算平衡表(科目) SELECT 科目名称 FROM 会计科目 WHERE 科目级别=0 and ()", false,
     "select count(*) as n from 试算平衡表", {"0"}},
    {"T54a", {"insert into 基本信息(金额小数位数) values(3)"}, "update 基本信息 set 金额小数位数=abc", false,
     "select 金额小数位数 from 基本信息", {"3"}},
    {"T54b", {"insert into 基本信息(金额小数位数) values(3)"}, "update 基本信息 set 金额小数位数=12abc", false,
     "select 金额小数位数 from 基本信息", {"3"}},
    {"T54c", {"insert into 基本信息(金额小数位数) values(3)"}, "update 基本信息 set 金额小数位数=", false,
     "select 金额小数位数 from 基本信息", {"3"}},
    {"T54d", {"insert into 基本信息(金额小数位数) values(3)"}, "update 基本信息 set 金额小数位数=2.5", true,
     "select 金额小数位数 from 基本信息", {"2.5"}},
    // multi-table updates with no SET fail like other broken texts
    {"T51b", {"insert into 辅助(名称) values('x')"}, "update 辅助 a, 摘要库 b", false, "select 名称 from 辅助", {"x"}},
    {"T51c", {"insert into 辅助(名称) values('x')"}, "update 辅助 a,(SELECT 名称 FROM 辅助", false,
     "select 名称 from 辅助", {"x"}},
    {"T55", {"insert into 凭证库(月编号) values(1)"}, "select * from 凭证库; delete * from 凭证库", false,
     "select count(*) as n from 凭证库", {"1"}},
    {"T55b", {"insert into 凭证库(月编号) values(1)"}, "delete * from 凭证库 where 月编号=2;", true,
     "select count(*) as n from 凭证库", {"1"}},
    {"T56a", {"insert into 基本信息(启用日期) values(#2015-1-1#)"}, "update 基本信息 set 会计期间=启用日期", true,
     "select 会计期间 from 基本信息", {"2015-01-01"}},
    {"T56b", {"insert into 基本信息(启用日期) values(#2015-1-1#)"}, "update  基本信息 set 会计期间=#2015-4-1#", true,
     "select 会计期间 from 基本信息", {"2015-04-01"}},
    // texts that SQLite would read as comments stay arithmetic
    {"minus minus", {"insert into 凭证库(页号) values(5)"}, nullptr, true, "select 页号--1 as x from 凭证库", {"6"}},
    {"bracketed name", {"insert into 账龄分析表3(科目) values('a')"}, "update 账龄分析表3 set [1月内]=2", true,
     "select [1月内] from 账龄分析表3", {"2"}},
};

// Each case runs on the DbTest fixture, with the setup it gives. T4 expects 编号 1 and T46 expects 4
// and 5, so every case must start from empty tables and an unused AutoNumber.
class JetSql : public DbTest, public ::testing::WithParamInterface<JetCase> {};

// Setup failures stop the case at once, while a wrong statement result or wrong rows are only
// recorded, so one run reports the statement and the check together.
TEST_P(JetSql, RunsAsJetWould) {
    const JetCase& k = GetParam();
    // The message carries both the failing setup text and the connection's error list, because a
    // setup failure usually means a seeding statement was not understood.
    for (const char* s : k.setup) ASSERT_TRUE(exec(QString::fromUtf8(s))) << s << "\n" << c.error_list().toStdString();
    if (k.stmt) {
        // The error text is reached through free functions rather than the connection, so it can
        // still hold an earlier case's failure. Clearing it here means the contains() check below
        // sees only what this statement left.
        platform::db::clear_sql_error_text();
        // On a mismatch the error list explains why a statement that should run was refused.
        EXPECT_EQ(exec(QString::fromUtf8(k.stmt)), k.ok) << c.error_list().toStdString();
        // a failure always reaches the error box, with the text as built
        EXPECT_EQ(platform::db::last_sql_error_text().contains(QString::fromUtf8(k.stmt)), !k.ok);
    }
    // The literals are UTF-8 text with Chinese names, so they are converted with fromUtf8 to
    // compare equal to what query() returns.
    QStringList expect;
    for (const char* e : k.expect) expect << QString::fromUtf8(e);
    // The QStringList comparison is ordered and counts rows, so an extra, missing or reordered row
    // fails the case. The error list is printed for a check query that failed unexpectedly.
    EXPECT_EQ(query(QString::fromUtf8(k.check)), expect) << c.error_list().toStdString();
}

// The third argument names each instance after its case id rather than its index, so a failing
// case can be found in the table by the name gtest prints.
INSTANTIATE_TEST_SUITE_P(Cases, JetSql, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast keeps isalnum defined for bytes at or above 0x80. Such bytes, as in UTF-8 text, are
    // not alphanumeric in the default C locale, so each becomes '_'.
    for (char ch : std::string(info.param.id)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
}  // namespace dbtest
