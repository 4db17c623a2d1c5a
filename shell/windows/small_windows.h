#pragma once
// The three small modal windows without data of their own: the shared
// information box 信息, the about window 关于 and the workflow introduction
// 流程介绍. Each is opened by its show_ function, through platform::ui::exec_dialog.
#include <QDialog>
#include <QString>

namespace shell {

// 信息 (360 × 129 for up to two lines): shows g_last_message as it stood when
// the window was created; taller (and for an unbreakable run wider) for a
// longer text, so that every message shows whole.
class 信息 : public QDialog {
public:
    explicit 信息(QWidget* owner = nullptr);
};
void show_info_window(QWidget* owner);

// 关于 (340 × 399): product title, picture, support contact. There is no home
// page to go to, so it shows no link.
class 关于 : public QDialog {
public:
    explicit 关于(QWidget* owner = nullptr);
};
void show_about_window(QWidget* owner);

// 流程介绍 (590 × 335): the monthly steps; stays above other windows, those of other programs too.
class 流程介绍 : public QDialog {
public:
    explicit 流程介绍(QWidget* owner = nullptr);
};
void show_flow_intro_window(QWidget* owner);

}  // namespace shell
