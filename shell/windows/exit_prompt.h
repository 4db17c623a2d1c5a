#pragma once
// 退出提示: the small window shown while the program processes its data at
// exit (mnemonic codes, the automatic backup, the exit delay). It has no
// handlers of its own; the shut-down shows it, changes its text and destroys it.
#include <QWidget>

class QLabel;

namespace shell {

class 退出提示 : public QWidget {
public:
    explicit 退出提示(QWidget* owner = nullptr);
    QLabel* 标签1 = nullptr;
};

}  // namespace shell
