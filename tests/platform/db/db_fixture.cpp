/*
 * Builds one template database from the schema below once per test process, and gives each DbTest
 * a fresh copy of it opened with kPassword. The helpers turn recordset rows into text lines with
 * fields joined by '|', so tests compare whole results as QStringLists. A query that cannot open
 * yields the single row "<failed>" instead.
 */
#include "db_fixture.h"

#include <QFile>

namespace dbtest {
namespace {

// The schema holds tables and indexes only. Most text columns use the GBK collation, which is why
// the raw sqlite3 handle in the connection tests registers that collation before it writes to this
// file.
constexpr const char* kSchema = R"SQL(
CREATE TABLE 基本信息 (单位名称 TEXT COLLATE GBK NOT NULL DEFAULT '', 启用日期 DATE, 是否启用 BOOLEAN NOT NULL DEFAULT 0,
  会计期间 DATE, 科目确认 INTEGER DEFAULT 0, 金额小数位数 INTEGER DEFAULT 0);
CREATE TABLE 用户 (用户名 TEXT COLLATE GBK DEFAULT '', 密码 TEXT COLLATE GBK DEFAULT '', 权限 INTEGER DEFAULT 0);
CREATE TABLE 会计科目 (科目代码 TEXT COLLATE GBK DEFAULT '', 科目名称 TEXT COLLATE GBK DEFAULT '',
  上级科目 TEXT COLLATE GBK DEFAULT '', 科目分类 TEXT COLLATE GBK DEFAULT '', 余额方向 TEXT COLLATE GBK DEFAULT '',
  是否启用 BOOLEAN NOT NULL DEFAULT 0, 科目级别 INTEGER DEFAULT 0, 数量 BOOLEAN NOT NULL DEFAULT 0,
  记忆码 TEXT COLLATE GBK DEFAULT '', 系统预设 BOOLEAN NOT NULL DEFAULT 0);
CREATE TABLE 凭证库 (月编号 INTEGER DEFAULT 0, 日期 DATE, 摘要1 TEXT COLLATE GBK DEFAULT '', 科目1 TEXT COLLATE GBK DEFAULT '',
  借方金额1 DOUBLE DEFAULT 0, 附件数 INTEGER DEFAULT 0, 编制 TEXT COLLATE GBK DEFAULT '', 登账 TEXT COLLATE GBK DEFAULT '',
  页号 INTEGER DEFAULT 0, 总页号 INTEGER DEFAULT 0, 出库单号 INTEGER DEFAULT 0);
CREATE INDEX 凭证库日期 ON 凭证库(日期, 月编号);
CREATE TABLE 凭证临时 (月编号 INTEGER DEFAULT 0, 日期 DATE, 页号 INTEGER DEFAULT 0, 总页号 INTEGER DEFAULT 0);
CREATE TABLE 明细账 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 凭证日期 DATE, 凭证编号 INTEGER DEFAULT 0,
  摘要 TEXT COLLATE GBK DEFAULT '', 科目 TEXT COLLATE GBK DEFAULT '', 数量借 DOUBLE DEFAULT 0, 借方 DOUBLE DEFAULT 0,
  数量贷 DOUBLE DEFAULT 0, 贷方 DOUBLE DEFAULT 0, 方向 TEXT COLLATE GBK DEFAULT '', 余额 DOUBLE DEFAULT 0);
CREATE INDEX 明细账科目 ON 明细账(科目, 凭证日期);
CREATE TABLE 总账库 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 凭证日期 DATE, 摘要 TEXT COLLATE GBK DEFAULT '',
  科目 TEXT COLLATE GBK DEFAULT '', 借方 DOUBLE DEFAULT 0, 贷方 DOUBLE DEFAULT 0, 凭证编号 INTEGER DEFAULT 0);
CREATE TABLE 总账过渡 (凭证日期 DATE, 摘要 TEXT COLLATE GBK DEFAULT '', 科目 TEXT COLLATE GBK DEFAULT '',
  借方 DOUBLE DEFAULT 0, 贷方 DOUBLE DEFAULT 0);
CREATE TABLE 科目余额表 (科目 TEXT COLLATE GBK DEFAULT '', 数量年初 DOUBLE DEFAULT 0, 年初余额 DOUBLE DEFAULT 0,
  方向年初 TEXT COLLATE GBK DEFAULT '', 数量借 DOUBLE DEFAULT 0, 借方累计 DOUBLE DEFAULT 0, 数量贷 DOUBLE DEFAULT 0,
  贷方累计 DOUBLE DEFAULT 0, 数量 DOUBLE DEFAULT 0, 余额 DOUBLE DEFAULT 0, 方向 TEXT COLLATE GBK DEFAULT '');
CREATE TABLE 账务初始化 (科目 TEXT COLLATE GBK DEFAULT '', 数量年初 DOUBLE DEFAULT 0, 年初余额 DOUBLE DEFAULT 0,
  方向年初 TEXT COLLATE GBK DEFAULT '', 数量借 DOUBLE DEFAULT 0, 借方累计 DOUBLE DEFAULT 0, 数量贷 DOUBLE DEFAULT 0,
  贷方累计 DOUBLE DEFAULT 0, 数量 DOUBLE DEFAULT 0, 余额 DOUBLE DEFAULT 0, 方向 TEXT COLLATE GBK DEFAULT '');
