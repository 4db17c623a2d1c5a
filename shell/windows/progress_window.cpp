#include "shell/windows/progress_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QWindow>

namespace shell {

进度窗口::进度窗口(QWidget* owner) : QDialog(owner), bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("进度窗口"));
    setWindowTitle(QStringLiteral("进度窗口"));
    setFixedSize(284, 33);
    bar_->setObjectName(QStringLiteral("进度条1"));
    bar_->setGeometry(0, 0, 284, 33);
    setModal(false);
    show();
    // The operation keeps the event loop busy from here on: the window is
    // mapped and painted first, so that each move of the bar repaints it on
    // the screen. No input, timer or socket is served meanwhile: the
    // operation may be in the middle of a change to the books.
    constexpr auto kWindowEventsOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                       QEventLoop::X11ExcludeTimers;
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(kWindowEventsOnly, 20);
        if (windowHandle() && windowHandle()->isExposed()) break;
        QThread::msleep(5);
    } while (waited.elapsed() < 1000);
    repaint();
}

}  // namespace shell
