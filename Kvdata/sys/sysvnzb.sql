-- Template database of a year data set: every table with its columns, kinds
-- and defaults, the indexes the books need and the predefined chart of
-- accounts. Every new account set is a copy of the file built from this source
-- (mktemplate runs it on a fresh SQLite file with the GBK collation registered).
--
-- Column kinds, as the typed field reads of the data layer see them:
--   text     TEXT COLLATE GBK DEFAULT ''     (nullable: the chart's 上级科目
--            may hold no value until a login repairs it; statements that name a
--            text column with NULL must keep working)
--   integer  INTEGER DEFAULT 0
--   double   DOUBLE DEFAULT 0                (REAL affinity)
--   truth    BOOLEAN NOT NULL DEFAULT 0      (stored as 0/1)
--   date     DATE                            (NULL until written)
--   编号     INTEGER PRIMARY KEY AUTOINCREMENT (insertion order, never reused)
-- Statements that insert rows without naming a numeric column rely on the 0.
-- There are no UNIQUE constraints: codes, full account names and user names
-- are kept apart by the program, and some of its paths may knowingly write a
-- duplicate that a constraint would turn into a failed statement.

-- Pages of 16 KiB: a month's posting touches pages all over the ledger's
-- indexes, and larger pages keep those trees shallower and the writes fewer
-- (set before the first table, the size stays with the file and its copies).
PRAGMA page_size = 16384;

BEGIN;

-- ---------------------------------------------------------------- stored tables

-- One row of the account set's parameters and state (written by the new set).
CREATE TABLE 基本信息 (
  单位名称 TEXT COLLATE GBK DEFAULT '',
  启用日期 DATE,
  是否启用 BOOLEAN NOT NULL DEFAULT 0,
  会计期间 DATE,
  科目确认 INTEGER DEFAULT 0,
  会计制度 INTEGER DEFAULT 0,
  金额小数位数 INTEGER DEFAULT 0,
  数量小数位数 INTEGER DEFAULT 0,
  单价小数位数 INTEGER DEFAULT 0,
  存货出库计价 TEXT COLLATE GBK DEFAULT ''
);

CREATE TABLE 用户 (
  用户名 TEXT COLLATE GBK DEFAULT '',
  密码 TEXT COLLATE GBK DEFAULT '',
  权限 INTEGER DEFAULT 0
);

