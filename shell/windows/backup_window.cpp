#include "shell/windows/backup_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/text/dates.h"
#include "platform/ui/ui.h"
#include "shell/windows/account_set_close.h"
#include "shell/backup.h"
#include "shell/carried_forward.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/windows/elided_label.h"
#include "shell/windows/folder_edit.h"
#include "shell/globals.h"
#include "shell/windows/messages.h"

namespace shell {

namespace {

const QString kRestoreMode = QStringLiteral("恢复");
const QString kBackupCaption = QStringLiteral("备份       一次设置之后，以后都是自动备份");
// The check box's caption leaves room for the number of days, which a text
// box inside the caption shows.
const QString kScheduleCaption = QStringLiteral("每隔     天自动备份一次本账套");
// The folder label widens the window up to this width; a longer folder is shortened.
constexpr int kWidestFolderLabel = 480;
const QString kRoomyDays = QStringLiteral("000");  // the days box shows at least this many digits

// The check box of the automatic backup. Its caption is kScheduleCaption; it
// is drawn with the blanks after "每隔" widened to the room the days box
// inside it needs.
class ScheduleCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    // Places `days` over the blanks of the caption, with room for kRoomyDays.
    void hold(QLineEdit* days) {
        const QFontMetrics caption = fontMetrics();
        const QFontMetrics digits = days->fontMetrics();
        // What the box needs around its text: frame and margins.
        const int chrome = days->minimumSizeHint().width() - digits.maxWidth();
        const int room = digits.horizontalAdvance(kRoomyDays) + chrome + 4;
        const int blank = std::max(caption.horizontalAdvance(u' '), 1);
        blanks_ = std::max<int>(kScheduleCaption.count(u' '), (room + blank - 1) / blank);
        QStyleOptionButton option;
        initStyleOption(&option);
        const int left = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left();
        // A pixel clear of the characters on either side.
        days->setGeometry(left + caption.horizontalAdvance(shown_caption().left(caption_gap())) + 1, 0,
                          caption.horizontalAdvance(QString(blanks_, u' ')) - 2, QCheckBox::sizeHint().height());
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        const QFontMetrics m = fontMetrics();
        return QCheckBox::sizeHint() + QSize(m.horizontalAdvance(shown_caption()) - m.horizontalAdvance(text()), 0);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_CheckBox, shown_option());
    }
    bool hitButton(const QPoint& pos) const override {
        const QStyleOptionButton option = shown_option();
        return style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, this).contains(pos);
    }

private:
    int caption_gap() const { return std::max<int>(text().indexOf(u' '), 0); }
    QString shown_caption() const {
        const QString caption = text();
        const int gap = caption_gap();
        int end = gap;
        while (end < caption.size() && caption[end] == u' ') ++end;
        if (end == gap) return caption;
        return caption.left(gap) + QString(std::max(blanks_, end - gap), u' ') + caption.mid(end);
    }
    QStyleOptionButton shown_option() const {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = shown_caption();
        return option;
    }

    int blanks_ = 0;
};

}  // namespace

备份恢复窗口::备份恢复窗口(QWidget* owner) : QDialog(owner), set_folder_(g_set_folder_copy) {
    setObjectName(QStringLiteral("备份/恢复"));

    标签2 = named(new QLabel(QStringLiteral("默认备份路径："), this), QStringLiteral("标签2"));
    编辑框1 = named(new FolderEdit(backup_folder_setting(), this), QStringLiteral("编辑框1"));
    分组框1 = named(new QGroupBox(QStringLiteral("将当前套账："), this), QStringLiteral("分组框1"));
    备份单选框 = named(new QRadioButton(QStringLiteral("备份"), 分组框1), QStringLiteral("备份单选框"));
    恢复单选框 = named(new QRadioButton(QStringLiteral("恢复"), 分组框1), QStringLiteral("恢复单选框"));
    auto* schedule = named(new ScheduleCheckBox(kScheduleCaption, this), QStringLiteral("选择框1"));
    选择框1 = schedule;
    编辑框2 = named(new QLineEdit(backup_frequency_setting(), 选择框1), QStringLiteral("编辑框2"));
    标签1 = named(new ElidedLabel(kWidestFolderLabel, this), QStringLiteral("标签1"));
    确定 = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("确定"));
    关闭 = named(new QPushButton(QStringLiteral("关闭"), this), QStringLiteral("关闭"));
    选择框1->setChecked(automatic_backup_setting());

    // The days box covers the blanks of the caption, right after "每隔".
    编辑框2->setAlignment(Qt::AlignCenter);
    schedule->hold(编辑框2);

    auto* layout = new QVBoxLayout(this);
    auto* path_row = new QHBoxLayout;
    path_row->addWidget(标签2);
    path_row->addWidget(编辑框1);
    layout->addLayout(path_row);
    auto* modes = new QHBoxLayout(分组框1);
    modes->addWidget(备份单选框);
    modes->addWidget(恢复单选框);
    layout->addWidget(分组框1);
    layout->addWidget(选择框1);
    layout->addWidget(标签1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(确定);
    buttons->addWidget(关闭);
    layout->addLayout(buttons);

    show_mode(g_backup_window_mode == kRestoreMode);

    // The settings follow the controls at once, also when the window is then
    // closed with 关闭.
    connect(编辑框1, &FolderEdit::folder_chosen, this, &备份恢复窗口::folder_chosen);
    connect(选择框1, &QCheckBox::clicked, this, [](bool ticked) { write_automatic_backup_setting(ticked); });
    connect(编辑框2, &QLineEdit::textChanged, this,
            [](const QString& days) { write_backup_frequency_setting(days.trimmed()); });
    connect(备份单选框, &QRadioButton::clicked, this, [this] { show_mode(false); });
    connect(恢复单选框, &QRadioButton::clicked, this, [this] { show_mode(may_restore()); });
    connect(确定, &QPushButton::clicked, this, &备份恢复窗口::confirm);
    connect(关闭, &QPushButton::clicked, this, &QDialog::reject);
}

