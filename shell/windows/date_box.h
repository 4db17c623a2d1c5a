#pragma once
// A date box that takes a date typed whole: "2026-12-01", "2026/12/1",
// "2026.12.1", "2026 12 1", "2026年12月1日" or the digits alone, "20261201",
// read as every typed date is read (platform/text/typed_date.h).
// What is typed shows in the box as typed; the box's date follows as soon as
// the text reads as exactly one date. Enter, Tab, leaving the box or any
// other key ends the typing: a text that reads as no date, or as more than
// one ("2026121": 12月1日 or 1月21日), is refused in a box and the date
// stays what it was, never another one. Typed while the month or the day is
// selected, one or two digits change that part alone (the year: four).
// Tab and Shift+Tab leave the box for the next or the previous control;
// the arrow keys step the part the cursor is in, as in any date box; Esc
// gives up the typing. A date outside the box's range is refused the same way.
#include <QDate>
#include <QDateEdit>
#include <optional>

namespace shell {

class DateBox : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

    // The date a typed text reads as, or nothing: `shown` gives the parts a
    // text of one part keeps, `section` is the part selected when typing began.
    static std::optional<QDate> read_typed(const QString& typed, QDate shown, Section section);
    // The refusal told for a typed text; in a box kept to a month (the
    // month of `in_month`), the one that names the month's days.
    static QString refusal(const QString& typed, QDate in_month = {});

    // The text typed and not yet ended (empty when none).
    QString typed() const { return typed_; }

    // Ends the typing now, for a command that reads the date (a dialog's
    // 确定): false when the text typed was refused, now or as the focus
    // left the box for the command's button; the refusal is told in front.
    bool end_typing();

    // A box of the days of one month: it shows the day alone and takes a day
    // of that month (one or two digits), or a whole date in it; `day` is the
    // day shown, `day`'s month the one taken.
    void keep_to_month(QDate day);

    // Esc goes on to the window (a dialog's 取消, which reads the date the
    // text typed gives) instead of giving up the typing.
    void leave_escape_to_window() { escape_to_window_ = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    enum class Tell { now, later };
    // Adds typed characters; false when they are not a date's.
    bool type(const QString& text);
    // Ends the typing: false when the text was refused (told, the date kept).
    bool finish(Tell tell);
    // Gives the typing up: the date from before it, shown again.
    void give_up();
    void show_date();
    void show_typed();

    // Tells the refusal of `typed` once the focus has moved, unless the
    // window has gone meanwhile or end_typing() told it first.
    void tell_later(const QString& typed);

    // The refusal this box tells.
    QString refusal_of(const QString& typed) const;

    QString typed_;
    QString refused_later_;  // a refusal waiting to be told
    QDate before_;
    Section section_ = NoSection;
    bool month_only_ = false;
    bool escape_to_window_ = false;
};

}  // namespace shell
