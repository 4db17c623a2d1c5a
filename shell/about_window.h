#pragma once
// 关于: the about window.
#include <QDialog>
#include <QString>

namespace shell {

// The product's support contact (the about window and the main window's status bar show it).
QString support_contact_text();
// The maker's home page, opened by the about window's link.
QString home_page_address();

class 关于 : public QDialog {
public:
    explicit 关于(QWidget* owner = nullptr);
};

// Opens 关于 modally over owner.
void show_about_window(QWidget* owner);

}  // namespace shell
