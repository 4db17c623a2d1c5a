#include "shell/windows/program.h"

#include <QApplication>

#include "platform/ui/translations.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/interrupted_work.h"
#include "shell/settings.h"
#include "shell/windows/main_window.h"
#include "platform/ui/session_probe.h"

namespace shell {

bool settings_readable_at_start() {
    const QString problem = settings_read_problem();
    if (problem.isEmpty()) return true;
    platform::ui::show_error(nullptr, problem + kUnreadableSettingsAtStart, kUnreadableSettingsCaption);
    return false;
}

int program_entry(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::install_qt_translations();
    platform::ui::install_session_probe();
    reset_globals();
    if (!settings_readable_at_start()) return 1;
    // A restore, a year deletion or a year-end copy cut short by a kill is
    // finished or undone before any list of the sets is read.
    QStringList kept;
    finish_interrupted_work(data_folder_path(), &kept);
    if (!kept.isEmpty()) platform::ui::inform(nullptr, kept.join(QLatin1Char('\n')));
    // The run ends when the main window is destroyed, not when its last
    // window closes: the exit prompt is still to come then.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* window = new 主窗口;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    return QApplication::exec();
}

}  // namespace shell
