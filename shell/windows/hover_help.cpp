#include "shell/windows/hover_help.h"

#include <QEvent>
#include <QMouseEvent>

namespace shell {

namespace {

class HoverHelp : public QObject {
public:
    HoverHelp(QWidget* window, QWidget* button, std::function<void(bool)> show)
        : QObject(window), window_(window), button_(button), show_(std::move(show)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::Enter) {
            show_(true);
        } else if (watched == button_ && event->type() == QEvent::Leave) {
            // Whatever the pointer moves onto next, the box may stand over
            // it (the lines of a voucher): it goes, and what lies below is
            // seen and reached again.
            show_(false);
        } else if (watched == window_ && event->type() == QEvent::MouseMove) {
            // A move over a control that does not take it reaches the window
            // too; only the window's own surface hides the help.
            if (!window_->childAt(static_cast<QMouseEvent*>(event)->position().toPoint())) show_(false);
        }
        return false;
    }

private:
    QWidget* window_;
    QWidget* button_;
    std::function<void(bool)> show_;
};

}  // namespace

void install_hover_help(QWidget* window, QWidget* button, std::function<void(bool shown)> show) {
    auto* filter = new HoverHelp(window, button, std::move(show));
    window->setMouseTracking(true);
    window->installEventFilter(filter);
    button->installEventFilter(filter);
}

void install_hover_help(QWidget* window, QWidget* button, QWidget* box) {
    box->hide();
    install_hover_help(window, button, [box](bool shown) {
        if (shown) box->raise();
        box->setVisible(shown);
    });
}

}  // namespace shell
