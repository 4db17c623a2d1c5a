#include "shell/windows/progress_window.h"

#include <QProgressBar>

namespace shell {

进度窗口::进度窗口(QWidget* owner) : QDialog(owner), bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("进度窗口"));
    setWindowTitle(QStringLiteral("进度窗口"));
    setFixedSize(284, 33);
    bar_->setObjectName(QStringLiteral("进度条1"));
    bar_->setGeometry(0, 0, 284, 33);
    setModal(false);
    show();
}

}  // namespace shell
