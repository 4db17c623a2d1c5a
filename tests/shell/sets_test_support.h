#pragma once
// Account sets made for the tests of 选择套账, 登陆, 新建套账, the deletion and
// the users windows: real year data sets from the template database.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "shell/account_sets.h"
#include "shell/db_access.h"
#include "shell/passwords.h"

namespace setstest {

inline shell::NewSetInput new_set_input(const QString& name, int year, const QString& supervisor = "主管",
                                        const QString& password = "Pw 1") {
    shell::NewSetInput in;
    in.company = name + "公司";
    in.set_name = name;
    in.accounting_system = 7;
    in.supervisor = supervisor;
    in.password = in.password_check = password;
    platform::text::ole_from_ymd(year, 3, 1, in.start);
    in.amount_decimals = "2";
    in.quantity_decimals = "3";
    in.unit_price_decimals = "6";
    return in;
}

// Creates the set <name>(<year>) with its supervisor; its folder name.
inline QString make_set(const QString& name, int year, const QString& supervisor = "主管",
                        const QString& password = "Pw 1") {
    const shell::NewSetInput in = new_set_input(name, year, supervisor, password);
    EXPECT_EQ(shell::create_account_set(in), shell::NewSetResult::created);
    return shell::new_set_folder(in);
}

// Another year of a set: a copy of a year folder, as the year end makes it,
// with its own company name so that tests can tell the years apart.
inline QString copy_year(const QString& from, const QString& name, int year) {
    const QString folder = QStringLiteral("%1(%2)").arg(name).arg(year);
    const QString dir = shell::data_folder_path() + folder;
    EXPECT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(QFile::copy(shell::data_folder_path() + from + "/vnzb.vk", dir + "/vnzb.vk"));
    shell::Connection c;
    EXPECT_TRUE(shell::connect_data_set(c, folder));
    EXPECT_TRUE(c.execute("update 基本信息 set 单位名称=?", {QStringLiteral("%1公司%2").arg(name).arg(year)}));
    return folder;
}

// Runs one statement on a year data set.
inline void execute_on(const QString& folder, const QString& sql, const QVariantList& params = {}) {
    shell::Connection c;
    ASSERT_TRUE(shell::connect_data_set(c, folder));
    ASSERT_TRUE(c.execute(sql, params));
}

}  // namespace setstest
