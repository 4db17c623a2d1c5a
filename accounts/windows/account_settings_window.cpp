/*
 * Implements the account set-up dialog and the saving of a changed account. The constructor takes
 * the mode from g_account_setup_mode, builds the controls and opens its own connection. In the
 * change mode it then shows the picked account; in the add modes it proposes a new code. 确定 and
 * 保存并添加下一个 first run the name and direction checks, then add_account or save_account_change. Each
 * refused or failed outcome becomes a message and the dialog stays open. The balance direction
 * lives in g_account_setup_direction, which the radio clicks and show_account set, so saving reads
 * the global and not the buttons.
 */
#include "accounts/windows/account_settings_window.h"

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "shell/carried_forward.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <memory>
#include <QPushButton>
#include <QRadioButton>

#include "accounts/account_add.h"
#include "accounts/account_rename.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"
#include "shell/windows/progress_window.h"

namespace accounts {
namespace {

// The white field style, given to the name box and to the highlighted code box.
const QString kWhite = QStringLiteral("QLineEdit { background: white; }");

using shell::place;

}  // namespace

科目设置窗口::科目设置窗口(QWidget* owner) : QDialog(owner) {
    // Any mode text other than the two add texts opens the change mode.
    if (g_account_setup_mode == QStringLiteral("增加同级科目"))
        mode_ = Mode::add_beside;
    else if (g_account_setup_mode == QStringLiteral("增加下级科目"))
        mode_ = Mode::add_under;
    else
        mode_ = Mode::change;
    build_controls();
    // Not tested here: a connection that fails shows up as failing queries.
    if (!connection_.is_open()) shell::connect_data_set(connection_, g_set_folder_copy);
    setWindowTitle(objectName() + "  " + g_account_setup_mode);
    // Cleared so that no direction from an earlier run of the dialog carries into this one. In the
    // add modes only a radio click sets it.
    g_account_setup_direction.clear();
    // 保存并添加下一个 exists only for adding.
    next_button_->setVisible(mode_ != Mode::change);
    if (mode_ == Mode::change)
        show_account();
    else
        propose();
}

void 科目设置窗口::build_controls() {
    setObjectName(QStringLiteral("科目设置窗口"));
    setFixedSize(466, 352);

    auto* notice_frame = place<QFrame>(this, QStringLiteral("外形框1"), {0, -3, 462, 21});
    notice_frame->setFrameShape(QFrame::Box);
    shell::place_label(notice_frame, QStringLiteral("透明标签1"),
          QStringLiteral("注意:客户自建的科目名称里别出现 \\ 符号,这是科目连接符"), {6, 0, 333, 24});

    shell::place_label(this, QStringLiteral("科目名称标签1"), QStringLiteral("科目代码："), {6, 30, 62, 19});
    // The first box is wider (45) for the four-digit top group; the other three (33) hold the
    // three-digit groups, as in the 4-3-3-3 label.
    const int code_left[kCodeBoxCount] = {75, 122, 157, 192};
    for (int i = 0; i < kCodeBoxCount; ++i)
        code_boxes_[i] = place<QLineEdit>(this, QStringLiteral("科目代码编辑框%1").arg(i),
                                          {code_left[i], 27, i == 0 ? 45 : 33, 22});
    shell::place_label(this, QStringLiteral("标签3"), QStringLiteral("代码长度：4-3-3-3"), {231, 33, 114, 15});

    shell::place_label(this, QStringLiteral("科目名称标签"), QStringLiteral("科目名称："), {7, 56, 62, 19});
    parent_label_ = shell::place_label(this, QStringLiteral("标签1"), {}, {75, 59, 372, 19});
    name_box_ = place<QLineEdit>(this, QStringLiteral("科目名称编辑框"), {75, 79, 372, 22});
    name_box_->setStyleSheet(kWhite);

    shell::place_label(this, QStringLiteral("余额方向标签"), QStringLiteral("余额方向："), {8, 115, 64, 19});
    auto* group = place<QGroupBox>(this, QStringLiteral("分组框1"), {75, 106, 114, 31});
    debit_ = place<QRadioButton>(group, QStringLiteral("借方单选框"), {5, 10, 49, 17});
    debit_->setText(QStringLiteral("借方"));
    credit_ = place<QRadioButton>(group, QStringLiteral("贷方单选框"), {61, 10, 49, 17});
    credit_->setText(QStringLiteral("贷方"));
    // The radio clicks write the global direction that the checks and the save read.
    connect(debit_, &QRadioButton::clicked, this, [] { g_account_setup_direction = QStringLiteral("借"); });
    connect(credit_, &QRadioButton::clicked, this, [] { g_account_setup_direction = QStringLiteral("贷"); });
    quantity_box_ = place<QCheckBox>(this, QStringLiteral("数量核算选择框"), {234, 117, 90, 15});
    quantity_box_->setText(QStringLiteral("数量核算"));

    class_label_ = shell::place_label(this, QStringLiteral("标签2"), {}, {18, 150, 72, 33});
    next_button_ = place<QPushButton>(this, QStringLiteral("添加下一个"), {189, 156, 114, 22});
    next_button_->setText(QStringLiteral("保存并添加下一个"));
    auto* ok = place<QPushButton>(this, QStringLiteral("确定"), {311, 156, 63, 22});
    ok->setText(QStringLiteral("确定"));
    auto* cancel = place<QPushButton>(this, QStringLiteral("取消"), {383, 156, 63, 22});
    cancel->setText(QStringLiteral("取消"));
    // No button is auto-default, so Enter in a box presses none of them.
    for (QPushButton* b : {next_button_, ok, cancel}) b->setAutoDefault(false);
    connect(next_button_, &QPushButton::clicked, this, [this] { save_and_next_clicked(); });
    connect(ok, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* hint_frame = place<QFrame>(this, QStringLiteral("外形框2"), {3, 195, 450, 66});
    hint_frame->setFrameShape(QFrame::Box);
    shell::place_label(hint_frame, QStringLiteral("透明标签2"),
          QStringLiteral("  除特别需求外，增加或修改“主营业务收入、主营业务成本、库存商品”子科目时请在“主营业务收入”"
                         "科目下设置，因为主营业务收入的子科目可以根据你的选择自动同步到“主营业务成本、库存商品”科目下！"),
          {9, 6, 432, 60})
        ->setWordWrap(true);
    mirror_cost_box_ = place<QCheckBox>(this, QStringLiteral("选择框1"), {7, 273, 360, 21});
    mirror_cost_box_->setText(QStringLiteral("将“主营业务收入”明细科目同步到“主营业务成本”明细科目"));
    mirror_stock_box_ = place<QCheckBox>(this, QStringLiteral("选择框2"), {7, 294, 360, 21});
    mirror_stock_box_->setText(QStringLiteral("将“主营业务收入”明细科目同步到“库存商品”明细科目"));
    // Shown only when the parent lies under 主营业务收入 (see complete_setup).
    mirror_cost_box_->hide();
    mirror_stock_box_->hide();
}

void 科目设置窗口::show_code_boxes(const CodeBoxes& boxes) {
    for (int i = 0; i < kCodeBoxCount; ++i) {
        code_boxes_[i]->setText(boxes.text[i]);
        code_boxes_[i]->setEnabled(boxes.enabled[i]);
        // Only the box whose index equals highlighted turns white; the others go back to the
        // default style.
        code_boxes_[i]->setStyleSheet(boxes.highlighted == i ? kWhite : QString());
    }
}

void 科目设置窗口::show_account() {
    // The cut falls just after the last backslash. Example: "银行存款\\市农行" has its backslash at index
    // 4, so cut is 5, the label shows "银行存款\\" and the name box "市农行". With no backslash cut is 0:
    // empty parent, whole name.
    const qsizetype cut = g_picked_account.lastIndexOf(u'\\') + 1;
    parent_label_->setText(g_picked_account.left(cut));
    name_box_->setText(g_picked_account.mid(cut));
    // When no row is read, a default AccountRow is shown instead.
    const AccountRow row = read_account_row(connection_, g_picked_account).value_or(AccountRow{});
    const bool debit = row.direction == QStringLiteral("借");
    (debit ? debit_ : credit_)->setChecked(true);
    g_account_setup_direction = debit ? QStringLiteral("借") : QStringLiteral("贷");
    quantity_box_->setChecked(row.quantity);
    show_code_boxes(existing_code_boxes(row.code));
    complete_setup();
}

const QString& 科目设置窗口::new_parent() const {
    // When adding under, the picked account is the parent. When adding beside, the parent is the
    // selected account's parent.
    return mode_ == Mode::add_under ? g_picked_account : g_selected_account_parent;
}

bool 科目设置窗口::propose() {
    const QString& parent = new_parent();
    parent_label_->setText(parent_part(parent));
    const std::optional<QString> highest = highest_child_code(connection_, parent, g_selected_account_class);
    if (mode_ == Mode::add_beside) {
        show_code_boxes(sibling_code_boxes(highest.value_or(QString())));
    } else if (const auto boxes = child_code_boxes(highest, highest ? QString() : account_code(connection_, parent))) {
        show_code_boxes(*boxes);
    } else {
        shell::store_and_inform(this, QStringLiteral("超出科目代码长度范围，科目代码最大长度为：4-3-3-3 ！"));
        // Returning before complete_setup leaves the class label and the mirror boxes as they
        // were.
        return false;
    }
    complete_setup();
    return true;
}

void 科目设置窗口::complete_setup() {
    class_label_->setText(g_selected_account_class);
    // The mirror boxes appear only in the add modes, and only for the parent text the label shows.
    const bool mirrors = mode_ != Mode::change && has_mirrors(parent_label_->text());
    mirror_cost_box_->setVisible(mirrors);
    mirror_stock_box_->setVisible(mirrors);
}

bool 科目设置窗口::typed_input_passes() {
    const QString problem = name_and_direction_problem(name_box_->text(), g_account_setup_direction);
    if (!problem.isEmpty()) shell::store_and_inform(this, problem);
    return problem.isEmpty();
}

QString 科目设置窗口::typed_code() const {
    std::array<QString, kCodeBoxCount> code;
    for (int i = 0; i < kCodeBoxCount; ++i) code[i] = code_boxes_[i]->text();
    return joined_code(code);
}

bool 科目设置窗口::save_new_account() {
    if (!typed_input_passes()) return false;
    // Recomputed on each save from the parent label, so hidden mirror boxes that are still checked
    // have no effect.
    g_account_setup_mirror = has_mirrors(parent_label_->text()) ? 1 : 0;
    const NewAccount account{typed_code(),
                             new_parent(),
                             name_box_->text(),
                             g_selected_account_class,
                             g_account_setup_direction,
                             g_selected_account_level + (mode_ == Mode::add_under ? 1 : 0),
                             quantity_box_->isChecked()};
    const MirrorChoice mirrors{g_account_setup_mirror == 1 && mirror_cost_box_->isChecked(),
                               g_account_setup_mirror == 1 && mirror_stock_box_->isChecked()};
    // Cleared so that with_last_failure_words reports only what this add left.
    platform::db::clear_sql_failure_words();
    const AddResult result = add_account(connection_, account, mirrors);
    if (result.outcome == AddResult::Outcome::duplicate) {
        shell::store_and_inform(this, QStringLiteral("输入的科目名称和已有科目相同 ！请更改"));
        return false;
    }
    if (result.outcome == AddResult::Outcome::separator_in_name) {
        shell::store_and_inform(this, kBackslashInNameRefusal);
        return false;
    }
    if (result.outcome == AddResult::Outcome::year_closed) {
        shell::store_and_inform(this, shell::kYearCarriedForwardMessage);
        return false;
    }
    if (result.outcome == AddResult::Outcome::failed) {
        shell::store_and_inform(this, platform::db::with_last_failure_words(kAddFailedMessage));
        return false;
    }
    // Skipped mirrors do not fail the save; each one gets its own message.
    for (const QString& name : result.skipped_mirrors)
        shell::store_and_inform(this, "已有科目 " + name + " ，该科目没有重复增加！");
    return true;
}

void 科目设置窗口::ok_clicked() {
    if (mode_ != Mode::change) {
        // The dialog closes only after a successful save.
        if (save_new_account()) accept();
        return;
    }
    // In the change mode the checks run first, then the save; the dialog stays open if either
    // refuses.
    if (typed_input_passes() &&
        save_account_change(this, connection_,
                            {g_picked_account, parent_label_->text(), name_box_->text(), typed_code(),
                             g_account_setup_direction, quantity_box_->isChecked()}))
        accept();
}

void 科目设置窗口::save_and_next_clicked() {
    if (!save_new_account()) return;
    // The name box is cleared only when a next code was proposed. When propose fails it has
    // already shown its message, and the typed name stays.
    if (propose()) name_box_->clear();
}

bool save_account_change(QWidget* owner, Connection& c, const AccountChange& change) {
    // The progress window is created at the first progress report and takes its range from that
    // report's total, so a change that never reports shows no window.
    std::unique_ptr<shell::进度窗口> progress_window;
    platform::db::clear_sql_failure_words();
    const ChangeResult result = change_account(c, change, [&](int done, int total) {
        if (!progress_window) {
            progress_window = std::make_unique<shell::进度窗口>(owner);
            progress_window->bar()->setRange(0, total);
        }
        progress_window->bar()->setValue(done);
    });
    // The progress window closes before any message box opens.
    progress_window.reset();
    // Only saved goes on; every other outcome shows its message and keeps the window open.
    switch (result.outcome) {
    case ChangeResult::Outcome::duplicate:
        shell::store_and_inform(owner, QStringLiteral("修改后的科目名称和已有科目相同！"));
        return false;
    case ChangeResult::Outcome::failed:
        shell::store_and_inform(owner, platform::db::with_last_failure_words(kChangeFailedMessage));
        return false;
    case ChangeResult::Outcome::later_year:
        shell::store_and_inform(owner, later_year_rename_message(result.later_year));
        return false;
    case ChangeResult::Outcome::separator_in_name:
        shell::store_and_inform(owner, kBackslashInNameRefusal);
        return false;
    case ChangeResult::Outcome::saved:
        break;
    }
    for (const QString& name : result.skipped_mirrors)
        shell::store_and_inform(owner, "已有科目 " + name + " ，对应科目没有随之改名！");
    return true;
}

}  // namespace accounts
