#pragma once
// A small account-set database following the template's conventions (texts
// TEXT COLLATE GBK default '', numbers default 0, truth values BOOLEAN NOT
// NULL default 0, dates DATE, AutoNumber 编号), with the tables the cases use.
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_error_box.h"

// Readable texts in test failures.

namespace dbtest {

inline constexpr const char* kPassword = "123456789";

// The fixture database file, built once per test program.
QString fixture_file();

// Every field of every row as text, "a|b|c" per row.
QStringList rows_of(platform::db::Recordset& rs);

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Runs a statement; true when it succeeded.
    bool exec(const QString& sql) { return c.execute(sql); }
    // Rows of a query as rows_of() renders them; {"<failed>"} when it fails.
    QStringList query(const QString& sql);
    QString file() const { return dir.path() + "/vnzb.vk"; }

    QTemporaryDir dir;
    platform::db::Connection c;
};

}  // namespace dbtest
