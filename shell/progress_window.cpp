/*
 * A small tool window that stays on top and holds one progress bar filling it. The window shows
 * itself when it is built, and each update repaints the bar at once, so progress shows even while
 * long work keeps the event loop from running.
 */
#include "shell/progress_window.h"

#include <QProgressBar>

namespace shell {

进度窗口::进度窗口(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("进度窗口"));
    setWindowTitle(objectName());
    setFixedSize(284, 33);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("进度条1"));
    bar_->setGeometry(0, 0, 284, 33);
    show();
}

void 进度窗口::set_range(int minimum, int maximum) {
    bar_->setRange(minimum, maximum);
    bar_->repaint();
}

void 进度窗口::set_position(int position) {
    bar_->setValue(position);
    bar_->repaint();
}

}  // namespace shell
