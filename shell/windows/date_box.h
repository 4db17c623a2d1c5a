#pragma once
// A date box that takes a date typed section by section: the year, then the
// month, then the day, each ended by a separator ("/", "-", ".", a blank,
// "年" or "月") or by being complete. A separator typed right after a section
// that moved on by itself only confirms that move; it does not skip the next
// section. The arrow keys work as in any date box.
#include <QDateEdit>

namespace shell {

class DateBox : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The last key typed completed a section and the box moved to the next.
    bool moved_on_ = false;
};

}  // namespace shell