-- The chart of accounts; 科目名称 is the full name ("应交税费\应交增值税"), the
-- key of an account everywhere.
CREATE TABLE 会计科目 (
  科目代码 TEXT COLLATE GBK DEFAULT '',
  科目名称 TEXT COLLATE GBK DEFAULT '',
  上级科目 TEXT COLLATE GBK DEFAULT '',
  科目分类 TEXT COLLATE GBK DEFAULT '',
  余额方向 TEXT COLLATE GBK DEFAULT '',
  是否启用 BOOLEAN NOT NULL DEFAULT 0,
  科目级别 INTEGER DEFAULT 0,
  数量 BOOLEAN NOT NULL DEFAULT 0,
  记忆码 TEXT COLLATE GBK DEFAULT '',
  系统预设 BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX 会计科目_科目名称 ON 会计科目 (科目名称 COLLATE GBK);
CREATE INDEX 会计科目_上级科目 ON 会计科目 (上级科目 COLLATE GBK);

-- One row per voucher page, seven lines a page.
CREATE TABLE 凭证库 (
  月编号 INTEGER DEFAULT 0,
  日期 DATE,
  摘要1 TEXT COLLATE GBK DEFAULT '',
  摘要2 TEXT COLLATE GBK DEFAULT '',
  摘要3 TEXT COLLATE GBK DEFAULT '',
  摘要4 TEXT COLLATE GBK DEFAULT '',
  摘要5 TEXT COLLATE GBK DEFAULT '',
  摘要6 TEXT COLLATE GBK DEFAULT '',
  摘要7 TEXT COLLATE GBK DEFAULT '',
  科目1 TEXT COLLATE GBK DEFAULT '',
  科目2 TEXT COLLATE GBK DEFAULT '',
  科目3 TEXT COLLATE GBK DEFAULT '',
  科目4 TEXT COLLATE GBK DEFAULT '',
  科目5 TEXT COLLATE GBK DEFAULT '',
  科目6 TEXT COLLATE GBK DEFAULT '',
  科目7 TEXT COLLATE GBK DEFAULT '',
  借方金额1 DOUBLE DEFAULT 0,
  借方金额2 DOUBLE DEFAULT 0,
  借方金额3 DOUBLE DEFAULT 0,
  借方金额4 DOUBLE DEFAULT 0,
  借方金额5 DOUBLE DEFAULT 0,
  借方金额6 DOUBLE DEFAULT 0,
  借方金额7 DOUBLE DEFAULT 0,
  贷方金额1 DOUBLE DEFAULT 0,
  贷方金额2 DOUBLE DEFAULT 0,
  贷方金额3 DOUBLE DEFAULT 0,
  贷方金额4 DOUBLE DEFAULT 0,
  贷方金额5 DOUBLE DEFAULT 0,
  贷方金额6 DOUBLE DEFAULT 0,
  贷方金额7 DOUBLE DEFAULT 0,
  数量1 DOUBLE DEFAULT 0,
  数量2 DOUBLE DEFAULT 0,
  数量3 DOUBLE DEFAULT 0,
  数量4 DOUBLE DEFAULT 0,
  数量5 DOUBLE DEFAULT 0,
  数量6 DOUBLE DEFAULT 0,
  数量7 DOUBLE DEFAULT 0,
  借方合计 DOUBLE DEFAULT 0,
  贷方合计 DOUBLE DEFAULT 0,
  附件数 INTEGER DEFAULT 0,
  主管 TEXT COLLATE GBK DEFAULT '',
  编制 TEXT COLLATE GBK DEFAULT '',
  审核 TEXT COLLATE GBK DEFAULT '',
  登账 TEXT COLLATE GBK DEFAULT '',
  页号 INTEGER DEFAULT 0,
  总页号 INTEGER DEFAULT 0,
  打印日期 DATE,
  出库单号 INTEGER DEFAULT 0
);
CREATE INDEX 凭证库_日期_月编号 ON 凭证库 (日期, 月编号);

-- The detail ledger: posted voucher lines and the marker rows.
CREATE TABLE 明细账 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  凭证日期 DATE,
  凭证编号 INTEGER DEFAULT 0,
  摘要 TEXT COLLATE GBK DEFAULT '',
  科目 TEXT COLLATE GBK DEFAULT '',
  数量借 DOUBLE DEFAULT 0,
  借方 DOUBLE DEFAULT 0,
  数量贷 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT '',
  余额 DOUBLE DEFAULT 0
);
CREATE INDEX 明细账_科目_凭证日期 ON 明细账 (科目 COLLATE GBK, 凭证日期);
CREATE INDEX 明细账_凭证日期 ON 明细账 (凭证日期);
-- The marker rows ("年初余额", "本月合计", "本年累计") of a month, read by the
-- trial balance; sets made before it read them through the date index.
CREATE INDEX 明细账_摘要_凭证日期 ON 明细账 (摘要 COLLATE GBK, 凭证日期);

-- The general ledger: marker rows per top-level account. 凭证编号 is written
-- only by the renewal of the next year's opening rows.
CREATE TABLE 总账库 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  凭证日期 DATE,
  摘要 TEXT COLLATE GBK DEFAULT '',
  科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0,
  凭证编号 INTEGER DEFAULT 0
);
CREATE INDEX 总账库_科目 ON 总账库 (科目 COLLATE GBK);

-- 科目余额表 and 账务初始化 are copied into each other with
-- "insert into … select *": their columns must stay the same, in this order.
CREATE TABLE 科目余额表 (
  科目 TEXT COLLATE GBK DEFAULT '',
  数量年初 DOUBLE DEFAULT 0,
  年初余额 DOUBLE DEFAULT 0,
  方向年初 TEXT COLLATE GBK DEFAULT '',
  数量借 DOUBLE DEFAULT 0,
  借方累计 DOUBLE DEFAULT 0,
  数量贷 DOUBLE DEFAULT 0,
  贷方累计 DOUBLE DEFAULT 0,
  数量 DOUBLE DEFAULT 0,
  余额 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT ''
);
CREATE INDEX 科目余额表_科目 ON 科目余额表 (科目 COLLATE GBK);