void 备份恢复窗口::show_mode(bool restore) {
    编辑框1->setEnabled(!restore);
    (restore ? 恢复单选框 : 备份单选框)->setChecked(true);
    setWindowTitle(restore ? kRestoreMode : kBackupCaption);
    标签1->set_whole_text(QStringLiteral("被") + (restore ? kRestoreMode : QStringLiteral("备份")) +
                          QStringLiteral("账套：") + set_folder_path(set_folder_));
}

void 备份恢复窗口::folder_chosen(const QString& chosen) {
    const QString folder = chosen.trimmed();
    // A restore or a deletion of the year would take the archives with it:
    // the folder set before stays.
    if (const QString problem = backup_folder_problem(folder); !problem.isEmpty()) {
        编辑框1->setText(backup_folder_setting());
        store_and_inform(this, problem + QStringLiteral("！"));
        return;
    }
    write_backup_folder_setting(folder);
}

bool 备份恢复窗口::may_restore() {
    if (g_user_role == 1) return true;
    store_and_inform(this, QStringLiteral("只有会计主管才能恢复备份的数据！"));
    return false;
}

void 备份恢复窗口::confirm() {
    if (恢复单选框->isChecked())
        restore();
    else
        back_up();
}

void 备份恢复窗口::back_up() {
    const platform::text::OleDate today = platform::text::today();
    const QString folder = 编辑框1->text();
    if (folder.isEmpty()) {
        store_and_inform(this, QStringLiteral("请选择备份路径！!"));
        return;
    }
    // The database file must be free while it is packed.
    close_account_set();
    QString why;
    finish(back_up_set(set_folder_, folder, today, &why) ? QStringLiteral("已成功备份!")
                                                         : QStringLiteral("备份失败!") + why);
}

void 备份恢复窗口::restore() {
    if (!may_restore()) return;
    // The books the restore replaces could not be kept: nothing is asked or closed.
    if (const QString problem = backup_folder_problem(backup_folder_setting()); !problem.isEmpty()) {
        store_and_inform(this, QStringLiteral("不能恢复：") + problem + QStringLiteral("。账套数据没有改动。"));
        return;
    }
    QString message = QStringLiteral("取消恢复操作!");
    const QString archive = platform::ui::open_file_name(this, QStringLiteral("仔细选择文件，慎防错误覆盖"),
                                                         backup_folder_setting(), QStringLiteral("备份文件 (*.zip)"));
    bool restored = false;
    if (!archive.isEmpty()) {
        QString why;
        // A No ends the restore before anything changed: that is no failure.
        bool declined = false;
        const RestoreQuestion ask = [this, &declined](const QString& question) {
            declined = !store_and_ask(this, question);
            return !declined;
        };
        ReplacedBooks replaced;
        restored = restore_set(archive, set_folder_, close_account_set, &why, ask, &replaced);
        // The books replaced are named, so that the restore can be undone.
        message = restored   ? QStringLiteral("已恢复备份过的历史数据!请退出重新登录!") + replaced_books_words(replaced)
                  : declined ? QStringLiteral("未恢复：您选择了“否”，账套数据没有改动。")
                             : QStringLiteral("恢复失败!") + (why.endsWith(u'。') ? why.chopped(1) : why) +
                                   QStringLiteral("。账套数据没有改动。");
    }
    finish(message);
    // The next year's opening figures come from this year's last carry-over
    // and do not follow a restore of it.
    const int later_year = restored ? later_year_of_folder(set_folder_) : 0;
    if (later_year > 0) {
        const CarriedComparison comparison = compare_carried_figures(set_folder_, later_year);
        if (comparison.read && !comparison.differing.isEmpty())
            store_and_inform(parentWidget(), carried_figures_message(set_folder_, later_year, comparison));
    }
}

void 备份恢复窗口::finish(const QString& message) {
    reset_backup_delay_setting();
    store_and_inform(this, message);
    accept();
}

void show_backup_window(QWidget* owner) {
    备份恢复窗口 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
