#pragma once
// 进度窗口 (284 × 33): the shared progress window of long operations. It holds
// the one progress bar 进度条1 and does nothing by itself: the operation
// creates it (shown at once, not modal), sets the bar as its work goes on and
// destroys it when done. The bar repaints at every step, since the work runs
// inside one handler and no window events are processed meanwhile.
#include <QWidget>

class QProgressBar;

namespace shell {

class 进度窗口 : public QWidget {
public:
    explicit 进度窗口(QWidget* owner = nullptr);

    // The bar's range and position, each shown at once.
    void set_range(int minimum, int maximum);
    void set_position(int position);
    QProgressBar* bar() const { return bar_; }

private:
    QProgressBar* bar_;
};

}  // namespace shell
