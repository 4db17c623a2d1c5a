/*
 * Builds the cleanup window's controls, fills a checkable list from unused_accounts on the
 * window's own connection, and wires the four buttons to handlers that act on that list. 清理
 * collects the ticked names, asks for confirmation and hands them to delete_accounts, showing each
 * name as it is reported, then rebuilds the list so the outcome is visible. bug修复 runs
 * add_missing_parents and words its message by the count it returns. open_cleanup_window keeps the
 * busy picture up only while the constructor builds the list.
 */
#include "accounts/windows/cleanup_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "accounts/cleanup.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"

namespace accounts {
namespace {

// The select-all button's caption doubles as its state: select_all_clicked compares the current
// text with kSelectAll to decide whether to tick or untick.
const QString kSelectAll = QStringLiteral("全选");
const QString kSelectNone = QStringLiteral("全不选");

// Auto-default is turned off so that a button taking focus does not become the one Enter presses.
QPushButton* button(QDialog* window, const QString& name, const QString& text, QRect geometry) {
    QPushButton* b = shell::place_button(window, name, text, geometry);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

清理科目窗口::清理科目窗口(QWidget* owner) : QDialog(owner) {
    const QString title = QStringLiteral("清理不再使用的科目，有利于提高运行速度");
    setObjectName(title);
    setWindowTitle(title);
    setFixedSize(469, 562);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    shell::place_label(this, QStringLiteral("标签1"), QStringLiteral("请慎重选择删除科目"), {9, 3, 135, 21});
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("选择列表框1"));
    list_->setGeometry(0, 27, 462, 432);
    current_ = shell::place_label(this, QStringLiteral("标签2"), {}, {0, 462, 462, 21});
    connect(button(this, QStringLiteral("按钮4"), QStringLiteral("bug修复"), {33, 489, 63, 22}), &QPushButton::clicked,
            this, [this] { repair_clicked(); });
    select_all_ = button(this, QStringLiteral("按钮3"), kSelectAll, {132, 492, 63, 22});
    connect(select_all_, &QPushButton::clicked, this, [this] { select_all_clicked(); });
    connect(button(this, QStringLiteral("按钮1"), QStringLiteral("清理"), {304, 492, 63, 22}), &QPushButton::clicked,
            this, [this] { cleanup_clicked(); });
    connect(button(this, QStringLiteral("按钮2"), QStringLiteral("关闭"), {372, 492, 63, 22}), &QPushButton::clicked,
            this, &QDialog::reject);

    // Not tested here: a connection that fails shows up as failing queries.
    shell::connect_data_set(connection_, g_set_folder_copy);
    // The list is built inside the constructor, which is why open_cleanup_window shows the busy
    // picture around construction rather than around exec.
    build_list();
}

void 清理科目窗口::build_list() {
    const platform::ui::WaitCursor wait;
    // Cleared first because build_list also runs after a cleanup; without it the rebuilt names
    // would be appended to the old ones.
    list_->clear();
    for (const QString& name : unused_accounts(connection_)) {
        auto* item = new QListWidgetItem(name, list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void 清理科目窗口::select_all_clicked() {
    // With caption 全选 every item is ticked and the caption becomes 全不选; the next click unticks all
    // and restores 全选. Ticking items by hand does not change the caption.
    const bool tick = select_all_->text() == kSelectAll;
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    select_all_->setText(tick ? kSelectNone : kSelectAll);
}

void 清理科目窗口::cleanup_clicked() {
    QStringList ticked;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) ticked.append(list_->item(i)->text());
    // With nothing ticked nothing is deleted and no confirmation is asked.
    if (ticked.isEmpty()) {
        shell::store_and_inform(this, QStringLiteral("没有勾选要清理的科目，没有删除任何科目！"));
        return;
    }
    if (!platform::ui::ask_yes_no(this, QStringLiteral("清理科目需要谨慎，所选科目真的要清理掉吗？"))) return;
    // Cleared first so that the failure words attached to the message belong to this run.
    platform::db::clear_sql_failure_words();
    // Each name the deletion reports is shown in 标签2; repaint paints it at once because the
    // deletion runs without returning to the event loop.
    const bool deleted = delete_accounts(connection_, ticked, [this](const QString& name) {
        current_->setText(name);
        current_->repaint();
    });
    current_->clear();
    shell::store_and_inform(this, deleted ? QStringLiteral("已经成功删除所选择的科目！")
                                          : platform::db::with_last_failure_words(
                                                QStringLiteral("清理没有完成，所选科目都没有删除！")));
    // Rebuilt whatever the outcome, so the list shows only accounts still unused.
    build_list();
}

void 清理科目窗口::repair_clicked() {
    platform::db::clear_sql_failure_words();
    // A negative count is treated as failure, zero as nothing to repair and a positive count as
    // parents added.
    const int repaired = add_missing_parents(connection_);
    platform::ui::show_plain(this, repaired < 0    ? platform::db::with_last_failure_words(QStringLiteral("修复没有完成！"))
                                   : repaired > 0 ? QStringLiteral("已完成修复！")
                                                  : QStringLiteral("没有bug需要修复。"));
}

void open_cleanup_window(QWidget* owner, QWidget* busy_picture) {
    // Painted before construction because building the list blocks the event loop; hidden again
    // before exec so it is gone while the window runs.
    busy_picture->show();
    busy_picture->repaint();
    清理科目窗口 window(owner);
    busy_picture->hide();
    platform::ui::exec_dialog(window);
}

}  // namespace accounts
