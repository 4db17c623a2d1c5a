#pragma once
// Finds texts a window shows only in part, measured with the fonts the
// window draws with (the program sets none: the platform's "Sans Serif"
// 9 pt, DejaVu Sans with Noto Sans CJK SC for the Chinese characters, the
// same under the offscreen platform as under X).
//
// Every printed character of a visible label, check box, radio button or push
// button must lie wholly inside the space the control shows: its own text
// area, every parent up to the window, and no control stacked above it may
// cover it. A label paints only its characters (unless it fills its
// background), so a label above another one covers only where its own
// characters stand; a plain container covers only through its children.
// The columns of tree lists are checked too: each cell's text within its
// column.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace testsupport {

namespace textfit {

inline QString describe(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName();
}

// The text area of a control, in its own coordinates, and the alignment its
// text takes there.
inline QRect text_area(const QWidget* w, Qt::Alignment& align) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const int indent = l->indent() < 0 && l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(u'x') / 2
                                                                  : std::max(0, l->indent());
        if (align & Qt::AlignLeft) r.setLeft(r.left() + indent);
        if (align & Qt::AlignRight) r.setRight(r.right() - indent);
        return r;
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        align = Qt::AlignLeft | Qt::AlignVCenter;
        if (qobject_cast<const QCheckBox*>(w))
            return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b);
        if (qobject_cast<const QRadioButton*>(w))
            return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, b);
        align = Qt::AlignCenter;
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, b) / 2;
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).adjusted(margin, 0, -margin, 0);
    }
    return {};
}

// The rectangles of a control's printed characters, in its own coordinates.
inline std::vector<QRect> glyph_boxes(const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || !l->pixmap().isNull() || l->textFormat() == Qt::RichText) return {};
        text = l->text();
    } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
        text.remove(u'&');
    } else {
        return {};
    }
    if (text.trimmed().isEmpty()) return {};
    Qt::Alignment align;
    const QRect area = text_area(w, align);
    const QFontMetrics fm = w->fontMetrics();
    const QStringList lines = text.split(u'\n');
    const int block = int(lines.size()) * fm.lineSpacing();
    int top = area.top();
    if (align & Qt::AlignBottom) top = area.bottom() + 1 - block;
    else if (align & Qt::AlignVCenter) top = area.top() + (area.height() - block) / 2;
    std::vector<QRect> boxes;
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const int width = fm.horizontalAdvance(line);
        int left = area.left();
        if (align & Qt::AlignRight) left = area.right() + 1 - width;
        else if (align & Qt::AlignHCenter) left = area.left() + (area.width() - width) / 2;
        const int y = top + n * fm.lineSpacing();
        for (int i = 0; i < line.size(); ++i) {
            if (line[i].isSpace()) continue;
            const int x0 = left + fm.horizontalAdvance(line.left(i));
            const int x1 = left + fm.horizontalAdvance(line.left(i + 1));
            boxes.emplace_back(x0, y, x1 - x0, fm.height());
        }
    }
    return boxes;
}

// What `w` covers of what lies under it, in window coordinates.
inline void covered_by(const QWidget* w, const QWidget* window, std::vector<QRect>& out) {
    if (!w->isVisibleTo(window)) return;
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    const bool fills = w->autoFillBackground();
    if (qobject_cast<const QLabel*>(w) && !fills) {
        const auto* l = static_cast<const QLabel*>(w);
        if (!l->pixmap().isNull()) out.push_back(QRect(at, w->size()));
        for (const QRect& g : glyph_boxes(w)) out.push_back(g.translated(at) & QRect(at, w->size()));
    } else if (!fills && (QString::fromUtf8(w->metaObject()->className()) == u"QWidget" ||
                          QString::fromUtf8(w->metaObject()->className()) == u"QFrame" ||
                          qobject_cast<const QGroupBox*>(w))) {
        for (const QObject* o : w->children())
            if (o->isWidgetType()) covered_by(static_cast<const QWidget*>(o), window, out);
    } else {
        out.push_back(QRect(at, w->size()));
    }
}

