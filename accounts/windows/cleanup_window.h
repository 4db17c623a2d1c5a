#pragma once
// 清理不再使用的科目，有利于提高运行速度 (469 × 562): the supervisor's modal
// window that lists the accounts nothing refers to (cleanup.h), deletes the
// ticked ones (清理), ticks or unticks all (全选 / 全不选) and repairs
// missing parents (bug修复). It has its own connection to the open data set
// (g_set_folder_copy) and builds its list when created and after a cleanup.
// The main menu opens it with open_cleanup_window.
#include <QDialog>

#include "platform/db/connection.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace accounts {

class 清理科目窗口 : public QDialog {
public:
    explicit 清理科目窗口(QWidget* owner = nullptr);

private:
    void build_list();
    void cleanup_clicked();
    void select_all_clicked();
    void repair_clicked();

    platform::db::Connection connection_;  // 数据库连接1
    QListWidget* list_;                    // 选择列表框1
    QLabel* current_;                      // 标签2: the account being deleted
    QPushButton* select_all_;              // 按钮3
};

// The main menu's 清理不用科目,提高运行速度: the busy picture (the main
// window's 图片框3) shows while the list is built, then the window runs.
void open_cleanup_window(QWidget* owner, QWidget* busy_picture);

}  // namespace accounts
