#pragma once
// The table editor's small windows, one class each: 关于, the colour window,
// 表格属性, the formula help 自定义报表公式 and the table file's password
// prompt. Controls are members named as the windows name them.
#include <QDialog>
#include <QPushButton>
#include <optional>

#include "platform/grid/cell_format.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace platform::grid {
class GridView;
}

namespace tableedit {

// A colour picker: a button that shows its colour and changes it through the
// colour dialog.
class ColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit ColourPicker(QWidget* parent = nullptr);
    platform::grid::Rgb colour() const { return colour_; }
    void set_colour(platform::grid::Rgb colour);

signals:
    void colour_changed(platform::grid::Rgb colour);

private:
    platform::grid::Rgb colour_ = 0;
};

// 关于: the program's purpose and a close button.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    QLabel* label1;      // 标签1
    QPushButton* button1;  // 按钮1
};

// The colour window: reads g_colour_prompt, answers in g_colour_chosen and
// g_chosen_colour.
class ColourWindow : public QDialog {
    Q_OBJECT
public:
    explicit ColourWindow(QWidget* parent = nullptr);
    QLabel* label1;           // 标签1
    ColourPicker* picker1;    // 颜色选择器1
    QPushButton* ok_button;   // 确认按钮
    QPushButton* cancel_button;  // 取消按钮
};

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

// 自定义报表公式: the formula help, not modal; deletes itself when closed.
class FormulaHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormulaHelpWindow(QWidget* parent = nullptr);
    QLabel* label2;         // 标签2
    QPlainTextEdit* edit1;  // 编辑框1
};

// The table file's password prompt (objectName 数据库密码), for attempt 0, 1 or 2.
class TableFilePasswordDialog : public QDialog {
    Q_OBJECT
public:
    TableFilePasswordDialog(int attempt, QWidget* parent = nullptr);
    int attempt() const { return attempt_; }
    QLabel* prompt;              // 提示标签
    QLineEdit* password;         // 密码框
    QPushButton* ok_button;      // 确定按钮
    QPushButton* cancel_button;  // 取消按钮

private:
    int attempt_;
};

// Runs the prompt; the password typed, nothing when cancelled.
std::optional<QString> ask_table_file_password(QWidget* parent, int attempt);

}  // namespace tableedit
