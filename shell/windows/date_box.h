#pragma once
// A date box that takes a date typed whole: "2026-12-01", "2026/12/1",
// "2026.12.1", "2026 12 1", "2026年12月1日" or the digits alone, "20261201".
// What is typed shows in the box as typed; the box's date follows as soon as
// the text reads as exactly one date. Enter, Tab, leaving the box or any
// other key ends the typing: a text that reads as no date, or as more than
// one ("2026121": 12月1日 or 1月21日), is refused in a box and the date
// stays what it was, never another one. Typed while the month or the day is
// selected, one or two digits change that part alone (the year: four).
// Tab and Shift+Tab leave the box for the next or the previous control;
// the arrow keys step the part the cursor is in, as in any date box; Esc
// gives up the typing.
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
    // The refusal told for a typed text.
    static QString refusal(const QString& typed);

    // The text typed and not yet ended (empty when none).
    QString typed() const { return typed_; }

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

    QString typed_;
    QDate before_;
    Section section_ = NoSection;
};

}  // namespace shell
