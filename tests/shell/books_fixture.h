#pragma once
// Small account-set books for the shell's tests: a year folder made
// from the template in the test's run folder, a connection to add rows, and
// a login context as an accepted login leaves it.
#include <QDir>
#include <QFile>
#include <QVariantList>

#include "platform/db/connection.h"
#include "platform/paths.h"
#include "platform/text/dates.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "support/test_env.h"

namespace testsupport {

class BooksTest : public RunDirTest {
protected:
    static inline const QString kFolder = QStringLiteral("测试公司(2015)");

    // Kvdata/data/<folder>/vnzb.vk as a copy of the template, and `books` on it.
    void make_year_folder(const QString& folder = kFolder) {
        ASSERT_TRUE(run_dir_.make_year_folder(folder));
        ASSERT_TRUE(shell::connect_data_set(books, folder));
    }

    // The parameter row a new set starts with: the company, and January of
    // the folder's year as start and period.
    void add_parameter_row(const QString& folder = kFolder, const QString& company = QStringLiteral("测试公司")) {
        const QString first = folder.mid(folder.size() - 5, 4) + QStringLiteral("-01-01");
        exec(QStringLiteral("insert into 基本信息(单位名称,启用日期,是否启用,会计期间) values(?,?,false,?)"),
             {company, first, first});
    }

    // The context of an accepted login to `folder` in the period year-month.
    static void log_in(int year, int month, int role = 1, const QString& folder = kFolder) {
        g_set_folder = g_set_folder_copy = folder;
        g_company_name = QStringLiteral("测试公司");
        g_operator_name = QStringLiteral("张三");
        g_user_role = role;
        platform::text::ole_from_ymd(year, month, 1, g_current_period);
        g_logged_in = 1;
    }

    void exec(const QString& sql, const QVariantList& params = {}) { ASSERT_TRUE(books.execute(sql, params)) << sql.toStdString(); }

    // One voucher page of the day, with its audit and posting marks ("-": not yet).
    void add_page(const QString& iso_day, const QString& audit, const QString& posted) {
        exec(QStringLiteral("insert into 凭证库 (月编号, 日期, 审核, 登账) values (1, ?, ?, ?)"), {iso_day, audit, posted});
    }

    // One row of the detail ledger.
    void add_ledger_row(const QString& iso_day, const QString& account, double debit, double credit,
                        const QString& summary = QStringLiteral("销售")) {
        exec(QStringLiteral("insert into 明细账 (凭证日期, 科目, 借方, 贷方, 摘要) values (?, ?, ?, ?, ?)"),
             {iso_day, account, debit, credit, summary});
    }

    platform::db::Connection books;
};

}  // namespace testsupport
