#pragma once
// A year data set made from the template database (its predefined chart) in
// a fresh run folder, open for the chart window and for direct checks.
#include <QDir>
#include <QFile>
#include <QString>

#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/test_env.h"

namespace charttest {

inline const QString kFolder = QStringLiteral("测试公司(2024)");

class ChartTest : public testsupport::RunDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run_dir_.make_year_folder(kFolder));
        g_set_folder_copy = kFolder;
        ASSERT_TRUE(shell::connect_data_set(db_, kFolder));
    }

    void exec(const QString& sql) { ASSERT_TRUE(db_.execute(sql)) << sql.toStdString(); }

    // One whole number of a query ("select count(*) as n ...").
    int number(const QString& sql) {
        shell::Recordset rs(db_);
        int n = -1;
        EXPECT_TRUE(rs.open(sql)) << sql.toStdString();
        rs.read_int(QStringLiteral("n"), n);
        return n;
    }

    int accounts_named(const QString& name) {
        return number("select count(*) as n from 会计科目 where 科目名称=" + platform::db::sql_quote(name));
    }

    // Adds an account below a parent (or at the top when parent is empty).
    void add_account(const QString& code, const QString& name, const QString& parent, const QString& klass,
                     int level, const QString& mnemonic = {}) {
        ASSERT_TRUE(db_.execute(QStringLiteral("insert into 会计科目 (科目代码,科目名称,上级科目,科目分类,余额方向,"
                                               "科目级别,记忆码) values (?,?,?,?,'借',?,?)"),
                                {code, name, parent, klass, level, mnemonic}));
    }

    shell::Connection db_;
};

}  // namespace charttest
