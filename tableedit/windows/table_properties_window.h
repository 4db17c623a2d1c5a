#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace platform::grid {
class GridView;
}

namespace tableedit {

class ColourPicker;

// 表格属性: the table control's display properties.
class TablePropertiesWindow : public QDialog {
    Q_OBJECT
public:
    TablePropertiesWindow(platform::grid::GridView& grid, QWidget* parent = nullptr);
    ColourPicker* grid_line_colour;   // 表格线颜色
    ColourPicker* background_colour;  // 背景颜色
    QCheckBox* block_selection;       // 允许选择块
    QCheckBox* rulers;                // 显示标尺
    QCheckBox* empty_lines;           // 空表格线
    QCheckBox* forbid_row_resize;     // 禁止调整行高
    QCheckBox* forbid_column_resize;  // 禁止调整列宽
    QCheckBox* paste_extends;         // 允许粘贴扩展
    QPushButton* ok_button;           // 确定按钮
    QPushButton* cancel_button;       // 取消按钮

private:
    platform::grid::GridView& grid_;
};

}  // namespace tableedit
