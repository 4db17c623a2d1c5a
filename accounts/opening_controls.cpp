/*
 * Provides the control helpers of the opening windows: naming a fixed-size window, placing a label
 * that carries its text, and a hover help box. The help box is driven by one event filter that is
 * parented to the window and watches both the window and the button. A move over the button shows
 * the box, and a move over the window's own surface hides it. The filter never consumes an event.
 */
#include "accounts/opening_controls.h"

#include <QEvent>
#include <QLabel>

#include "shell/login_window.h"

namespace accounts {

namespace {

// Being a child of the window, the filter is deleted with the window, so install_hover_help needs
// no cleanup.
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
        // Returning false lets the button and the window still handle each event they watch.
        return false;
    }

private:
    QWidget* window_;
    QWidget* button_;
    QWidget* box_;
};

}  // namespace

void name_window(QWidget* window, const QString& name, QSize size) {
    window->setObjectName(name);
    window->setWindowTitle(name);
    window->setFixedSize(size);
}

QLabel* place_named_label(QWidget* parent, const char* name, const QString& text, const QRect& where) {
    auto* label = shell::place<QLabel>(parent, name, where);
    label->setText(text);
    return label;
}

void install_hover_help(QWidget* window, QWidget* button, QWidget* box) {
    auto* filter = new HoverHelp(window, button, box);
    box->hide();
    // Mouse tracking makes MouseMove arrive with no button pressed. Without it the window would
    // never hide the box, and a move over the button would not show it again.
    window->setMouseTracking(true);
    button->setMouseTracking(true);
    window->installEventFilter(filter);
    button->installEventFilter(filter);
}

}  // namespace accounts
