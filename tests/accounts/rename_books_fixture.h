#pragma once
// Books for the rename, reinitialisation and cleanup tests: a data set made
// from the template (its predefined chart), with helpers that write rows
// naming accounts and read tables back as text.
#include <QStringList>
#include <sqlite3.h>

#include <string>
#include <utility>

#include "chart_fixture.h"
#include "support/planted_triggers.h"

namespace bookstest {

// Every column outside the chart that names accounts.
inline const std::pair<const char*, const char*> kBookNameColumns[] = {
    {"结转损益", "需要结转的科目"}, {"结转损益", "对应科目"}, {"科目余额表", "科目"}, {"明细账", "科目"},
    {"总账库", "科目"},             {"账务初始化", "科目"},   {"凭证库", "科目1"},   {"凭证库", "科目2"},
    {"凭证库", "科目3"},            {"凭证库", "科目4"},      {"凭证库", "科目5"},   {"凭证库", "科目6"},
    {"凭证库", "科目7"},            {"出库单", "存货科目"},   {"出库单", "对应科目"}, {"固定资产卡片", "折旧科目"},
};

class BooksTest : public charttest::ChartTest {
protected:
    // One row holding the name in each column of kBookNameColumns.
    void name_in_every_column(const QString& account) {
        for (const auto& [table, column] : kBookNameColumns)
            ASSERT_TRUE(db_.execute(QStringLiteral("insert into %1(%2) values(?)").arg(table, column), {account}));
    }

    // Each row of a query as its fields' texts joined by "|".
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        shell::Recordset rs(db_);
        EXPECT_TRUE(rs.open(sql, params)) << sql.toStdString();
        QStringList out;
        for (; !rs.eof(); rs.move_next()) {
            QStringList fields;
            for (int i = 0; i < rs.field_count(); ++i) {
                QString text;
                rs.read_text(rs.field_name(i), text);
                fields << text;
            }
            out << fields.join('|');
        }
        return out;
    }

    // The names in one column, sorted, empty ones left out.
    QStringList names_in(const QString& table, const QString& column) {
        return rows(QStringLiteral("select %2 from %1 where %2<>'' order by %2").arg(table, column));
    }

    // Every table the tests change, whole, for comparisons before and after.
    QStringList everything() {
        QStringList out;
        for (const char* table : {"会计科目", "基本信息", "凭证库", "明细账", "总账库", "科目余额表", "账务初始化",
                                  "结转损益", "试算平衡表", "出库单", "固定资产卡片"})
            out << table << rows(QStringLiteral("select * from %1").arg(table));
        return out;
    }

    // Statements of one kind fail from now on, as a full disk or a broken
    // file would make them fail: "update of 科目7 on 凭证库", "delete on 总账库".
    void make_fail(const char* event) {
        testsupport::allow_triggers(db_.handle());
        const std::string sql = std::string("create temp trigger fail before ") + event +
                                " begin select raise(abort, 'disk I/O error'); end";
        ASSERT_EQ(sqlite3_exec(db_.handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

}  // namespace bookstest
