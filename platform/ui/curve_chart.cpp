#include "platform/ui/curve_chart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace platform::ui {

CurveChart::CurveChart(QWidget* parent) : QChartView(new QChart, parent) {
    setRenderHint(QPainter::Antialiasing);
    // A rebuild replaces every item of the scene. Painted only where items
    // say they changed, the screen kept marks of the curves drawn before (a
    // lone point's mark reaches beyond the area its series names) and showed
    // new ones in part; the chart is small, so it is painted whole.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    chart()->legend()->setAlignment(Qt::AlignTop);
    // One curve of one point until the caller sets its own; nothing is drawn
    // for it, so no mark stands for a value nobody gave.
    curves_.assign(1, Curve{});
    curves_[0].values.assign(1, 0.0);
}

void CurveChart::set_curve_count(int n) {
    shows_curves_ = true;
    curves_.assign(size_t(std::clamp(n, 1, kMaxCurves)), Curve{});
    for (Curve& c : curves_) c.values.assign(size_t(points_), 0.0);
    curve_ = 0;
    schedule();
}

void CurveChart::set_point_count(int n) {
    points_ = std::clamp(n, 1, kMaxPoints);
    for (Curve& c : curves_) c.values.resize(size_t(points_), 0.0);
    while (labels_.size() < points_) labels_ << QString();
    while (labels_.size() > points_) labels_.removeLast();
    point_ = std::min(point_, points_ - 1);
    schedule();
}

void CurveChart::set_axis_maximum(double maximum) {
    if (!(maximum >= 0)) maximum = 0;  // also NaN
    maximum_ = int(std::ceil(std::min(maximum, kMaxValue) - 1e-7));
    schedule();
}

int CurveChart::axis_maximum() const {
    double highest = 0;
    for (const Curve& c : curves_)
        for (double v : c.values) highest = std::max(highest, v);
    return std::max(maximum_, int(std::ceil(highest - 1e-7)));
}

void CurveChart::select_curve(int index) { curve_ = std::clamp(index, 0, curve_count() - 1); }
void CurveChart::select_point(int index) { point_ = std::clamp(index, 0, points_ - 1); }

void CurveChart::set_curve_name(const QString& name) {
    curves_[size_t(curve_)].name = name;
    schedule();
}

void CurveChart::set_curve_colour(const QColor& colour) {
    curves_[size_t(curve_)].colour = colour;
    schedule();
}

void CurveChart::set_point_label(const QString& label) {
    labels_[point_] = label;
    schedule();
}

void CurveChart::set_value(double value) {
    if (!(value >= 0)) value = 0;  // also NaN
    curves_[size_t(curve_)].values[size_t(point_)] = std::min(value, kMaxValue);
    schedule();
}

void CurveChart::set_title(const QString& title) { chart()->setTitle(title); }

void CurveChart::set_axis_captions(const QString& horizontal, const QString& vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    schedule();
}

double CurveChart::value(int curve, int point) const {
    if (curve < 0 || curve >= curve_count() || point < 0 || point >= points_) return 0;
    return curves_[size_t(curve)].values[size_t(point)];
}

QColor CurveChart::curve_colour(int curve) const {
    return curve >= 0 && curve < curve_count() ? curves_[size_t(curve)].colour : QColor();
}

QString CurveChart::curve_name(int curve) const {
    return curve >= 0 && curve < curve_count() ? curves_[size_t(curve)].name : QString();
}

QString CurveChart::point_label(int point) const { return labels_.value(point); }

QString CurveChart::title() const { return chart()->title(); }

void CurveChart::schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_) rebuild();
    });
}

void CurveChart::rebuild() {
    pending_ = false;
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    auto* x = new QBarCategoryAxis;
    // Categories must differ: a repeated or empty label gets invisible marks.
    QStringList categories;
    for (int i = 0; i < points_; ++i) {
        QString label = labels_.value(i);
        while (categories.contains(label) || label.isEmpty()) label += QChar(0x200B);
        categories << label;
    }
    x->append(categories);
    x->setTitleText(horizontal_);
    auto* y = new QValueAxis;
    y->setRange(0, std::max(axis_maximum(), 1));
    y->setTitleText(vertical_);
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    if (!shows_curves_) return;
    for (const Curve& curve : curves_) {
        auto* s = new QLineSeries;
        s->setName(curve.name);
        // A pen of its own: a series left with the default pen (black, one
        // unit) takes the chart theme's colour, and the curve would not
        // show the colour it was given.
        s->setPen(QPen(curve.colour, 2));
        // A line needs two points: a lone point shows as a mark.
        if (points_ == 1) {
            s->setPointsVisible(true);
            s->setMarkerSize(10);
            s->setBrush(curve.colour);
        }
        for (int i = 0; i < points_; ++i) s->append(i, curve.values[size_t(i)]);
        c->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

}  // namespace platform::ui
