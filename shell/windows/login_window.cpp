/*
 * Runs the login dialog for one year of the account set chosen in 选择套账. The constructor lists the
 * set's years, picks the last one and connects it through open_year, then fills the users and any
 * remembered login. Choosing another year reconnects and refills the users. Logging in reads the
 * user's row, accepts the typed password or the remembered token, takes the year's hold, stores or
 * clears the token, loads the rest of the set parameters into the globals and closes the
 * connection before accepting. The double-click filter on 图形按钮1 drives the year deletion, which
 * needs the same password test and role 1.
 */
#include "shell/windows/login_window.h"

#include <QDir>
#include "shell/windows/external_programs.h"
#include "shell/backup.h"
#include "shell/set_delete.h"
#include "shell/set_hold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <optional>

#include "platform/paths.h"
#include "platform/ui/ui.h"
#include "shell/account_sets.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/windows/messages.h"
#include "shell/passwords.h"
#include "shell/windows/set_select_window.h"
#include "shell/settings.h"
#include "shell/windows/window_openers.h"

namespace shell {
namespace {

// Settings section and key of the remembered login. fill_remembered_password reads the value, and
// login_clicked writes a new token or an empty string.
const QString kOtherSection = QStringLiteral("其他");
const QString kRememberedKey = QStringLiteral("密码");
// What 密码框 shows for a remembered login: stars, never the password.
const QString kRememberedPlaceholder = QStringLiteral("********");

}  // namespace

登陆::登陆(const QStringList& year_folders, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("登陆"));
    setWindowTitle(QStringLiteral("登陆"));
    setFixedSize(360, 235);

    透明标签6 = place<QLabel>(this, "透明标签6", {60, 12, 280, 28});
    透明标签6->setAlignment(Qt::AlignCenter);
    图形按钮1 = place<QToolButton>(this, "图形按钮1", {14, 10, 32, 32});
    图形按钮1->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    图形按钮1->setToolTip(QStringLiteral("双击删除所选年度的账簿数据（需会计主管身份）"));
    图形按钮1->installEventFilter(this);
    place_label(this, QStringLiteral("年  度："), {40, 55, 60, 24});
    年度组合框 = place<QComboBox>(this, "年度组合框", {105, 55, 210, 24});
    place_label(this, QStringLiteral("用户名："), {40, 88, 60, 24});
    用户名选择 = place<QComboBox>(this, "用户名选择", {105, 88, 210, 24});
    place_label(this, QStringLiteral("密  码："), {40, 121, 60, 24});
    密码框 = place_password_box(this, "密码框", {105, 121, 210, 24});
    选择框1 = place<QCheckBox>(this, "选择框1", {105, 152, 120, 22});
    选择框1->setText(QStringLiteral("记住密码"));
    登陆按钮 = place_button(this, "登陆", QStringLiteral("登陆"), {40, 190, 80, 28});
    登陆按钮->setDefault(true);
    按钮1 = place_button(this, "按钮1", QStringLiteral("关闭"), {140, 190, 80, 28});
    帮助 = place_button(this, "帮助", QStringLiteral("帮助"), {240, 190, 80, 28});

    透明标签6->setText(g_chosen_set_name);
    // The previous login name and the logged-in flag are reset before any connection is tried, so
    // a failure below leaves no earlier login standing.
    g_login_user_name.clear();
    g_logged_in = 0;
    年度组合框->addItems(years_of_set(year_folders, g_chosen_set_name));
    // The last entry of the sorted year list is chosen. With no years the index becomes -1 and
    // currentText() is empty.
    年度组合框->setCurrentIndex(年度组合框->count() - 1);
    // The year's folder is the set name followed by the year text in parentheses: set A with year
    // text Y gives "A(Y)".
    g_set_folder = g_chosen_set_name + '(' + 年度组合框->currentText() + ')';
    // On failure open_year has already ended the program. ready_ stays false and no signal is
    // connected, so the caller must not run the dialog.
    if (!open_year()) return;
    fill_users();
    fill_remembered_password();
    ready_ = true;

    connect(年度组合框, &QComboBox::activated, this, &登陆::year_changed);
    connect(用户名选择, &QComboBox::activated, this, &登陆::user_changed);
    // Any edit means 密码框 no longer shows the placeholder, so password_accepted tests the typed
    // text against the hash instead of the token.
    connect(密码框, &QLineEdit::textEdited, this, [this] { remembered_ = false; });
    connect(登陆按钮, &QPushButton::clicked, this, &登陆::login_clicked);
    connect(按钮1, &QPushButton::clicked, this, &QDialog::reject);
    connect(帮助, &QPushButton::clicked, this, [this] { open_help_page(this); });
}

