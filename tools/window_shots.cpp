// Pictures of two windows a new user meets on the first day, taken with the
// windows' own grab(): 账务初始化窗口 with its help box shown, and
// 备份/恢复 on a set whose folder path is longer than its label, with a
// day count of three digits.
//   window_shots <opening.png> <backup.png>
// Runs in the run folder named by VARNEL_RUN_DIR, which must hold the
// template database (Kvdata/sys/sysvnzb.vk); a set is created there.
#include <QApplication>
#include <QEnterEvent>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>

#include "accounts/windows/opening_window.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "shell/account_sets.h"
#include "shell/backup.h"
#include "shell/globals.h"
#include "shell/windows/backup_window.h"

namespace {

bool save(QWidget& window, const QString& path) {
    window.show();
    QApplication::processEvents();
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: window_shots <opening.png> <backup.png>\n");
        return 2;
    }
    shell::NewSetInput in;
    in.company = in.set_name = QStringLiteral("华东贸易有限责任公司");
    in.supervisor = QStringLiteral("张会计");
    in.accounting_system = 7;
    platform::text::ole_from_ymd(2015, 1, 1, in.start);
    in.amount_decimals = QStringLiteral("2");
    in.quantity_decimals = QStringLiteral("3");
    in.unit_price_decimals = QStringLiteral("6");
    const QString folder = shell::new_set_folder(in);
    if (shell::create_account_set(in) != shell::NewSetResult::created) {
        std::fprintf(stderr, "cannot create the set %s\n", qPrintable(folder));
        return 1;
    }
    g_set_folder = g_set_folder_copy = folder;
    g_logged_in = 1;

    {
        accounts::账务初始化窗口 opening;
        opening.show();
        auto* help = opening.findChild<QPushButton*>(QStringLiteral("帮助"));
        const QPointF at = help->rect().center();
        QEnterEvent enter(at, help->mapTo(&opening, at), help->mapToGlobal(at));
        QApplication::sendEvent(help, &enter);
        if (!save(opening, args[1])) return 1;
    }
    g_backup_window_mode = QStringLiteral("备份");
    shell::write_backup_frequency_setting(QStringLiteral("365"));  // the widest day count
    shell::备份恢复窗口 backup;
    return save(backup, args[2]) ? 0 : 1;
}
