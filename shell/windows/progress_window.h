#pragma once
// 进度窗口: the progress window of long operations (284 × 33, one progress
// bar 进度条1). The operation creates it, shows it without waiting, moves the
// bar as it goes and destroys it at the end; the window does nothing itself.
// It is mapped and painted before its constructor returns (waiting at most
// a second for the window system, serving no input and no timer), and the
// bar repaints at once whenever its shown fill changes, so progress is
// visible although the operation keeps the event loop busy.
#include <QDialog>

class QProgressBar;

namespace shell {

class 进度窗口 : public QDialog {
public:
    // Shown at once, not modal, over owner.
    explicit 进度窗口(QWidget* owner = nullptr);
    QProgressBar* bar() const { return bar_; }

private:
    QProgressBar* bar_;
};

}  // namespace shell
