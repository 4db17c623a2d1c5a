#pragma once
// 备份/恢复: backs the last opened year data set (g_set_folder_copy) up to a
// ZIP archive, or restores it from one, and holds the settings of the
// automatic backup at exit. The opener sets g_backup_window_mode to "备份" or
// "恢复" first. A backup or restore that goes ahead closes the account set.
// Restoring is the supervisor's: the restore mode checks g_user_role.
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

class ElidedLabel;
class FolderEdit;

class 备份恢复窗口 : public QDialog {
public:
    explicit 备份恢复窗口(QWidget* owner = nullptr);

    // 确定: a backup or a restore, by the ticked mode.
    void confirm();

    QLabel* 标签2 = nullptr;
    FolderEdit* 编辑框1 = nullptr;
    QGroupBox* 分组框1 = nullptr;
    QRadioButton* 备份单选框 = nullptr;
    QRadioButton* 恢复单选框 = nullptr;
    QCheckBox* 选择框1 = nullptr;
    QLineEdit* 编辑框2 = nullptr;
    ElidedLabel* 标签1 = nullptr;  // shortened in the middle when the folder does not fit
    QPushButton* 确定 = nullptr;
    QPushButton* 关闭 = nullptr;

private:
    void show_mode(bool restore);
    // A folder chosen in 编辑框1 becomes the backup folder, unless it lies in
    // a year folder (refused in a box; the folder set before stays).
    void folder_chosen(const QString& folder);
    // Whether the user may restore; tells a user who may not.
    bool may_restore();
    void back_up();
    void restore();
    // The end of both: the message stored and shown, the exit delay reset, the window closed.
    void finish(const QString& message);

    QString set_folder_;  // the year folder, fixed at creation
};

// Opens 备份/恢复 modally over `owner`, in the mode of g_backup_window_mode.
void show_backup_window(QWidget* owner);

}  // namespace shell
