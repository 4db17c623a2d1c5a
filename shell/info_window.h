#pragma once
// 信息: the shared information box. It shows the text of the last message
// (g_last_message) as it stood when the window was created.
#include <QDialog>

namespace shell {

class 信息 : public QDialog {
public:
    explicit 信息(QWidget* owner = nullptr);
};

// Opens 信息 modally over owner.
void show_info_window(QWidget* owner);

}  // namespace shell