CREATE TABLE 账务初始化 (
  科目 TEXT COLLATE GBK DEFAULT '',
  数量年初 DOUBLE DEFAULT 0,
  年初余额 DOUBLE DEFAULT 0,
  方向年初 TEXT COLLATE GBK DEFAULT '',
  数量借 DOUBLE DEFAULT 0,
  借方累计 DOUBLE DEFAULT 0,
  数量贷 DOUBLE DEFAULT 0,
  贷方累计 DOUBLE DEFAULT 0,
  数量 DOUBLE DEFAULT 0,
  余额 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT ''
);
CREATE INDEX 账务初始化_科目 ON 账务初始化 (科目 COLLATE GBK);

CREATE TABLE 摘要库 (
  摘要名称 TEXT COLLATE GBK DEFAULT '',
  所在分类 TEXT COLLATE GBK DEFAULT ''
);

CREATE TABLE 辅助 (
  名称 TEXT COLLATE GBK DEFAULT '',
  所在分类 TEXT COLLATE GBK DEFAULT ''
);

-- Stock-out notes, one row per line.
CREATE TABLE 出库单 (
  月编号 INTEGER DEFAULT 0,
  日期 DATE,
  摘要 TEXT COLLATE GBK DEFAULT '',
  存货科目 TEXT COLLATE GBK DEFAULT '',
  对应科目 TEXT COLLATE GBK DEFAULT '',
  数量 DOUBLE DEFAULT 0,
  编制 TEXT COLLATE GBK DEFAULT '',
  序号 INTEGER DEFAULT 0,
  单据 INTEGER DEFAULT 0,
  已生成凭证 BOOLEAN NOT NULL DEFAULT 0,
  科目方向 TEXT COLLATE GBK DEFAULT '',
  对应方向 TEXT COLLATE GBK DEFAULT '',
  单价 DOUBLE DEFAULT 0,
  金额 DOUBLE DEFAULT 0
);

-- Fixed-asset cards. 编码 (YYYYMMNNN) and 剩余使用月数 are whole numbers kept
-- in doubles, as the card window reads them.
CREATE TABLE 固定资产卡片 (
  录入日期 DATE,
  编码 DOUBLE DEFAULT 0,
  资产类别 TEXT COLLATE GBK DEFAULT '',
  资产名称 TEXT COLLATE GBK DEFAULT '',
  使用部门 TEXT COLLATE GBK DEFAULT '',
  投入使用日期 DATE,
  资产原值 DOUBLE DEFAULT 0,
  净残值率 DOUBLE DEFAULT 0,
  已累计折旧 DOUBLE DEFAULT 0,
  剩余使用月数 DOUBLE DEFAULT 0,
  计提属性1 TEXT COLLATE GBK DEFAULT '',
  计提属性2 TEXT COLLATE GBK DEFAULT '',
  折旧科目 TEXT COLLATE GBK DEFAULT '',
  预计净残值 DOUBLE DEFAULT 0,
  年折旧率 DOUBLE DEFAULT 0,
  月折旧额 DOUBLE DEFAULT 0,
  期末账面净值 DOUBLE DEFAULT 0
);

-- Only ever emptied (at the year end); no column of it is read or written.
CREATE TABLE 日记账库 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT
);

-- ------------------------------------------------------------------ work tables
-- Emptied and refilled by the operation that uses them.

