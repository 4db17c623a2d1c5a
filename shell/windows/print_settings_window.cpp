/*
 * Shows and saves the print settings of one section of the settings file. The section comes from
 * print_settings_section applied to g_print_settings_section. build() lays out fixed-geometry
 * controls, and the constructor reads the section into the g_print_* values and from them into the
 * controls. 确定 writes the controls back to the same section. Only the "凭证" section shows and saves
 * the cut line, period-end date and two-per-A4 options and the two hint labels. Options default to
 * "0" and the scale defaults to the scale box's text, while the other keys have no default.
 * open_print_settings_window runs the dialog modally through open_modal.
 */
#include "shell/windows/print_settings_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/grid/grid_print.h"
#include "platform/ui/ui.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/messages.h"
#include "shell/windows/print_setup.h"

namespace shell {
namespace {

// Compared with section_ to decide which options are shown, read and written.
const QString kVouchers = QStringLiteral("凭证");

// Options are stored as "1" or "0", and the constructor ticks a box only for exactly "1".
QString flag(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

打印设置::打印设置(QWidget* owner) : QDialog(owner) {
    // The controls must exist before the section is read into them.
    build();
    // Kept over the other windows while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Fixed for the life of the window; a target of "报表" may become the 科目余额表 section.
    section_ = print_settings_section(g_print_settings_section);
    const bool vouchers = for_vouchers();
    for (QWidget* w : std::initializer_list<QWidget*>{裁剪线选择框, 打印期末日期选择框, A4一纸两号打印选择框, 标签16, 标签17})
        w->setVisible(vouchers);

    // The window's own defaults: nothing for the paper, margins and direction,
    // "0" for the options, the scale box's own text for the scale.
    const QString off = QStringLiteral("0");
    // These keys have no default, so a key missing from the section reads as the empty text.
    g_print_paper = read_setting(section_, QStringLiteral("纸张"));
    g_print_margin_top = read_setting(section_, QStringLiteral("上边距"));
    g_print_margin_bottom = read_setting(section_, QStringLiteral("下边距"));
    g_print_margin_left = read_setting(section_, QStringLiteral("左边距"));
    g_print_margin_right = read_setting(section_, QStringLiteral("右边距"));
    g_print_orientation = read_setting(section_, QStringLiteral("方向"));
    if (vouchers) {
        g_print_cut_line = read_setting(section_, QStringLiteral("裁剪线"), off);
        g_print_two_per_a4 = read_setting(section_, QStringLiteral("A4一纸可两号打印"), off);
        g_print_without_preview = read_setting(section_, QStringLiteral("不预览直接打印"), off);
        g_print_period_end_date = read_setting(section_, QStringLiteral("打印期末日期而非实际日期"), off);
        // The default is the scale box's text, "100" from build(), so a section with no saved
        // scale shows 100.
        g_print_scale = read_setting(section_, QStringLiteral("打印缩放比"), 编辑框5->text().trimmed());
    } else {
        g_print_scale = read_setting(section_, QStringLiteral("打印缩放比"), 编辑框5->text().trimmed());
        g_print_without_preview = read_setting(section_, QStringLiteral("不预览直接打印"), off);
    }

    const QString on = QStringLiteral("1");
    // Only the exact text "1" ticks a box; an empty or any other value leaves it unticked.
    不预览选择框->setChecked(g_print_without_preview == on);
    if (vouchers) {
        裁剪线选择框->setChecked(g_print_cut_line == on);
        A4一纸两号打印选择框->setChecked(g_print_two_per_a4 == on);
        打印期末日期选择框->setChecked(g_print_period_end_date == on);
    }
    编辑框1->setText(g_print_margin_top);
    编辑框2->setText(g_print_margin_bottom);
    编辑框4->setText(g_print_margin_left);
    // 编辑框3 holds the right margin and 编辑框4 the left one, matching their places in build().
    编辑框3->setText(g_print_margin_right);
    编辑框5->setText(g_print_scale);

    // The selection is cleared first, so a stored paper missing from the list leaves nothing
    // chosen and 确定 then asks for a paper.
    所有纸张类型列表框->setCurrentRow(-1);
    for (int i = 0; i < 所有纸张类型列表框->count(); ++i)
        if (所有纸张类型列表框->item(i)->text() == g_print_paper) {
            所有纸张类型列表框->setCurrentRow(i);
            break;
        }

    // Any other text leaves both buttons unticked, and 确定 then writes no 方向 key.
    if (g_print_orientation == QStringLiteral("#纵向")) {
        单选框1->setChecked(true);
    } else if (g_print_orientation == QStringLiteral("#横向")) {
        单选框2->setChecked(true);
    }
}

bool 打印设置::for_vouchers() const { return section_ == kVouchers; }

void 打印设置::build() {
    // Every control below has a fixed position in pixels inside this 326 by 545 window.
    name_window(this, QStringLiteral("打印设置"), QSize(326, 545));

    place_label(this, QStringLiteral("纸张"), QRect(24, 24, 40, 18));
    place_label(this, QStringLiteral("(宽x高 毫米)"), QRect(66, 6, 234, 18));
    所有纸张类型列表框 = place<QListWidget>(this, QStringLiteral("所有纸张类型列表框"), QRect(66, 24, 234, 129));
    // The list items are matched against the stored 纸张 text exactly, both when loading and when
    // saving.
    所有纸张类型列表框->addItems(platform::grid::paper_list());

    place_label(this, QStringLiteral("页边距"), QRect(11, 158, 60, 18));
    place_label(this, QStringLiteral("上："), QRect(54, 179, 24, 18));
    编辑框1 = place<QLineEdit>(this, QStringLiteral("编辑框1"), QRect(78, 177, 51, 21));
    place_label(this, QStringLiteral("毫米"), QRect(132, 179, 30, 18));
    place_label(this, QStringLiteral("下："), QRect(186, 176, 24, 18));
    编辑框2 = place<QLineEdit>(this, QStringLiteral("编辑框2"), QRect(210, 174, 51, 21));
    place_label(this, QStringLiteral("毫米"), QRect(264, 176, 30, 18));
    place_label(this, QStringLiteral("左："), QRect(54, 209, 24, 18));
    编辑框4 = place<QLineEdit>(this, QStringLiteral("编辑框4"), QRect(78, 207, 51, 21));
    place_label(this, QStringLiteral("毫米"), QRect(132, 209, 30, 18));
    place_label(this, QStringLiteral("右："), QRect(186, 209, 24, 18));
    编辑框3 = place<QLineEdit>(this, QStringLiteral("编辑框3"), QRect(210, 207, 51, 21));
    place_label(this, QStringLiteral("毫米"), QRect(264, 209, 30, 18));
    // The margins start at 20 millimetres until the constructor puts the section's values in.
    for (QLineEdit* box : {编辑框1, 编辑框2, 编辑框4, 编辑框3}) box->setText(QStringLiteral("20"));

    place_label(this, QStringLiteral("方向"), QRect(11, 252, 40, 18));
    auto* frame = new QGroupBox(this);
    frame->setGeometry(60, 243, 243, 33);
    单选框1 = place<QRadioButton>(frame, QStringLiteral("单选框1"), QRect(42, 13, 90, 18));
    单选框1->setText(QStringLiteral("纵向"));
    单选框2 = place<QRadioButton>(frame, QStringLiteral("单选框2"), QRect(144, 13, 90, 18));
    单选框2->setText(QStringLiteral("横向"));

    place_label(this, QStringLiteral("打印缩放百分比"), QRect(11, 281, 92, 18));
    编辑框5 = place<QLineEdit>(this, QStringLiteral("编辑框5"), QRect(105, 280, 54, 19));
    编辑框5->setText(QStringLiteral("100"));
    place_label(this, QStringLiteral("（20%-300%）"), QRect(162, 281, 120, 18));

    // Each option row is 21 pixels high; the tops 318, 339, 360 and 381 stack the four rows with
    // no gap.
    const auto check = [this](const char* name, const char* caption, int top) {
        auto* box = place<QCheckBox>(this, QString::fromUtf8(name), QRect(11, top, 310, 21));
        box->setText(QString::fromUtf8(caption));
        return box;
    };
    A4一纸两号打印选择框 = check("A4一纸两号打印选择框", "A4纸打印时可以同页面打印不同凭证号", 318);
    裁剪线选择框 = check("裁剪线选择框", "打印凭证裁剪线(用于非专用凭证纸打印时便于裁剪)", 339);
    不预览选择框 = check("不预览选择框", "直接打印不预览(对凭证而言只对打印单页按钮有效)", 360);
    打印期末日期选择框 = check("打印期末日期选择框", "打印凭证时打印会计期末日期，而不是实际打印日期", 381);

    按钮1 = place_button(this, QStringLiteral("按钮1"), QStringLiteral("确定"), QRect(153, 414, 63, 22));
    按钮2 = place_button(this, QStringLiteral("按钮2"), QStringLiteral("关闭"), QRect(228, 414, 63, 22));
    connect(按钮1, &QPushButton::clicked, this, [this] { print_setup_ok_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { print_setup_close_clicked(); });

    标签16 = place_label(this, QStringLiteral("标签16"),
                         QStringLiteral(" 凭证打印可以选择\"2:#A4纸\",将多页凭证一张纸打印两页"), QRect(0, 455, 321, 24));
    标签17 = place_label(this, QStringLiteral("标签17"),
                         QStringLiteral(" 或选宽度与高度和凭证纸最接近的纸张类型,然后通过改变缩放百分比来适应专用凭证纸"),
                         QRect(0, 480, 320, 33));
    标签17->setWordWrap(true);
    // Hidden until the constructor knows the section; only the voucher section shows them again.
    for (QWidget* w : std::initializer_list<QWidget*>{裁剪线选择框, 打印期末日期选择框, A4一纸两号打印选择框, 标签16, 标签17})
        w->setVisible(false);
}

void 打印设置::print_setup_ok_clicked() {
    const QListWidgetItem* item = 所有纸张类型列表框->currentItem();
    // A current item that is not selected counts as no paper.
    const QString paper = item && item->isSelected() ? item->text() : QString();
    if (paper.trimmed().isEmpty()) {
        store_and_inform(this, QStringLiteral("请选择纸张类型！"));
        return;
    }
    // Disabled while the keys are written; every return after this point enables both buttons
    // again.
    按钮1->setEnabled(false);
    按钮2->setEnabled(false);
    const QString& s = section_;
    // Every key is written; one that the file refuses is reported, not lost unseen.
    bool written = true;
    const auto put = [&](const char* key, const QString& value) {
        // write_setting is on the left of &&, so it still runs after an earlier failure has set
        // written to false.
        written = write_setting(s, QString::fromUtf8(key), value) && written;
    };
    put("纸张", paper);
    put("上边距", 编辑框1->text().trimmed());
    put("下边距", 编辑框2->text().trimmed());
    put("左边距", 编辑框4->text().trimmed());
    put("右边距", 编辑框3->text().trimmed());
    put("打印缩放比", 编辑框5->text().trimmed());
    // Other sections write only 不预览直接打印 of the options; the voucher keys they might hold stay
    // untouched.
    if (for_vouchers()) {
        put("裁剪线", flag(裁剪线选择框));
        put("不预览直接打印", flag(不预览选择框));
        put("打印期末日期而非实际日期", flag(打印期末日期选择框));
        put("A4一纸可两号打印", flag(A4一纸两号打印选择框));
    } else {
        put("不预览直接打印", flag(不预览选择框));
    }
    // With neither button ticked, 方向 is not written and any earlier value stays.
    if (单选框1->isChecked())
        put("方向", QStringLiteral("#纵向"));
    else if (单选框2->isChecked())
        put("方向", QStringLiteral("#横向"));
    // On failure the window stays open so the user can try again.
    if (!written) {
        store_and_inform(this, QStringLiteral("打印设置保存失败！"));
        按钮1->setEnabled(true);
        按钮2->setEnabled(true);
        return;
    }
    store_and_inform(this, QStringLiteral("设置完成！"));
    按钮1->setEnabled(true);
    按钮2->setEnabled(true);
    accept();
}

// Closes without writing; the g_print_* values read by the constructor stay as they were.
void 打印设置::print_setup_close_clicked() { reject(); }

void open_print_settings_window(QWidget* owner) { open_modal<打印设置>(owner); }

}  // namespace shell
