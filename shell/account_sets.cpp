#include "shell/account_sets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text/gb18030.h"
#include "platform/text/names.h"
#include "platform/text/numbers.h"
#include "platform/text/system_words.h"
#include "platform/zip/staging.h"
#include "shell/backup.h"
#include "shell/db_access.h"
#include "shell/interrupted_work.h"
#include "shell/login_context.h"
#include "shell/passwords.h"
#include "shell/set_hold.h"
#include "shell/settings.h"

namespace shell {
namespace {

using platform::text::OleDate;


// Removes a folder this module has just made; it holds nothing of anyone else's.
void remove_new_folder(const QString& path) {
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
}

}  // namespace

QStringList year_folders() {
    QStringList folders = QDir(data_folder_path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return platform::text::compare_gb18030(a.toStdString(), b.toStdString()) < 0;
    });
    return folders;
}

QStringList set_names_of(const QStringList& sorted_folders) {
    QStringList names;
    QString last;
    for (const QString& folder : sorted_folders) {
        const QString name = set_name_of_folder(folder);
        if (name != last) names << name;
        last = name;
    }
    names.removeAll(QString());
    return names;
}

QStringList years_of_set(const QStringList& sorted_folders, const QString& set_name) {
    QStringList years;
    for (const QString& folder : sorted_folders)
        if (folder.size() >= 6 && set_name_of_folder(folder) == set_name) years << folder.sliced(folder.size() - 5, 4);
    return years;
}

void record_first_backup_dates(const QStringList& folders, OleDate today) {
    for (const QString& folder : folders) record_first_backup_date(folder, today - 2);
}

bool year_folder_exists(const QString& folder) {
    return is_plain_folder_name(folder) && QFileInfo(data_folder_path() + folder).isDir();
}

bool is_refused_name_char(QChar c) { return QStringView(u"\"*/:<>?\\|").contains(c); }

namespace {

bool name_chars_allowed(const QString& name) {
    // A leading dot hides the folder from every list of sets.
    return !name.startsWith(u'.') && !name.contains(QStringLiteral("..")) &&
           !platform::text::has_control_characters(name) && std::none_of(name.begin(), name.end(), is_refused_name_char);
}

// "(<yyyy>)" behind the name, and room for the names that carry the whole
// year folder's: its longest hidden sibling, ".<folder>.deleting-<12 hex
// digits>" (shell/interrupted_work.h), and its hold file ".<folder>.hold".
// A longer name would make a set that could not be held, staged, restored
// or deleted.
constexpr int kYearSuffixBytes = 6 + 23;

}  // namespace

bool set_name_allowed(const QString& name) {
    return name_chars_allowed(name) && platform::text::fits_file_name(name, kYearSuffixBytes);
}

bool is_plain_folder_name(const QString& folder) {
    return !folder.isEmpty() && name_chars_allowed(folder) && platform::text::fits_file_name(folder);
}

bool company_name_too_long(const QString& name) { return name.trimmed().size() > kMaxCompanyNameLength; }

std::optional<int> decimal_places(const QString& text) {
    const QString digits = platform::text::fold_full_width(text).trimmed();
    if (digits.isEmpty() || digits.size() > 2) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    const int n = digits.toInt();
    if (n < kMinDecimalPlaces || n > kMaxDecimalPlaces) return std::nullopt;
    return n;
}

QString new_set_folder(const NewSetInput& in) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(in.start, y, m, d);
    return year_folder(in.set_name.trimmed(), y);
}

NewSetRefusal new_set_refusal(const NewSetInput& in) {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(in.start, y, m, d);
    if (d != 1) return {QStringLiteral(" 启用日期需为某月的1日！"), true};
    // A name of blanks alone would make a folder that no list can ever offer.
    if (in.set_name.trimmed().isEmpty()) return {QStringLiteral(" 套账名称不能为空！")};
    if (!set_name_allowed(in.set_name.trimmed()))
        return {kBadSetNameRefusal};
    if (year_folder_exists(new_set_folder(in))) return {kSameNameRefusal.arg(in.set_name)};
    if (in.supervisor.trimmed().isEmpty()) return {QStringLiteral("会计主管名字必须填写！")};
    if (platform::text::has_control_characters(in.supervisor) || platform::text::has_control_characters(in.company))
        return {platform::text::kControlCharactersRefusal};
    if (company_name_too_long(in.company)) return {kLongCompanyNameRefusal};
    if (in.password != in.password_check) return {QStringLiteral("两次输入的密码必须相同！要记住密码哦")};
    if (!decimal_places(in.amount_decimals) || !decimal_places(in.quantity_decimals) ||
        !decimal_places(in.unit_price_decimals))
        return {kDecimalPlacesRefusal};
    return {};
}

namespace {

// The new set's first rows in its staged database: the one 基本信息 row and
// the supervisor, in one transaction.
bool write_first_rows(Connection& c, const NewSetInput& in, int amount, int quantity, int unit_price) {
    const QString hash = hash_password(in.password);
    const QString day = sql_date_literal(in.start);
    bool written = false;
    {
        Transaction t(c);
        written = !hash.isEmpty() &&
                  c.execute(QStringLiteral("insert into 基本信息(单位名称,启用日期,是否启用,会计期间,科目确认,会计制度,"
                                           "金额小数位数,数量小数位数,单价小数位数) values(?,") +
                                day + QStringLiteral(",0,") + day + QStringLiteral(",0,?,?,?,?)"),
                            {in.company.trimmed(), in.accounting_system, amount, quantity, unit_price}) &&
                  c.execute(QStringLiteral("insert into 用户(用户名,密码,权限) values(?,?,1)"),
                            {in.supervisor.trimmed(), hash}) &&
                  t.commit();
    }
    return written;
}

}  // namespace

