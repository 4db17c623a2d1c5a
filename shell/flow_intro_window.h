#pragma once
// 流程介绍: the workflow introduction, a picture of the monthly bookkeeping
// steps. It stays above other windows, those of other programs too.
#include <QDialog>

namespace shell {

class 流程介绍 : public QDialog {
public:
    explicit 流程介绍(QWidget* owner = nullptr);
};

// Opens 流程介绍 modally over owner.
void show_flow_intro_window(QWidget* owner);

}  // namespace shell
