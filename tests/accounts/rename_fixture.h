#pragma once
// The rename tests' books: the shared books with views of the chart and of
// every column that names accounts.
#include "rename_books_fixture.h"

namespace accounts {

class RenameTest : public bookstest::BooksTest {
protected:
    // The chart rows under a top-level account: "code|name|parent|mnemonic".
    QStringList chart_under(const QString& top) {
        return rows(QStringLiteral("select 科目代码,科目名称,上级科目,记忆码 from 会计科目 where 科目名称 like ? order by 科目名称"),
                    {top + "\\%"});
    }
    // Every book column holds exactly these names.
    void expect_books_hold(const QStringList& names) {
        for (const auto& [table, column] : bookstest::kBookNameColumns)
            EXPECT_EQ(names_in(table, column), names) << table << "." << column;
    }
};

}  // namespace accounts