NewSetResult create_account_set(const NewSetInput& in, QString* reason) {
    const auto amount = decimal_places(in.amount_decimals), quantity = decimal_places(in.quantity_decimals),
               unit_price = decimal_places(in.unit_price_decimals);
    if (!amount || !quantity || !unit_price) return NewSetResult::not_written;
    const QString folder = new_set_folder(in);
    if (!is_plain_folder_name(folder)) return NewSetResult::no_folder;
    // Held while it is built: the start of another copy of the program
    // leaves the staged folder to this one.
    const ProgramHold hold(folder);
    if (!hold.ok()) {
        if (reason) *reason = hold.refusal();
        return NewSetResult::held;
    }
    // What the system refused, said with the folder it was writing.
    const QString data_folder = QDir::toNativeSeparators(QDir::cleanPath(data_folder_path()));
    const auto not_written = [&](int error) {
        if (reason) *reason = kFolderNotWrittenWords.arg(data_folder, platform::text::system_words(error));
        return NewSetResult::not_written;
    };
    // The set is made whole in a hidden sibling and named in one step, so a
    // kill or a power cut leaves the name free or the set complete; what it
    // leaves hidden, the next start clears (shell/interrupted_work.h). The
    // sibling takes the data folder's permissions (create_sibling), and the
    // database those less the execute bits, so the other OS users of a
    // shared data folder open the set as they open the others.
    const std::filesystem::path target = QFile::encodeName(set_folder_path(folder)).toStdString();
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return NewSetResult::name_taken;
    const std::filesystem::path staging = platform::zip::create_sibling(target, kNewSetTag, true);
    if (staging.empty()) return NewSetResult::no_folder;
    const QString file = QFile::decodeName(QByteArray::fromStdString((staging / "vnzb.vk").string()));
    const QString staged = QFile::decodeName(QByteArray::fromStdString(staging.string()));
    if (!QFile::copy(template_database_path(), file) || !give_year_database_permissions(file, folder)) {
        remove_new_folder(staged);
        return NewSetResult::no_folder;
    }
    Connection c;
    if (!c.open(file, database_password())) {
        remove_new_folder(staged);
        return NewSetResult::no_connection;
    }
    const bool written = write_first_rows(c, in, *amount, *quantity, *unit_price);
    c.close();
    // The books' own words say why they refused the rows.
    if (!written) {
        remove_new_folder(staged);
        return NewSetResult::not_written;
    }
    // The copied file and its rows on the disk before the set takes its
    // name, and the name in the data folder before the set is reported made.
    if (!platform::zip::sync_tree(staging)) {
        const int error = errno;
        remove_new_folder(staged);
        return not_written(error);
    }
    // Never onto anything that took the name meanwhile.
    int error = 0;
    if (!platform::zip::move_to_free_name(staging, target, &error)) {
        remove_new_folder(staged);
        return error == EEXIST || error == ENOTEMPTY ? NewSetResult::name_taken : not_written(error);
    }
    if (!platform::zip::sync_folder(target.parent_path())) {
        error = errno;
        remove_new_folder(set_folder_path(folder));
        return not_written(error);
    }
    return NewSetResult::created;
}

SetParameters read_set_parameters(Connection& c) {
    SetParameters v;
    Recordset rs(c);
    open_recordset_sql(rs, QStringLiteral("select * from 基本信息 "));
    rs.read_text(QStringLiteral("单位名称"), v.company);
    rs.read_date(QStringLiteral("会计期间"), v.period);
    rs.read_int(QStringLiteral("会计制度"), v.accounting_system);
    rs.read_int(QStringLiteral("金额小数位数"), v.amount_decimals);
    rs.read_int(QStringLiteral("数量小数位数"), v.quantity_decimals);
    rs.read_int(QStringLiteral("单价小数位数"), v.unit_price_decimals);
    rs.read_date(QStringLiteral("启用日期"), v.start);
    rs.read_bool(QStringLiteral("是否启用"), v.enabled);
    rs.read_int(QStringLiteral("科目确认"), v.accounts_confirmed);
    rs.read_text(QStringLiteral("存货出库计价"), v.costing_method);
    return v;
}

QStringList user_names(Connection& c) {
    QStringList names;
    Recordset rs(c);
    open_recordset_sql(rs, QStringLiteral("select * from 用户 "));
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("用户名"), name);
        names << name;
    }
    return names;
}

UserRow read_user(Connection& c, const QString& name) {
    UserRow u;
    Recordset rs(c);
    open_recordset_sql(rs, QStringLiteral("select * from  用户 where 用户名=?"), {name});
    if (rs.eof()) return u;
    u.found = true;
    rs.read_text(QStringLiteral("用户名"), u.name);
    rs.read_text(QStringLiteral("密码"), u.password);
    rs.read_int(QStringLiteral("权限"), u.role);
    return u;
}

bool add_user(Connection& c, const QString& name, const QString& password, int role) {
    if (platform::text::has_control_characters(name)) return false;
    const QString hash = hash_password(password);
    return !hash.isEmpty() &&
           c.execute(QStringLiteral("insert into 用户(用户名,密码,权限) values(?,?,?)"), {name, hash, role});
}

bool change_password(Connection& c, const QString& name, const QString& password) {
    const QString hash = hash_password(password);
    return !hash.isEmpty() && c.execute(QStringLiteral("update 用户 set 密码=? where 用户名=?"), {hash, name});
}

}  // namespace shell