inline void check_control(const QWidget* w, const QWidget* window, std::vector<std::string>& faults) {
    const std::vector<QRect> glyphs = glyph_boxes(w);
    if (glyphs.empty()) return;
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    Qt::Alignment align;
    // The space the control shows: its text area, clipped by each parent.
    QRect space = text_area(w, align).translated(at);
    std::vector<QRect> covers;
    for (const QObject* o : w->children())
        if (o->isWidgetType()) covered_by(static_cast<const QWidget*>(o), window, covers);
    for (const QWidget* c = w; c != window; c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        space &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
        // Siblings created or raised later are drawn over it.
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(c)) + 1; i < siblings.size(); ++i)
            if (siblings[i]->isWidgetType() && !static_cast<QWidget*>(siblings[i])->isWindow())
                covered_by(static_cast<const QWidget*>(siblings[i]), window, covers);
    }
    const QString text = qobject_cast<const QLabel*>(w) ? static_cast<const QLabel*>(w)->text()
                                                         : static_cast<const QAbstractButton*>(w)->text();
    for (const QRect& g : glyphs) {
        const QRect glyph = g.translated(at);
        QString why;
        if (glyph.left() < space.left() || glyph.right() > space.right()) why = QStringLiteral("runs out of its space");
        for (const QRect& c : covers)
            if (why.isEmpty() && c.intersects(glyph.adjusted(1, 2, -1, -2))) why = QStringLiteral("is covered");
        if (!why.isEmpty()) {
            faults.push_back(QStringLiteral("%1 \"%2\" %3 (character at x %4..%5, space %6..%7)")
                                 .arg(describe(w), text, why)
                                 .arg(glyph.left())
                                 .arg(glyph.right())
                                 .arg(space.left())
                                 .arg(space.right())
                                 .toStdString());
            return;
        }
    }
}

inline void check_tree(const QTreeWidget* tree, std::vector<std::string>& faults) {
    const QFontMetrics fm = tree->fontMetrics();
    // The item view's text margin on either side of a cell.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int c = 0; c < tree->columnCount(); ++c) {
        const int width = tree->header()->sectionSize(c);
        if (width == 0 || tree->isColumnHidden(c)) continue;
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
            const QString text = tree->topLevelItem(r)->text(c);
            if (fm.horizontalAdvance(text) + 2 * margin > width) {
                faults.push_back(QStringLiteral("%1 column %2 cuts \"%3\" (%4 wide, the text needs %5)")
                                     .arg(describe(tree))
                                     .arg(c)
                                     .arg(text)
                                     .arg(width)
                                     .arg(fm.horizontalAdvance(text) + 2 * margin)
                                     .toStdString());
                break;
            }
        }
    }
}

}  // namespace textfit

// The texts of `window` shown only in part, one line each; empty when every
// text is whole. The window must be laid out (shown, or at least polished).
inline std::vector<std::string> cut_texts(const QWidget& window) {
    std::vector<std::string> faults;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (!w->isVisibleTo(&window) || w->window() != &window) continue;
        if (qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) ||
            qobject_cast<const QRadioButton*>(w) || qobject_cast<const QPushButton*>(w))
            textfit::check_control(w, &window, faults);
        if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) textfit::check_tree(tree, faults);
    }
    return faults;
}

// For EXPECT_TRUE: every text of `window` whole, or the cut ones named.
inline ::testing::AssertionResult texts_whole(const QWidget& window) {
    const std::vector<std::string> cuts = cut_texts(window);
    if (cuts.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult out = ::testing::AssertionFailure();
    out << "texts cut in " << window.objectName().toStdString() << ":";
    for (const std::string& cut : cuts) out << "\n  " << cut;
    return out;
}

}  // namespace testsupport
