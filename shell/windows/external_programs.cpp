/*
 * Opens the run folder's documents and starts the outside programs. Each reports its own failure
 * in an error box over `owner`; none returns a result or waits.
 */
#include "shell/windows/external_programs.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/paths.h"
#include "platform/ui/ui.h"
#include "shell/windows/messages.h"
#include "shell/settings.h"

namespace shell {

namespace {

void report_failed_start(QWidget* owner, const QString& what) {
    platform::ui::show_error(owner, QStringLiteral("无法启动") + what + QStringLiteral("。"), QStringLiteral("错误"));
}

// A missing document is said here: the desktop's opener would start and then
// fail where nobody sees it.
void open_run_file(QWidget* owner, const QString& relative, const QString& failure) {
    // `relative` is appended to the run folder's path as it stands.
    const QString path = platform::run_dir() + relative;
    // A missing file is caught here, before the opener is called; a refusal from the opener is
    // reported the same way.
    if (!QFileInfo(path).isFile() || !platform::ui::open_document(QUrl::fromLocalFile(path)))
        platform::ui::show_error(owner, failure, QStringLiteral("错误"));
}

}  // namespace

QString calculator_program() {
    const QString configured = read_setting(QStringLiteral("其他"), QStringLiteral("计算器"));
    // A configured program is taken as set, without looking for it on PATH.
    if (!configured.isEmpty()) return configured;
    // The first name found on PATH wins, in this order.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

void open_tutorial(QWidget* owner) {
    open_run_file(owner, QStringLiteral("Kvdata/help/图解财务操作说明.htm"),
                  QStringLiteral("无法打开软件教程 Kvdata/help/图解财务操作说明.htm。"));
}

void open_help_page(QWidget* owner) {
    open_run_file(owner, QStringLiteral("help/help.htm"), QStringLiteral("无法打开帮助页 help/help.htm。"));
}

void open_change_log(QWidget* owner) {
    open_run_file(owner, QStringLiteral("Kvdata/sys/升级日志.txt"),
                  QStringLiteral("无法打开升级日志 Kvdata/sys/升级日志.txt。"));
}

void start_calculator(QWidget* owner) {
    const QString program = calculator_program();
    // With no program the message names none; otherwise a space and the program follow the
    // caption.
    if (program.isEmpty() || !platform::ui::start_program(program))
        report_failed_start(owner, QStringLiteral("计算器") + (program.isEmpty() ? QString() : ' ' + program));
}

void start_table_editor(QWidget* owner) {
    // Without a login nothing starts; require_login's message is all the user sees.
    if (!require_login(owner)) return;
    const QString program = platform::run_dir() + QStringLiteral("Kvdata/sys/tolvane");
    if (!platform::ui::start_program(program)) report_failed_start(owner, QStringLiteral("报表编辑程序 ") + program);
}

}  // namespace shell