-- The columns of 凭证库 less 出库单号, in the same order.
CREATE TABLE 凭证临时 (
  月编号 INTEGER DEFAULT 0,
  日期 DATE,
  摘要1 TEXT COLLATE GBK DEFAULT '',
  摘要2 TEXT COLLATE GBK DEFAULT '',
  摘要3 TEXT COLLATE GBK DEFAULT '',
  摘要4 TEXT COLLATE GBK DEFAULT '',
  摘要5 TEXT COLLATE GBK DEFAULT '',
  摘要6 TEXT COLLATE GBK DEFAULT '',
  摘要7 TEXT COLLATE GBK DEFAULT '',
  科目1 TEXT COLLATE GBK DEFAULT '',
  科目2 TEXT COLLATE GBK DEFAULT '',
  科目3 TEXT COLLATE GBK DEFAULT '',
  科目4 TEXT COLLATE GBK DEFAULT '',
  科目5 TEXT COLLATE GBK DEFAULT '',
  科目6 TEXT COLLATE GBK DEFAULT '',
  科目7 TEXT COLLATE GBK DEFAULT '',
  借方金额1 DOUBLE DEFAULT 0,
  借方金额2 DOUBLE DEFAULT 0,
  借方金额3 DOUBLE DEFAULT 0,
  借方金额4 DOUBLE DEFAULT 0,
  借方金额5 DOUBLE DEFAULT 0,
  借方金额6 DOUBLE DEFAULT 0,
  借方金额7 DOUBLE DEFAULT 0,
  贷方金额1 DOUBLE DEFAULT 0,
  贷方金额2 DOUBLE DEFAULT 0,
  贷方金额3 DOUBLE DEFAULT 0,
  贷方金额4 DOUBLE DEFAULT 0,
  贷方金额5 DOUBLE DEFAULT 0,
  贷方金额6 DOUBLE DEFAULT 0,
  贷方金额7 DOUBLE DEFAULT 0,
  数量1 DOUBLE DEFAULT 0,
  数量2 DOUBLE DEFAULT 0,
  数量3 DOUBLE DEFAULT 0,
  数量4 DOUBLE DEFAULT 0,
  数量5 DOUBLE DEFAULT 0,
  数量6 DOUBLE DEFAULT 0,
  数量7 DOUBLE DEFAULT 0,
  借方合计 DOUBLE DEFAULT 0,
  贷方合计 DOUBLE DEFAULT 0,
  附件数 INTEGER DEFAULT 0,
  主管 TEXT COLLATE GBK DEFAULT '',
  编制 TEXT COLLATE GBK DEFAULT '',
  审核 TEXT COLLATE GBK DEFAULT '',
  登账 TEXT COLLATE GBK DEFAULT '',
  页号 INTEGER DEFAULT 0,
  总页号 INTEGER DEFAULT 0,
  打印日期 DATE
);

CREATE TABLE 结转损益 (
  需要结转的科目 TEXT COLLATE GBK DEFAULT '',
  对应科目 TEXT COLLATE GBK DEFAULT '',
  结转科目方向 TEXT COLLATE GBK DEFAULT ''
);

CREATE TABLE 结转损益用余额表 (
  科目 TEXT COLLATE GBK DEFAULT '',
  数量借 DOUBLE DEFAULT 0,
  借方累计 DOUBLE DEFAULT 0,
  数量贷 DOUBLE DEFAULT 0,
  贷方累计 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT '',
  余额 DOUBLE DEFAULT 0,
  数量 DOUBLE DEFAULT 0
);

CREATE TABLE 总账过渡 (
  凭证日期 DATE,
  摘要 TEXT COLLATE GBK DEFAULT '',
  科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0
);

-- The statements update one row per voucher line by account name.
CREATE TABLE 试算平衡表 (
  科目 TEXT COLLATE GBK DEFAULT '',
  年初余额借方 DOUBLE DEFAULT 0,
  年初余额贷方 DOUBLE DEFAULT 0,
  本月期初余额借 DOUBLE DEFAULT 0,
  本月期初余额贷 DOUBLE DEFAULT 0,
  本月发生借方 DOUBLE DEFAULT 0,
  本月发生贷方 DOUBLE DEFAULT 0,
  本年累计借方 DOUBLE DEFAULT 0,
  本年累计贷方 DOUBLE DEFAULT 0,
  本月期末余额借 DOUBLE DEFAULT 0,
  本月期末余额贷 DOUBLE DEFAULT 0
);
CREATE INDEX 试算平衡表_科目 ON 试算平衡表 (科目 COLLATE GBK);

