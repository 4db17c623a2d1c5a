/*
 * Creates the named, fixed-place controls of windows laid out by hand, and lays controls over runs
 * of blanks in a sentence label. The blank helpers work as a chain: the label's font is set first,
 * gap_place measures a run in that font, and place_in_gap puts a control there, so measuring
 * before the font is set gives other widths.
 */
#include "shell/windows/controls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>
#include <vector>

namespace shell {

QPushButton* place_button(QWidget* parent, const QString& name, const QString& caption, const QRect& where) {
    auto* button = place<QPushButton>(parent, name, where);
    button->setText(caption);
    return button;
}

// Built directly, so this label gets no object name.
QLabel* place_label(QWidget* parent, const QString& text, const QRect& where) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(where);
    return label;
}

QLabel* place_label(QWidget* parent, const QString& name, const QString& text, const QRect& where) {
    auto* label = place<QLabel>(parent, name, where);
    label->setText(text);
    return label;
}

QLineEdit* place_password_box(QWidget* parent, const QString& name, const QRect& where) {
    auto* box = place<QLineEdit>(parent, name, where);
    box->setEchoMode(QLineEdit::Password);
    // The style sheet fixes the character drawn for each typed one, whatever the style's own
    // default would be.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

namespace {

// The runs of two or more blanks of a text: first index and length.
std::vector<std::pair<int, int>> blank_runs(const QString& text) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < text.size();) {
        int j = i;
        while (j < text.size() && text[j] == u' ') ++j;
        // A single blank stays part of the sentence and is no gap.
        if (j - i >= 2) runs.emplace_back(i, j - i);
        // Past a run, go on after it; on any other character, step by one. For "ab   c", runs
        // holds (2, 3).
        i = j > i ? j : i + 1;
    }
    return runs;
}

}  // namespace

void set_blanks_half_width(QLabel* label) {
    QFont font = label->font();
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
}

QRect gap_place(const QLabel* label, int gap) {
    const auto runs = blank_runs(label->text());
    // A negative gap, or one beyond the runs, gives a null rectangle.
    if (gap < 0 || gap >= int(runs.size())) return {};
    const QFontMetrics fm = label->fontMetrics();
    const auto [first, length] = runs[size_t(gap)];
    const int start = label->contentsRect().left() + label->margin() + fm.horizontalAdvance(label->text().left(first));
    const int width = fm.horizontalAdvance(label->text().mid(first, length));
    // Adding the label's position turns label coordinates into the parent's.
    return QRect(label->x() + start, label->y(), width, label->height());
}

void place_in_gap(QWidget* control, const QLabel* label, int gap) {
    QRect at = gap_place(label, gap);
    // A control that is the label's own child works in label coordinates, so the label's position
    // comes off again.
    if (control->parentWidget() == label) at.translate(-label->pos());
    // For a run 24 high and a control 20 high, the control's top sits 2 below the run's top.
    control->setGeometry(at.x(), at.y() + (at.height() - control->height()) / 2, at.width(), control->height());
}

void name_window(QWidget* window, const QString& name, QSize size) {
    window->setObjectName(name);
    window->setWindowTitle(name);
    window->setFixedSize(size);
}

}  // namespace shell
