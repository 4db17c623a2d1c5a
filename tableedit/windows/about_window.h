#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace tableedit {

// 关于: the program's purpose and a close button.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    QLabel* label1;      // 标签1
    QPushButton* button1;  // 按钮1
};

}  // namespace tableedit