CREATE TABLE 增值税申报 (
  凭证日期 DATE,
  摘要 TEXT COLLATE GBK DEFAULT '',
  主营业务收入 DOUBLE DEFAULT 0,
  其他业务收入 DOUBLE DEFAULT 0,
  销项税 DOUBLE DEFAULT 0,
  进项税 DOUBLE DEFAULT 0,
  进项转出 DOUBLE DEFAULT 0,
  免抵退应退税额 DOUBLE DEFAULT 0,
  应纳税额减征额 DOUBLE DEFAULT 0,
  本期已缴 DOUBLE DEFAULT 0,
  上期留抵 DOUBLE DEFAULT 0,
  期初未缴 DOUBLE DEFAULT 0,
  应纳税额 DOUBLE DEFAULT 0,
  实际抵扣税额 DOUBLE DEFAULT 0,
  应抵扣合计 DOUBLE DEFAULT 0,
  应纳税额合计 DOUBLE DEFAULT 0,
  期末留抵 DOUBLE DEFAULT 0,
  期末未缴 DOUBLE DEFAULT 0,
  查补增值税 DOUBLE DEFAULT 0,
  简易办法查补增值税 DOUBLE DEFAULT 0,
  简易办法计算的应纳税额 DOUBLE DEFAULT 0
);

CREATE TABLE 账龄分析表 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  凭证日期 DATE,
  凭证编号 INTEGER DEFAULT 0,
  摘要 TEXT COLLATE GBK DEFAULT '',
  科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT '',
  余额 DOUBLE DEFAULT 0,
  钱数 DOUBLE DEFAULT 0,
  天数 INTEGER DEFAULT 0
);

-- 编号二 is a plain copy of 账龄分析表.编号, not a key.
CREATE TABLE 账龄分析表2 (
  编号二 DOUBLE DEFAULT 0,
  凭证日期 DATE,
  凭证编号 INTEGER DEFAULT 0,
  摘要 TEXT COLLATE GBK DEFAULT '',
  科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT '',
  余额 DOUBLE DEFAULT 0
);

CREATE TABLE 账龄分析表3 (
  科目 TEXT COLLATE GBK DEFAULT '',
  钱数 DOUBLE DEFAULT 0,
  "1月内" DOUBLE DEFAULT 0,
  "23月" DOUBLE DEFAULT 0,
  "46月" DOUBLE DEFAULT 0,
  "79月" DOUBLE DEFAULT 0,
  "1012月" DOUBLE DEFAULT 0,
  一年以上 DOUBLE DEFAULT 0
);

CREATE TABLE 收发存月报表 (
  科目 TEXT COLLATE GBK DEFAULT '',
  年初余额借方数量 DOUBLE DEFAULT 0,
  年初余额借方 DOUBLE DEFAULT 0,
  年初余额贷方数量 DOUBLE DEFAULT 0,
  年初余额贷方 DOUBLE DEFAULT 0,
  本月合计借方数量 DOUBLE DEFAULT 0,
  本月合计借方 DOUBLE DEFAULT 0,
  本月合计贷方数量 DOUBLE DEFAULT 0,
  本月合计贷方 DOUBLE DEFAULT 0,
  本年累计借方数量 DOUBLE DEFAULT 0,
  本年累计借方 DOUBLE DEFAULT 0,
  本年累计贷方数量 DOUBLE DEFAULT 0,
  本年累计贷方 DOUBLE DEFAULT 0,
  期初结存借方数量 DOUBLE DEFAULT 0,
  期初结存借方 DOUBLE DEFAULT 0,
  期末结存借方数量 DOUBLE DEFAULT 0,
  期末结存借方 DOUBLE DEFAULT 0
);

CREATE TABLE 清理临时表 (
  科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0
);

CREATE TABLE 报表临时1 (
  科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0,
  贷方 DOUBLE DEFAULT 0,
  数量 DOUBLE DEFAULT 0,
  毛利 DOUBLE DEFAULT 0,
  毛利率 DOUBLE DEFAULT 0,
  均价 DOUBLE DEFAULT 0,
  成本价 DOUBLE DEFAULT 0,
  高价 DOUBLE DEFAULT 0,
  低价 DOUBLE DEFAULT 0
);

