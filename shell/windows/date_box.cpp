#include "shell/windows/date_box.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>
#include <utility>

#include "platform/text/typed_date.h"
#include "platform/ui/ui.h"

namespace shell {

std::optional<QDate> DateBox::read_typed(const QString& typed, QDate shown, Section section) {
    using platform::text::DatePart;
    const DatePart part = section == YearSection    ? DatePart::year
                          : section == MonthSection ? DatePart::month
                          : section == DaySection   ? DatePart::day
                                                    : DatePart::none;
    return platform::text::read_typed_date(typed, shown, part);
}

QString DateBox::refusal(const QString& typed, QDate in_month) {
    if (in_month.isValid())
        return QStringLiteral("“%1”不是%2年%3月中的一天，日期未改。请输入 1 至 %4 之间的日，或这个月内的完整日期。")
            .arg(typed)
            .arg(in_month.year())
            .arg(in_month.month())
            .arg(in_month.daysInMonth());
    return platform::text::typed_date_refusal(typed);
}

QString DateBox::refusal_of(const QString& typed) const {
    return refusal(typed, month_only_ ? minimumDate() : QDate());
}

bool DateBox::type(const QString& text) {
    if (!platform::text::is_date_text(text)) return false;
    if (typed_.isEmpty()) {
        refused_later_.clear();  // a new try
        before_ = date();
        section_ = currentSection();
    }
    typed_ += text;
    show_typed();
    return true;
}

// The date follows the text while it reads as one date in the box's range.
void DateBox::show_typed() {
    const std::optional<QDate> d = read_typed(typed_, before_, section_);
    setDate(d && *d >= minimumDate() && *d <= maximumDate() ? *d : before_);
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(int(typed_.size()));
}

void DateBox::show_date() {
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
}

bool DateBox::finish(Tell tell) {
    if (typed_.isEmpty()) return true;
    const QString typed = std::exchange(typed_, {});
    const std::optional<QDate> d = read_typed(typed, before_, section_);
    const bool taken = d && *d >= minimumDate() && *d <= maximumDate();
    setDate(taken ? *d : before_);
    show_date();
    setCurrentSection(section_ == NoSection ? YearSection : section_);
    if (taken) return true;
    if (tell == Tell::now) platform::ui::inform(window(), refusal_of(typed));
    else tell_later(typed);
    return false;
}

void DateBox::tell_later(const QString& typed) {
    // Leaving the box is under way: the box comes once the focus has moved.
    refused_later_ = typed;
    QTimer::singleShot(0, this, [this] {
        const QString refused = std::exchange(refused_later_, {});
        // A window closed by the command that took the focus asks nothing more.
        if (!refused.isEmpty() && window()->isVisible()) platform::ui::inform(window(), refusal_of(refused));
    });
}

bool DateBox::end_typing() {
    if (!typed_.isEmpty()) return finish(Tell::now);
    const QString refused = std::exchange(refused_later_, {});
    if (refused.isEmpty()) return true;
    platform::ui::inform(window(), refusal_of(refused));
    setFocus();
    return false;
}

void DateBox::keep_to_month(QDate day) {
    const QDate first(day.year(), day.month(), 1);
    month_only_ = true;
    setDisplayFormat(QStringLiteral("d"));
    setDateRange(first, first.addMonths(1).addDays(-1));
    setDate(day);
    setCurrentSection(DaySection);
}

void DateBox::give_up() {
    if (typed_.isEmpty()) return;
    typed_.clear();
    setDate(before_);
    show_date();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) return QDateEdit::keyPressEvent(event);
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && type(event->text())) return event->accept();
    if (typed_.isEmpty()) return QDateEdit::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        if (escape_to_window_) return event->ignore();
        give_up();
        return event->accept();
    case Qt::Key_Backspace:
        typed_.chop(1);
        if (typed_.isEmpty()) give_up();
        else show_typed();
        return event->accept();
    default: break;
    }
    // Other printable keys are no part of a date.
    if (!command && !event->text().isEmpty() && event->text().front().isPrint()) return event->accept();
    // Enter, the arrows and the rest end the typing first; a refused text
    // keeps the key from acting (Enter would press the default button).
    if (!finish(Tell::now)) return event->accept();
    QDateEdit::keyPressEvent(event);
}

void DateBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && event->preeditString().isEmpty() && type(event->commitString())) return event->accept();
    if (!typed_.isEmpty()) return event->accept();
    QDateEdit::inputMethodEvent(event);
}

bool DateBox::focusNextPrevChild(bool next) {
    // Tab leaves the box (a date box of its own would move between the year,
    // the month and the day); a refused text keeps the focus here.
    if (!finish(Tell::now)) return true;
    return QWidget::focusNextPrevChild(next);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    finish(Tell::later);
    QDateEdit::focusOutEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    finish(Tell::now);
    QDateEdit::mousePressEvent(event);
}

void DateBox::wheelEvent(QWheelEvent* event) {
    if (!finish(Tell::now)) return event->accept();
    QDateEdit::wheelEvent(event);
}

QValidator::State DateBox::validate(QString& input, int& pos) const {
    // The text being typed is the box's own business until it ends.
    if (!typed_.isEmpty()) return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

}  // namespace shell
