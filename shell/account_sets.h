#pragma once
// Account sets on disk and in their databases: the year folders under
// Kvdata/data, creating a set from the template database, the values login
// reads from a year data set, and the rows of its users. Plain functions over
// folders and connections; the windows 选择套账, 登陆, 新建套账 and the users
// windows call them.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace shell {

// ---- Year folders ---------------------------------------------------------

// The sub-folders of Kvdata/data (each a year data set "<name>(<yyyy>)", or
// anything else a user put there), sorted as the selection list keeps them:
// by their GBK bytes, so the years of one set lie together, oldest first.
QStringList year_folders();
// One account-set name per set, in the folders' order: each folder less its
// last six characters, a name listed once; folders of six characters or
// fewer give no name.
QStringList set_names_of(const QStringList& sorted_folders);
// The years (the four characters inside the parentheses) of the folders of
// one set, in the folders' order.
QStringList years_of_set(const QStringList& sorted_folders, const QString& set_name);
// Gives every folder without a last-backup date (settings section 账套备份,
// key = the folder name) the date two days before `today`, so that the first
// automatic backup of a folder is due at the next exit.
void record_first_backup_dates(const QStringList& folders, platform::text::OleDate today);
// Whether Kvdata/data holds a folder of exactly this name.
bool year_folder_exists(const QString& folder);

// ---- Set names --------------------------------------------------------------

// The characters refused as typed in the name boxes of 新建套账: " * / : < > ? \ |
bool is_refused_name_char(QChar c);
// Whether a name can be part of a folder name: no leading ".", none of the
// refused characters, no control character, no "..", and short enough that
// "<name>(<yyyy>)" and the hidden names built on it (".<folder>.deleting-
// <12 hex digits>", the longest) fit in one file name of the file system.
bool set_name_allowed(const QString& name);
// %1: the set's name as typed. Its year folder exists already.
inline const QString kSameNameRefusal = QStringLiteral("%1和已有套账同名，请重新填写！");
inline const QString kBadSetNameRefusal = QStringLiteral(
    "套账名称不能以“.”开头，不能含有 \" * / : < > ? \\ | 、控制字符或“..”，也不能过长，请重新填写！");
// Whether a folder name names one folder directly inside Kvdata/data: not
// empty, no leading ".", none of the refused or control characters, no "..",
// and within the file system's length for a name.
bool is_plain_folder_name(const QString& folder);

// ---- Company names ----------------------------------------------------------

// The longest company name a set takes (characters, as a line edit counts
// them). Every printed voucher, book and statement shows the name in a cell
// of its own, whose text is drawn smaller and on more lines where it does not
// fit at the cell's size: a name of this length still prints whole there.
inline constexpr int kMaxCompanyNameLength = 40;
inline const QString kLongCompanyNameRefusal = QStringLiteral("单位名称不能超过 40 个字，请重新填写！");
// Whether the name, trimmed, is longer than kMaxCompanyNameLength.
bool company_name_too_long(const QString& name);

// ---- Decimal places ---------------------------------------------------------

// Decimal places are whole numbers from 2 to 8: fewer cannot hold cents, and
// more go beyond what a double keeps exact for amounts of a business's size.
inline constexpr int kMinDecimalPlaces = 2;
inline constexpr int kMaxDecimalPlaces = 8;
inline const QString kDecimalPlacesRefusal = QStringLiteral("小数位数只能是 2 到 8 之间的整数！");
// The places a box holds: its text (blanks around it and full-width digits
// allowed) is a whole number from 2 to 8; nothing otherwise.
std::optional<int> decimal_places(const QString& text);

// ---- New account set --------------------------------------------------------

struct NewSetInput {
    QString company;             // as typed
    QString set_name;            // as typed
    int accounting_system = 0;   // 0 to 10
    QString supervisor;          // as typed
    QString password;            // as typed
    QString password_check;      // as typed
    platform::text::OleDate start = 0;
    QString amount_decimals;     // as typed
    QString quantity_decimals;
    QString unit_price_decimals;
};

// The folder of the new set: the trimmed name + "(<start year>)".
QString new_set_folder(const NewSetInput& in);
// The first check the entries fail, in the order the window checks them; an
// empty text when all pass. Nothing is created by the checks. Only the first
// check's message is shown with the information icon.
struct NewSetRefusal {
    QString text;
    bool information_icon = false;
};
NewSetRefusal new_set_refusal(const NewSetInput& in);

enum class NewSetResult {
    created,
    no_folder,      // the folder could not be made, or the template not copied into it
    no_connection,  // the copied file could not be connected
    not_written,    // the set's first rows could not be written (the books' words say why), or
                    // the set not flushed or named (why in `reason`)
    name_taken,     // something took the set's folder name while it was being made
    held,           // another program holds the folder's name (the refusal in `reason`)
};
// %1: the data folder, %2: the system's reason.
inline const QString kFolderNotWrittenWords = QStringLiteral("写入文件夹 %1 时出错：%2");
// Creates the checked set: the template database copied into a hidden
// sibling of its folder, the one 基本信息 row (not enabled, chart not
// confirmed, period = start month) and the supervisor (权限 1, the password
// hashed exactly as typed), both rows in one transaction, all of it flushed
// and then given the folder's name in one step that never replaces
// anything. On any failure nothing is left; decimal places that are no
// count (unchecked entries) create nothing. The name is held (ProgramHold)
// meanwhile. The set's folder and database take the data folder's
// permissions (see give_year_database_permissions).
NewSetResult create_account_set(const NewSetInput& in, QString* reason = nullptr);

// ---- What login reads of a year data set -----------------------------------

// The one 基本信息 row of a year data set. Login reads it twice: as soon as
// a year is chosen (company, period, accounting system, decimals) and once
// the password is accepted (the rest).
struct SetParameters {
    QString company;
    platform::text::OleDate period = 0;
    int accounting_system = 0;
    int amount_decimals = 0;
    int quantity_decimals = 0;
    int unit_price_decimals = 0;
    platform::text::OleDate start = 0;
    bool enabled = false;
    int accounts_confirmed = 0;
    QString costing_method;  // as stored
};
SetParameters read_set_parameters(platform::db::Connection& c);

// ---- Users ------------------------------------------------------------------

struct UserRow {
    bool found = false;
    QString name;
    QString password;  // the stored hash
    int role = 0;      // 1 supervisor, 0 ordinary user
};
// The user names in the table's order.
QStringList user_names(platform::db::Connection& c);
UserRow read_user(platform::db::Connection& c, const QString& name);
// Adds a user; the password is stored as its hash. Whether the row was
// written; a name with a control character is refused before any statement.
bool add_user(platform::db::Connection& c, const QString& name, const QString& password, int role);
// Replaces a user's password by the hash of a new one.
bool change_password(platform::db::Connection& c, const QString& name, const QString& password);

}  // namespace shell
