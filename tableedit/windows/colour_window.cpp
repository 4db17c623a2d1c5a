/*
 * Shows a prompt and a colour picker and answers through globals instead of a return value.
 * g_colour_chosen is cleared when the window is built, and only the OK button sets it to 1 and
 * stores the picker's colour in g_chosen_colour, so callers read both after the window has closed.
 */
#include "tableedit/windows/colour_window.h"

#include <QLabel>
#include <QPushButton>

#include "tableedit/globals.h"
#include "tableedit/windows/colour_picker.h"
#include "tableedit/windows/placing.h"

namespace tableedit {

ColourWindow::ColourWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("颜色窗口"));
    setWindowTitle(QStringLiteral("请选择颜色:"));
    resize(295, 149);
    // Cleared here so that a cancelled or closed window never leaves an earlier choice standing.
    g_colour_chosen = 0;
    label1 = place_label(this, QStringLiteral("标签1"), g_colour_prompt, QRect(16, 16, 260, 20));
    picker1 = place_named(new ColourPicker(this), QStringLiteral("颜色选择器1"), QRect(16, 44, 260, 30));
    ok_button = place_button(this, QStringLiteral("确认按钮"), QStringLiteral("确定(&O)"), QRect(60, 100, 75, 26));
    cancel_button = place_button(this, QStringLiteral("取消按钮"), QStringLiteral("取消(&C)"), QRect(160, 100, 75, 26));
    connect(ok_button, &QPushButton::clicked, this, [this] {
        g_colour_chosen = 1;
        // The picker starts at colour 0 and is not seeded from any cell, so OK without a click
        // answers 0.
        g_chosen_colour = picker1->colour();
        accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tableedit
