/*
 * Checks that account_name_columns lists, exactly and once each, the text columns of a fresh year
 * set that hold account names. template_name_columns reads them from the schema itself, and the
 * comparison runs both ways, so a column added to the template or dropped from it fails the test.
 */
#include "accounts/name_columns.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/db/recordset.h"
#include "shell/db_access.h"
#include "support/test_env.h"

using namespace accounts;

namespace {

using Column = std::pair<QString, QString>;

// Text columns of the template whose name says they hold an account: every
// column named after 科目, less those that hold a code, a class, a level or a
// direction of an account rather than its name.
std::set<Column> template_name_columns(platform::db::Connection& c) {
    platform::db::Recordset rs(c);
    shell::open_recordset_sql(
        rs, QStringLiteral("select m.name as t, p.name as c from sqlite_master m, pragma_table_info(m.name) p"
                           " where m.type='table' and upper(p.type)='TEXT' and instr(p.name,'科目')>0"));
    // These names contain 科目 yet hold a code, class or direction.
    static const std::set<QString> kNotNames = {"科目代码", "科目分类", "科目方向", "结转科目方向"};
    std::set<Column> columns;
    for (; !rs.eof(); rs.move_next()) {
        QString table, column;
        rs.read_text(QStringLiteral("t"), table);
        rs.read_text(QStringLiteral("c"), column);
        if (!kNotNames.count(column)) columns.insert({table, column});
    }
    return columns;
}

class NameColumnsTest : public testsupport::RunDirTest {};

TEST_F(NameColumnsTest, TheListHoldsEveryNameColumnOfTheTemplateAndNothingElse) {
    ASSERT_TRUE(run_dir_.make_year_folder(QStringLiteral("名称(2015)")));
    platform::db::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, QStringLiteral("名称(2015)")));

    std::set<Column> listed;
    for (const NameColumn& nc : account_name_columns())
        EXPECT_TRUE(listed.insert({QString::fromUtf8(nc.table), QString::fromUtf8(nc.column)}).second)
            << nc.table << "." << nc.column << " is listed twice";
    const std::set<Column> in_template = template_name_columns(c);
    // An empty schema read would let the checks below pass on nothing.
    ASSERT_FALSE(in_template.empty());
    for (const Column& col : in_template)
        EXPECT_TRUE(listed.count(col)) << col.first.toStdString() << "." << col.second.toStdString()
                                       << " holds account names but is not listed";
    for (const Column& col : listed)
        EXPECT_TRUE(in_template.count(col)) << col.first.toStdString() << "." << col.second.toStdString()
                                            << " is listed but is no text column of the template";
}

}  // namespace
