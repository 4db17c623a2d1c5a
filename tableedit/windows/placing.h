/*
 * Helpers that give a new control its object name and fixed geometry in one call and return it
 * with its own type, so a dialog can create and keep a control in one line.
 */
#pragma once
// Placing named controls of the editor's windows at their designed spots.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace tableedit {

// Works for any widget class, and the same pointer comes back with its concrete type.
template <class W>
W* place_named(W* widget, const QString& name, const QRect& where) {
    widget->setObjectName(name);
    widget->setGeometry(where);
    return widget;
}

inline QPushButton* place_button(QWidget* parent, const QString& name, const QString& caption, const QRect& where) {
    return place_named(new QPushButton(caption, parent), name, where);
}

inline QLabel* place_label(QWidget* parent, const QString& name, const QString& text, const QRect& where) {
    return place_named(new QLabel(text, parent), name, where);
}

inline QCheckBox* place_check(QWidget* parent, const QString& name, const QString& caption, const QRect& where) {
    return place_named(new QCheckBox(caption, parent), name, where);
}

}  // namespace tableedit
