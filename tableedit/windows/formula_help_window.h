#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace tableedit {

// 自定义报表公式: the formula help, not modal; deletes itself when closed.
class FormulaHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormulaHelpWindow(QWidget* parent = nullptr);
    QLabel* label2;         // 标签2
    QPlainTextEdit* edit1;  // 编辑框1
};

}  // namespace tableedit