bool 登陆::open_year() {
    // The error shown is the permission refusal when year_permission_refusal gives one, and the
    // missing-file message otherwise. The program is ended in both cases.
    if (!connect_data_set(数据库连接1, g_set_folder)) {
        // Another OS user's year that this user may not open is no missing file.
        const QString refusal = year_permission_refusal(g_set_folder);
        platform::ui::show_error(
            this, refusal.isEmpty() ? QStringLiteral("请确认所选套帐文件夹里有文件名为vnzb的文件！") : refusal,
            QStringLiteral("提示信息"));
        platform::ui::end_program();
        return false;
    }
    const SetParameters v = read_set_parameters(数据库连接1);
    // g_set_folder_copy records the folder whose connection is now open. The hold, the year chain
    // and the deletion all use this copy.
    g_set_folder_copy = g_set_folder;
    g_company_name = v.company;
    g_current_period = v.period;
    set_accounting_system(v.accounting_system);
    g_amount_decimals = v.amount_decimals;
    g_quantity_decimals = v.quantity_decimals;
    g_unit_price_decimals = v.unit_price_decimals;
    return true;
}

void 登陆::fill_users() {
    用户名选择->clear();
    const QStringList names = user_names(数据库连接1);
    // Each item's data is the name's position in the list.
    for (int i = 0; i < names.size(); ++i) 用户名选择->addItem(names[i], i);
    // An empty list leaves no current item, so g_login_user_name stays empty and login_clicked
    // refuses it.
    用户名选择->setCurrentIndex(names.isEmpty() ? -1 : 0);
    g_login_user_name = 用户名选择->currentText();
    密码框->setFocus();
}

void 登陆::fill_remembered_password() {
    // token_ keeps the stored value for password_accepted and password_refusal.
    token_ = read_setting(kOtherSection, kRememberedKey);
    // Only a token is remembered; a password kept in the clear (a settings
    // file carried over from an older installation) is not used, nor kept.
    remembered_ = token_.startsWith(kLoginTokenPrefix);
    if (!remembered_ && !token_.isEmpty()) write_setting(kOtherSection, kRememberedKey, QString());
    选择框1->setChecked(remembered_);
    if (remembered_) {
        密码框->setText(kRememberedPlaceholder);
        // The placeholder is selected, so the first keystroke replaces it, and the textEdited
        // signal then drops remembered_.
        密码框->selectAll();
    }
    密码框->setFocus();
}

void 登陆::year_changed() {
    g_set_folder = g_chosen_set_name + '(' + 年度组合框->currentText() + ')';
    if (!open_year()) return;
    fill_users();
}

void 登陆::user_changed() {
    g_login_user_name = 用户名选择->currentText();
    密码框->setFocus();
}

bool 登陆::password_accepted(const UserRow& user) const {
    // A user with no row is refused before either test runs.
    if (!user.found) return false;
    if (remembered_) return login_token_matches(token_, g_chosen_set_name, user.name, user.password);
    return password_matches(密码框->text(), user.password);
}

QString 登陆::password_refusal(const UserRow& user) const {
    // Only a remembered token made under another machine key gets its own message. Every other
    // failure, typed or remembered, gets the generic one.
    if (remembered_ && check_login_token(token_, g_chosen_set_name, user.name, user.password) ==
                           LoginTokenCheck::other_key)
        return kRememberedPasswordVoidMessage;
    return QStringLiteral("密码不正确！");
}

