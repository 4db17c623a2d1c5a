#pragma once
// The login context: the program-wide values (shell/globals.h) that describe
// the open year data set and its user. The login window, the parameters
// window, closing and its undo write them; these routines hold the rules that
// derive values from what those writers read.
#include <QString>
#include <functional>

#include "platform/text/dates.h"

namespace shell {

// Year data set folders are "<name>(<yyyy>)".
QString year_folder(const QString& set_name, int year);
// The account-set name: the folder name less its last six characters.
QString set_name_of_folder(const QString& folder);
// The year: the four characters before the folder name's last one (0 when they are no number).
int year_of_folder(const QString& folder);

// Name of an accounting-system code 0 to 10; empty for any other code.
QString accounting_system_name(int code);
// Stores the code in g_accounting_system_code and its name in
// g_accounting_system_name; an unknown code leaves the name as it was.
void set_accounting_system(int code);

// 基本信息.存货出库计价 as the program uses it: empty or blank counts as "移动加权".
QString costing_method_from_stored(const QString& stored);

struct StartDates {
    platform::text::OleDate start_date = 0;            // date part of 启用日期
    platform::text::OleDate start_year_first_day = 0;  // 1 January of its year
    platform::text::OleDate day_before_start = 0;      // last day of the month before (31 Dec before a January start)
};
StartDates start_dates_from(platform::text::OleDate stored_start);
// Sets g_start_date, g_start_year_first_day and g_day_before_start.
void set_start_dates(platform::text::OleDate stored_start);

struct YearChain {
    int set_year = 0;
    QString base_name;
    int first_year = 0;  // earliest year of the unbroken run of years ending at set_year, never below 2000
};
// The chain of a year folder; folder_exists tells whether a year folder is there.
YearChain year_chain(const QString& folder, const std::function<bool(const QString&)>& folder_exists);
// Sets g_set_year, g_set_base_name and g_first_chain_year from the year
// folders in Kvdata/data.
void set_year_chain(const QString& folder);

// Closing the account set: not logged in, no user, company, operator and open folder.
void clear_login_context();

}  // namespace shell
