#pragma once
// A one-line label whose text, when wider than the label, is shortened in
// the middle with "…" and shown whole as the label's tooltip. It asks its
// window's layout for the width of its text up to `widest` pixels, and can be
// made narrower, so a long text does not widen the window.
#include <QLabel>

namespace shell {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(int widest, QWidget* parent = nullptr);

    void set_whole_text(const QString& text);
    const QString& whole_text() const { return whole_text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    int widest_;
    QString whole_text_;
};

}  // namespace shell