void 登陆::login_clicked() {
    main_window_link::enable_for_login();
    // The wait cursor is held in an optional so it can be dropped before each message box and
    // taken again afterwards.
    std::optional<platform::ui::WaitCursor> wait(std::in_place);
    // The combo's "选择用户" entry counts as no user chosen.
    if (g_login_user_name.isEmpty() || g_login_user_name == QStringLiteral("选择用户")) {
        wait.reset();
        store_and_inform(this, QStringLiteral("请选择用户！"));
        return;
    }
    const UserRow user = read_user(数据库连接1, g_login_user_name);
    // Operator and role are set before the password test, so apply_role at the end runs with them
    // on success and on failure alike.
    g_operator_name = user.name;
    g_user_role = user.role;
    if (password_accepted(user)) {
        // Another program working on the same year would write past this
        // one's checks: the year's books are open in one program at a time.
        const QString refusal = hold_login_set(g_set_folder_copy);
        if (!refusal.isEmpty()) {
            wait.reset();
            store_and_inform(this, refusal);
            // A refused hold leaves the program logged out, as a wrong password does. This path
            // calls apply_role itself because it returns early.
            g_logged_in = 0;
            main_window_link::disable_after_wrong_password();
            main_window_link::apply_role();
            return;
        }
        // An unchecked 选择框1 writes an empty string, which forgets any earlier remembered login.
        const QString token =
            选择框1->isChecked() ? login_token(g_chosen_set_name, user.name, user.password) : QString();
        write_setting(kOtherSection, kRememberedKey, token);
        // Checked but with no token made, the user is told, with the machine key's path in native
        // form, and the wait cursor is taken again.
        if (选择框1->isChecked() && token.isEmpty()) {
            wait.reset();
            store_and_inform(this, kLoginNotRememberedMessage.arg(QDir::toNativeSeparators(machine_key_path())));
            wait.emplace();
        }
        g_voucher_window_hidden = 0;
        main_window_link::show_logged_in();
        const SetParameters v = read_set_parameters(数据库连接1);
        set_start_dates(v.start);
        g_accounts_confirmed = v.accounts_confirmed;
        g_costing_method = costing_method_from_stored(v.costing_method);
        set_year_chain(g_set_folder_copy);
        // The dialog's connection is closed before accept(). g_logged_in becomes 1 only after the
        // dialog is accepted.
        数据库连接1.close();
        accept();
        g_logged_in = 1;
        wait.reset();
        // A set not yet initialised opens the initialisation window under the dialog's parent,
        // since the dialog itself has just been accepted.
        if (!v.enabled) open_window(QStringLiteral("账务初始化窗口"), parentWidget());
    } else {
        wait.reset();
        store_and_inform(this, password_refusal(user));
        密码框->clear();
        // The next try must be typed: the remembered token is no longer used.
        remembered_ = false;
        密码框->setFocus();
        g_logged_in = 0;
        main_window_link::disable_after_wrong_password();
    }
    main_window_link::apply_role();
}

bool 登陆::eventFilter(QObject* watched, QEvent* event) {
    // Only double-clicks on 图形按钮1 are taken. Returning true keeps the event from the button, and
    // every other event goes to QDialog.
    if (watched == 图形按钮1 && event->type() == QEvent::MouseButtonDblClick) {
        delete_year_double_clicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void 登陆::delete_year_double_clicked() {
    // The user is the one currently chosen in 用户名选择, tested with the same password rules as a
    // login.
    const UserRow user = read_user(数据库连接1, g_login_user_name);
    g_operator_name = user.name;
    g_user_role = user.role;
    if (!password_accepted(user)) {
        store_and_inform(this, password_refusal(user));
        return;
    }
    if (g_user_role != 1) {
        store_and_inform(this, QStringLiteral("您的权限不够！只有会计主管有权删除套账！"));
        return;
    }
    const QString folder = g_set_folder_copy;
    const QString backup = backup_folder_setting();
    // A year another program has open is refused before the question; held
    // from here on, no program gets in while the question waits.
    const ProgramHold hold(folder);
    if (!hold.ok()) {
        store_and_inform(this, year_deletion_failure_text(YearDeletion::held_elsewhere, folder, backup, hold.refusal()));
        return;
    }
    // So is a backup folder where the archive would not last.
    if (const QString problem = backup_folder_problem(backup); !problem.isEmpty()) {
        store_and_inform(this, year_deletion_failure_text(YearDeletion::backup_folder_refused, folder, backup, problem));
        return;
    }
    if (!store_and_ask(this, QStringLiteral("请确信是否真的要删除【") + folder +
                                 QStringLiteral("】的账簿数据，删除后将不可恢复！")))
        return;
    // The connection is closed before the year's files are deleted.
    数据库连接1.close();
    QString refusal, archive;
    const YearDeletion result = delete_year_data_set(folder, backup, &refusal, &archive);
    if (result != YearDeletion::deleted) {
        store_and_inform(this, year_deletion_failure_text(result, folder, backup, refusal, archive));
        // The year stays chosen in this window, so its connection comes back.
        if (result != YearDeletion::folder_not_removed) open_year();
        return;
    }
    // The archive's name may be numbered: it is said where the books went.
    store_and_inform(this, year_deleted_text(folder, archive));
    g_operator_name.clear();
    g_logged_in = 0;
    // kYearDeleted (2) tells the caller to show 选择套账 afresh. The operator is cleared and the
    // program is marked logged out first.
    done(kYearDeleted);
}

}  // namespace shell
