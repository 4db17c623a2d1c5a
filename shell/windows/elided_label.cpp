/*
 * Keeps a label's shown text fitted to its width. The whole text is stored apart, and each change
 * of text, size, font or style elides it again into the label's own text.
 */
#include "shell/windows/elided_label.h"

#include <QEvent>
#include <algorithm>

namespace shell {

ElidedLabel::ElidedLabel(int widest, QWidget* parent) : QLabel(parent), widest_(widest) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::set_whole_text(const QString& text) {
    whole_text_ = text;
    fit();
}

QSize ElidedLabel::sizeHint() const {
    // A negative indent counts as none.
    const int chrome = 2 * margin() + 2 * std::max(indent(), 0) + 2 * frameWidth();
    return {std::min(fontMetrics().horizontalAdvance(whole_text_) + chrome, widest_), QLabel::sizeHint().height()};
}

// A width of 0 lets a layout make it narrower than any text.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

void ElidedLabel::fit() {
    const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    const QString shown = fontMetrics().elidedText(whole_text_, Qt::ElideMiddle, std::max(room, 0));
    setText(shown);
    // The tooltip is set only when the text was shortened.
    setToolTip(shown == whole_text_ ? QString() : whole_text_);
}

}  // namespace shell
