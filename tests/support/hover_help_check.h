#pragma once
// Drives a window's hover help the way the mouse does, with the events sent
// as the window system sends them: the pointer enters the button 帮助, moves
// on it, leaves it for the help box and another control, comes back and
// leaves for the window's free surface. Mouse moves sent to a control travel on to the window when the
// control does not take them, as they do on screen.
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

inline void send_move(QWidget* to, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(to->mapTo(to->window(), at)), QPointF(to->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(to, &move);
}

// A point of `window` that no control covers.
inline QPoint free_point(QWidget& window) {
    for (int y = 2; y < window.height(); y += 3)
        for (int x = 2; x < window.width(); x += 3)
            if (!window.childAt(x, y)) return {x, y};
    ADD_FAILURE() << "no free point in " << window.objectName().toStdString();
    return {};
}

// `shown` tells whether the help box is in view; `box` is the help box and
// `other` another control the pointer passes over.
inline void expect_hover_help(QWidget& window, QWidget* help, QWidget* box, QWidget* other,
                              const std::function<bool()>& shown) {
    SCOPED_TRACE(window.objectName().toStdString());
    ASSERT_TRUE(help && box && other);
    window.show();
    EXPECT_FALSE(shown()) << "hidden at first";

    const QPoint inside = help->rect().center();
    QEnterEvent enter(QPointF(inside), QPointF(help->mapTo(&window, inside)), QPointF(help->mapToGlobal(inside)));
    QApplication::sendEvent(help, &enter);
    EXPECT_TRUE(shown()) << "the pointer entered 帮助";
    for (int step = 0; step < 3; ++step) send_move(help, inside + QPoint(step, 1));
    EXPECT_TRUE(shown()) << "the pointer moved on 帮助";

    // Straight from 帮助 onto the box or another control: the box goes and
    // stays away while the pointer moves over them.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(help, &leave);
    EXPECT_FALSE(shown()) << "the pointer left 帮助";
    send_move(box, box->rect().center());
    send_move(other, other->rect().center());
    send_move(&window, box->geometry().center());
    EXPECT_FALSE(shown()) << "the pointer moved over the window's controls";

    QApplication::sendEvent(help, &enter);
    EXPECT_TRUE(shown()) << "the pointer came back to 帮助";
    send_move(&window, free_point(window));
    EXPECT_FALSE(shown()) << "the pointer moved over the window's free surface";
}

}  // namespace testsupport
