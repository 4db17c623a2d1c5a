/*
 * Shows the grid view's display settings for editing and writes them back only on OK. The
 * constructor places the labelled pickers and check boxes, copies the view's current values into
 * them and connects the buttons. Cancel closes the dialog without touching the view. OK pushes
 * every control's value to the view before accepting.
 */
#include "tableedit/windows/table_properties_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "platform/grid/grid_view.h"
#include "tableedit/windows/colour_picker.h"
#include "tableedit/windows/placing.h"

namespace tableedit {

// The view is held by reference, so it must outlive the dialog, because the OK handler writes
// through it.
TablePropertiesWindow::TablePropertiesWindow(platform::grid::GridView& grid, QWidget* parent)
    : QDialog(parent), grid_(grid) {
    setObjectName(QStringLiteral("表格属性"));
    setWindowTitle(QStringLiteral("表格属性"));
    resize(364, 250);
    place_label(this, QStringLiteral("标签1"), QStringLiteral("表格线颜色:"), QRect(16, 16, 90, 22));
    grid_line_colour = place_named(new ColourPicker(this), QStringLiteral("表格线颜色"), QRect(110, 14, 80, 24));
    place_label(this, QStringLiteral("标签2"), QStringLiteral("背景颜色:"), QRect(16, 48, 90, 22));
    background_colour = place_named(new ColourPicker(this), QStringLiteral("背景颜色"), QRect(110, 46, 80, 24));
    block_selection = place_check(this, QStringLiteral("允许选择块"), QStringLiteral("允许选择块"), QRect(16, 84, 160, 22));
    rulers = place_check(this, QStringLiteral("显示标尺"), QStringLiteral("显示标尺"), QRect(16, 110, 160, 22));
    empty_lines = place_check(this, QStringLiteral("空表格线"), QStringLiteral("用虚线显示空表格线"), QRect(16, 136, 160, 22));
    forbid_row_resize = place_check(this, QStringLiteral("禁止调整行高"), QStringLiteral("禁止调整行高"), QRect(190, 84, 160, 22));
    forbid_column_resize =
        place_check(this, QStringLiteral("禁止调整列宽"), QStringLiteral("禁止调整列宽"), QRect(190, 110, 160, 22));
    paste_extends = place_check(this, QStringLiteral("允许粘贴扩展"), QStringLiteral("允许粘贴扩展"), QRect(190, 136, 160, 22));
    ok_button = place_button(this, QStringLiteral("确定按钮"), QStringLiteral("&O.确定"), QRect(90, 200, 80, 26));
    cancel_button = place_button(this, QStringLiteral("取消按钮"), QStringLiteral("&C.取消"), QRect(194, 200, 80, 26));

    grid_line_colour->set_colour(grid.grid_line_colour());
    background_colour->set_colour(grid.background_colour());
    block_selection->setChecked(grid.block_selection_allowed());
    rulers->setChecked(grid.rulers_shown());
    // The 空表格线 box mirrors grid_lines_shown, and the two 禁止 boxes hold the opposite of the view's
    // resize-allowed flags.
    empty_lines->setChecked(grid.grid_lines_shown());
    forbid_row_resize->setChecked(!grid.row_resize_allowed());
    forbid_column_resize->setChecked(!grid.column_resize_allowed());
    paste_extends->setChecked(grid.paste_extends());

    // All eight settings are written each time OK is clicked, changed or not. accept comes last,
    // so the view is updated before the dialog reports its result.
    connect(ok_button, &QPushButton::clicked, this, [this] {
        grid_.set_grid_line_colour(grid_line_colour->colour());
        grid_.set_background_colour(background_colour->colour());
        grid_.set_block_selection_allowed(block_selection->isChecked());
        grid_.set_rulers_shown(rulers->isChecked());
        grid_.set_grid_lines_shown(empty_lines->isChecked());
        grid_.set_row_resize_allowed(!forbid_row_resize->isChecked());
        grid_.set_column_resize_allowed(!forbid_column_resize->isChecked());
        grid_.set_paste_extends(paste_extends->isChecked());
        accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tableedit