-- ------------------------------------------------------ predefined chart
-- The chart of 小企业会计准则 (2013) with its 4-digit codes, the usual detail
-- accounts of 应交税费 (codes 4-3-3), every account predefined (系统预设 1),
-- none in use yet and none keeping quantities (是否启用 and 数量 take their
-- default 0: quantities belong on the goods' own sub-accounts, which the user
-- adds). 记忆码 holds the pinyin initials of the full name.
INSERT INTO 会计科目 (科目代码, 科目名称, 上级科目, 科目分类, 余额方向, 科目级别, 记忆码, 系统预设)
SELECT column1, column2, column3, column4, column5, column6, column7, 1 FROM (VALUES
('1001','库存现金','','资产类','借',0,'kcxj'),
('1002','银行存款','','资产类','借',0,'yhck'),
('1012','其他货币资金','','资产类','借',0,'qthbzj'),
('1101','短期投资','','资产类','借',0,'dqtz'),
('1121','应收票据','','资产类','借',0,'yspj'),
('1122','应收账款','','资产类','借',0,'yszk'),
('1123','预付账款','','资产类','借',0,'yfzk'),
('1131','应收股利','','资产类','借',0,'ysgl'),
('1132','应收利息','','资产类','借',0,'yslx'),
('1221','其他应收款','','资产类','借',0,'qtysk'),
('1401','材料采购','','资产类','借',0,'clcg'),
('1402','在途物资','','资产类','借',0,'ztwz'),
('1403','原材料','','资产类','借',0,'ycl'),
('1404','材料成本差异','','资产类','借',0,'clcbcy'),
('1405','库存商品','','资产类','借',0,'kcsp'),
('1407','商品进销差价','','资产类','贷',0,'spjxcj'),
('1408','委托加工物资','','资产类','借',0,'wtjgwz'),
('1411','周转材料','','资产类','借',0,'zzcl'),
('1421','消耗性生物资产','','资产类','借',0,'xhxswzc'),
('1501','长期债券投资','','资产类','借',0,'cqzqtz'),
('1511','长期股权投资','','资产类','借',0,'cqgqtz'),
('1601','固定资产','','资产类','借',0,'gdzc'),
('1602','累计折旧','','资产类','贷',0,'ljzj'),
('1604','在建工程','','资产类','借',0,'zjgc'),
('1605','工程物资','','资产类','借',0,'gcwz'),
('1606','固定资产清理','','资产类','借',0,'gdzcql'),
('1621','生产性生物资产','','资产类','借',0,'scxswzc'),
('1622','生产性生物资产累计折旧','','资产类','贷',0,'scxswzcljzj'),
('1701','无形资产','','资产类','借',0,'wxzc'),
('1702','累计摊销','','资产类','贷',0,'ljtx'),
('1801','长期待摊费用','','资产类','借',0,'cqdtfy'),
('1901','待处理财产损溢','','资产类','借',0,'dclccsy'),
('2001','短期借款','','负债类','贷',0,'dqjk'),
('2201','应付票据','','负债类','贷',0,'yfpj'),
('2202','应付账款','','负债类','贷',0,'yfzk'),
('2203','预收账款','','负债类','贷',0,'yszk'),
('2211','应付职工薪酬','','负债类','贷',0,'yfzgxc'),
('2221','应交税费','','负债类','贷',0,'yjsf'),
('2221001','应交税费\应交增值税','应交税费','负债类','贷',1,'yjsf\yjzzs'),
('2221001001','应交税费\应交增值税\进项税额','应交税费\应交增值税','负债类','借',2,'yjsf\yjzzs\jxse'),
('2221001002','应交税费\应交增值税\已交税金','应交税费\应交增值税','负债类','借',2,'yjsf\yjzzs\yjsj'),
('2221001003','应交税费\应交增值税\转出未交增值税','应交税费\应交增值税','负债类','借',2,'yjsf\yjzzs\zcwjzzs'),
('2221001004','应交税费\应交增值税\减免税款','应交税费\应交增值税','负债类','借',2,'yjsf\yjzzs\jmsk'),
('2221001005','应交税费\应交增值税\销项税额','应交税费\应交增值税','负债类','贷',2,'yjsf\yjzzs\xxse'),
('2221001006','应交税费\应交增值税\出口退税','应交税费\应交增值税','负债类','贷',2,'yjsf\yjzzs\ckts'),
('2221001007','应交税费\应交增值税\进项税额转出','应交税费\应交增值税','负债类','贷',2,'yjsf\yjzzs\jxsezc'),
('2221001008','应交税费\应交增值税\转出多交增值税','应交税费\应交增值税','负债类','贷',2,'yjsf\yjzzs\zcdjzzs'),
('2221002','应交税费\未交增值税','应交税费','负债类','贷',1,'yjsf\wjzzs'),
('2221003','应交税费\应交消费税','应交税费','负债类','贷',1,'yjsf\yjxfs'),
('2221004','应交税费\应交资源税','应交税费','负债类','贷',1,'yjsf\yjzys'),
('2221005','应交税费\应交所得税','应交税费','负债类','贷',1,'yjsf\yjsds'),
('2221006','应交税费\应交土地增值税','应交税费','负债类','贷',1,'yjsf\yjtdzzs'),
('2221007','应交税费\应交城市维护建设税','应交税费','负债类','贷',1,'yjsf\yjcswhjss'),
('2221008','应交税费\应交房产税','应交税费','负债类','贷',1,'yjsf\yjfcs'),
('2221009','应交税费\应交城镇土地使用税','应交税费','负债类','贷',1,'yjsf\yjcztdsys'),
('2221010','应交税费\应交车船税','应交税费','负债类','贷',1,'yjsf\yjccs'),
('2221011','应交税费\应交教育费附加','应交税费','负债类','贷',1,'yjsf\yjjyffj'),
('2221012','应交税费\应交地方教育附加','应交税费','负债类','贷',1,'yjsf\yjdfjyfj'),
('2221013','应交税费\应交个人所得税','应交税费','负债类','贷',1,'yjsf\yjgrsds'),
('2231','应付利息','','负债类','贷',0,'yflx'),
('2232','应付利润','','负债类','贷',0,'yflr'),
('2241','其他应付款','','负债类','贷',0,'qtyfk'),
('2401','递延收益','','负债类','贷',0,'dysy'),
('2501','长期借款','','负债类','贷',0,'cqjk'),
('2701','长期应付款','','负债类','贷',0,'cqyfk'),
('3001','实收资本','','权益类','贷',0,'sszb'),
('3002','资本公积','','权益类','贷',0,'zbgj'),
('3101','盈余公积','','权益类','贷',0,'yygj'),
('3103','本年利润','','权益类','贷',0,'bnlr'),
('3104','利润分配','','权益类','贷',0,'lrfp'),
('4001','生产成本','','成本类','借',0,'sccb'),
('4101','制造费用','','成本类','借',0,'zzfy'),
('4301','研发支出','','成本类','借',0,'yfzc'),
('4401','工程施工','','成本类','借',0,'gcsg'),
('4403','机械作业','','成本类','借',0,'jxzy'),
('5001','主营业务收入','','损益类','贷',0,'zyywsr'),
('5051','其他业务收入','','损益类','贷',0,'qtywsr'),
('5111','投资收益','','损益类','贷',0,'tzsy'),
('5301','营业外收入','','损益类','贷',0,'yywsr'),
('5401','主营业务成本','','损益类','借',0,'zyywcb'),
('5402','其他业务成本','','损益类','借',0,'qtywcb'),
('5403','营业税金及附加','','损益类','借',0,'yysjjfj'),
('5601','销售费用','','损益类','借',0,'xsfy'),
('5602','管理费用','','损益类','借',0,'glfy'),
('5603','财务费用','','损益类','借',0,'cwfy'),
('5711','营业外支出','','损益类','借',0,'yywzc'),
('5801','所得税费用','','损益类','借',0,'sdsfy')
);
COMMIT;