CREATE TABLE 摘要库 (摘要名称 TEXT COLLATE GBK DEFAULT '', 所在分类 TEXT COLLATE GBK DEFAULT '');
CREATE INDEX 摘要库名称 ON 摘要库(摘要名称);
CREATE TABLE 辅助 (名称 TEXT COLLATE GBK DEFAULT '', 所在分类 TEXT COLLATE GBK DEFAULT '');
CREATE TABLE 出库单 (月编号 INTEGER DEFAULT 0, 日期 DATE, 存货科目 TEXT COLLATE GBK DEFAULT '',
  对应科目 TEXT COLLATE GBK DEFAULT '', 数量 DOUBLE DEFAULT 0, 单价 DOUBLE DEFAULT 0, 金额 DOUBLE DEFAULT 0,
  已生成凭证 BOOLEAN NOT NULL DEFAULT 0, 科目方向 TEXT COLLATE GBK DEFAULT '', 对应方向 TEXT COLLATE GBK DEFAULT '');
CREATE TABLE 固定资产卡片 (资产名称 TEXT COLLATE GBK DEFAULT '', 剩余使用月数 DOUBLE DEFAULT 0,
  计提属性1 TEXT COLLATE GBK DEFAULT '', 计提属性2 TEXT COLLATE GBK DEFAULT '', 月折旧额 DOUBLE DEFAULT 0);
CREATE TABLE 结转损益用余额表 (科目 TEXT COLLATE GBK DEFAULT '', 数量借 DOUBLE DEFAULT 0, 借方累计 DOUBLE DEFAULT 0,
  数量贷 DOUBLE DEFAULT 0, 贷方累计 DOUBLE DEFAULT 0, 方向 TEXT COLLATE GBK DEFAULT '', 余额 DOUBLE DEFAULT 0,
  数量 DOUBLE DEFAULT 0);
CREATE TABLE 试算平衡表 (科目 TEXT COLLATE GBK DEFAULT '', 年初余额借方 DOUBLE DEFAULT 0, 年初余额贷方 DOUBLE DEFAULT 0,
  本月期初余额借 DOUBLE DEFAULT 0, 本月期初余额贷 DOUBLE DEFAULT 0, 本月发生借方 DOUBLE DEFAULT 0,
  本月发生贷方 DOUBLE DEFAULT 0);
CREATE TABLE 账龄分析表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 凭证日期 DATE, 凭证编号 INTEGER DEFAULT 0,
  摘要 TEXT COLLATE GBK DEFAULT '', 科目 TEXT COLLATE GBK DEFAULT '', 借方 DOUBLE DEFAULT 0, 贷方 DOUBLE DEFAULT 0,
  方向 TEXT COLLATE GBK DEFAULT '', 余额 DOUBLE DEFAULT 0, 钱数 DOUBLE DEFAULT 0, 天数 INTEGER DEFAULT 0);
CREATE TABLE 账龄分析表3 (科目 TEXT COLLATE GBK DEFAULT '', 钱数 DOUBLE DEFAULT 0, "1月内" DOUBLE DEFAULT 0,
  "23月" DOUBLE DEFAULT 0, "46月" DOUBLE DEFAULT 0, "79月" DOUBLE DEFAULT 0, "1012月" DOUBLE DEFAULT 0,
  一年以上 DOUBLE DEFAULT 0);
CREATE TABLE 收发存月报表 (科目 TEXT COLLATE GBK DEFAULT '', 年初余额借方数量 DOUBLE DEFAULT 0,
  年初余额借方 DOUBLE DEFAULT 0, 年初余额贷方数量 DOUBLE DEFAULT 0, 年初余额贷方 DOUBLE DEFAULT 0);
CREATE TABLE 清理临时表 (科目 TEXT COLLATE GBK DEFAULT '', 借方 DOUBLE DEFAULT 0, 贷方 DOUBLE DEFAULT 0);
CREATE TABLE 报表临时1 (科目 TEXT COLLATE GBK DEFAULT '', 借方 DOUBLE DEFAULT 0, 贷方 DOUBLE DEFAULT 0,
  数量 DOUBLE DEFAULT 0, 高价 DOUBLE DEFAULT 0);
)SQL";

}  // namespace

QString fixture_file() {
    static QTemporaryDir dir;
    // The lambda runs only on the first call, so the schema is built once per process and every
    // later call returns the same path. The directory is static too, so the file lasts until the
    // process exits.
    static const QString path = [] {
        const QString p = dir.path() + "/fixture.vk";
        QString error;
        // A failure is only recorded, not fatal, and the path is still returned. Since a failed
        // creation leaves no file, each later SetUp then fails at its copy.
        if (!platform::db::create_database_from_sql(p, kSchema, kPassword, &error))
            ADD_FAILURE() << error.toStdString();
        return p;
    }();
    return path;
}

// Reads from the recordset's current row to eof and leaves it there, joining each row's fields in
// column order; a row with 名称 '甲' and 所在分类 '1' becomes "甲|1".
QStringList rows_of(platform::db::Recordset& rs) {
    QStringList rows;
    for (; !rs.eof(); rs.move_next()) {
        QStringList fields;
        for (int i = 0; i < rs.field_count(); ++i) {
            QString v;
            // The read's result is ignored, so a field that cannot be read as text shows as an
            // empty string between the bars.
            rs.read_text(rs.field_name(i), v);
            fields << v;
        }
        rows << fields.join('|');
    }
    return rows;
}

void DbTest::SetUp() {
    // Each test writes to its own copy and never to the shared template, so tests cannot see one
    // another's rows.
    ASSERT_TRUE(QFile::copy(fixture_file(), file()));
    ASSERT_TRUE(c.open(file(), kPassword)) << c.error_list().toStdString();
    // Clears the error text left by earlier tests, so checks on last_sql_error_text see only this
    // test's failures.
    platform::db::clear_sql_error_text();
}

QStringList DbTest::query(const QString& sql) {
    platform::db::Recordset rs(c);
    // "<failed>" is one ordinary row, so a test can expect it directly, as the check on a view
    // that is never read does.
    if (!rs.open(sql)) return {"<failed>"};
    return rows_of(rs);
}

}  // namespace dbtest
