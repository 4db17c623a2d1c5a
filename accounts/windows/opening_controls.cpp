#include "accounts/windows/opening_controls.h"

#include <QEvent>

namespace accounts {

namespace {

class HoverHelp : public QObject {
public:
    HoverHelp(QWidget* window, QWidget* button, QWidget* box) : QObject(window), window_(window), button_(button), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
            box_->show();
            box_->raise();
        } else if (watched == window_ && event->type() == QEvent::MouseMove) {
            box_->hide();
        }
        return false;
    }

private:
    QWidget* window_;
    QWidget* button_;
    QWidget* box_;
};

}  // namespace

void install_hover_help(QWidget* window, QWidget* button, QWidget* box) {
    auto* filter = new HoverHelp(window, button, box);
    box->hide();
    window->setMouseTracking(true);
    button->setMouseTracking(true);
    window->installEventFilter(filter);
    button->installEventFilter(filter);
}

}  // namespace accounts
