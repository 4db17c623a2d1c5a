/*
 * Derives the program-wide login values from what the login and parameters windows read: the year
 * folder's set name and year, the accounting-system name, the start dates and the unbroken run of
 * earlier year folders. Each pure helper computes a result, and a matching set_ routine writes
 * that result into the globals, so the helpers can be run without the disk. year_chain takes its
 * folder test as a function, which set_year_chain supplies as a directory check under the data
 * folder. clear_login_context releases the open set and then empties the login values.
 */
#include "shell/login_context.h"

#include <QFileInfo>
#include <array>

#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/set_hold.h"

namespace shell {
namespace {
using platform::text::OleDate;

const std::array<const char*, 11> kAccountingSystems = {
    "小企业会计准则(2013年1月1日实施)",
    "企业会计制度",
    "工业企业会计制度(旧制度)",
    "商业企业会计制度(旧制度)",
    "施工企业会计制度(财会[2003]27号)",
    "房地产开发企业会计制度",
    "旅游饮食服务企业会计制度(旧制度)",
    "新会计准则2007年1月1日实施",
    "会计师/税务师事务所/资产评估机构会计制度(2002年起)",
    "中学小学等学校专用会计制度",
    "行政事业单位专用会计制度",
};

// The year's folders stop the chain at 2000: older years never join it.
constexpr int kOldestChainYear = 2000;

OleDate ole(int year, int month, int day) {
    OleDate d = 0;
    platform::text::ole_from_ymd(year, month, day, d);
    return d;
}
}  // namespace

QString year_folder(const QString& set_name, int year) { return QStringLiteral("%1(%2)").arg(set_name).arg(year); }

// The last six characters are the "(yyyy)" suffix, so "abc(2023)" gives "abc"; a name shorter than
// six characters gives the empty text.
QString set_name_of_folder(const QString& folder) { return folder.size() >= 6 ? folder.chopped(6) : QString(); }

int year_of_folder(const QString& folder) {
    if (folder.size() < 5) return 0;
    // This skips the closing parenthesis and reads the four digits before it: "abc(2023)" gives
    // 2023, and text that is not a number reads as 0.
    return QStringView(folder).sliced(folder.size() - 5, 4).toInt();
}

QString accounting_system_name(int code) {
    if (code < 0 || code >= static_cast<int>(kAccountingSystems.size())) return {};
    return QString::fromUtf8(kAccountingSystems[static_cast<size_t>(code)]);
}

void set_accounting_system(int code) {
    g_accounting_system_code = code;
    // The code is stored even when it is unknown, so the code and the name can then disagree.
    if (QString name = accounting_system_name(code); !name.isEmpty()) g_accounting_system_name = name;
}

QString costing_method_from_stored(const QString& stored) {
    return stored.trimmed().isEmpty() ? QStringLiteral("移动加权") : stored;
}

StartDates start_dates_from(OleDate stored_start) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(stored_start, y, m, d);
    StartDates out;
    // Rebuilding the date from its year, month and day drops any time of day carried in the stored
    // value.
    out.start_date = ole(y, m, d);
    out.start_year_first_day = ole(y, 1, 1);
    // Day 0 of the start month is the last day of the month before it.
    out.day_before_start = out.start_date - d;
    return out;
}

void set_start_dates(OleDate stored_start) {
    const StartDates dates = start_dates_from(stored_start);
    g_start_date = dates.start_date;
    g_start_year_first_day = dates.start_year_first_day;
    g_day_before_start = dates.day_before_start;
}

YearChain year_chain(const QString& folder, const std::function<bool(const QString&)>& folder_exists) {
    YearChain chain{year_of_folder(folder), set_name_of_folder(folder), 0};
    int y = chain.set_year;
    while (y > kOldestChainYear && folder_exists(year_folder(chain.base_name, y - 1))) --y;
    chain.first_year = y;
    return chain;
}

void set_year_chain(const QString& folder) {
    const QString data = data_folder_path();
    const YearChain chain = year_chain(folder, [&](const QString& f) { return QFileInfo(data + f).isDir(); });
    g_set_year = chain.set_year;
    g_set_base_name = chain.base_name;
    g_first_chain_year = chain.first_year;
}

void clear_login_context() {
    release_login_set();
    g_logged_in = 0;
    g_user_role = 0;
    g_company_name.clear();
    g_operator_name.clear();
    g_set_folder.clear();
}

}  // namespace shell
