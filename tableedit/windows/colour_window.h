#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace tableedit {

class ColourPicker;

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

}  // namespace tableedit
