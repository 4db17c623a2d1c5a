#include "shell/shutdown.h"

#include <QVariantList>
#include <algorithm>
#include <climits>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/numbers.h"
#include "shell/backup.h"
#include "shell/globals.h"
#include "shell/mnemonic.h"

namespace shell {

namespace {

constexpr int kMinExitDelayMs = 1500;

}  // namespace

QString automatic_backup_at_exit(platform::text::OleDate today) {
    // Without a year folder (a new set was made and none opened since) there
    // is nothing to back up and no key to date the backup by.
    if (g_logged_in != 1 || g_set_folder_copy.isEmpty()) return {};
    const BackupSettings s = read_backup_settings(g_set_folder_copy);
    if (!backup_due(s, today)) return {};
    QString why;
    if (!back_up_set(g_set_folder_copy, s.path, today, &why))
        return QStringLiteral("自动备份失败，") + why;
    return {};
}

int exit_delay_ms() {
    if (g_logged_in != 1) return kMinExitDelayMs;
    const double ms = platform::text::leading_number(read_backup_settings(g_set_folder_copy).delay);
    return ms < kMinExitDelayMs ? kMinExitDelayMs : static_cast<int>(std::min<double>(ms, INT_MAX));
}

void recompute_mnemonic_codes(platform::db::Connection& c) {
    platform::db::Recordset rs(c);
    if (!rs.open(QStringLiteral("select 科目名称 from 会计科目"))) return;
    platform::db::Transaction t(c);
    for (; !rs.eof(); rs.move_next()) {
        QString name;
        rs.read_text(QStringLiteral("科目名称"), name);
        c.execute(QStringLiteral("update 会计科目 set 记忆码=? where 科目名称=?"),
                  {account_mnemonic_code(name), name});
    }
    t.commit();
}

}  // namespace shell
