#pragma once
// A line chart of 1–100 curves over 1–100 shared points, driven the way the
// analysis window draws its trends: choose counts, select a curve and a point,
// then set names, colours, labels and values. Counts outside their range are
// brought to the nearer bound; values are held within 0–10,000,000 and the
// value axis runs from 0 to a whole-number maximum in the same range, never
// below the largest value held, so no curve runs out of the frame.
#include <QChartView>
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform::ui {

class CurveChart : public QChartView {
public:
    static constexpr int kMaxCurves = 100;
    static constexpr int kMaxPoints = 100;
    static constexpr double kMaxValue = 10'000'000;

    explicit CurveChart(QWidget* parent = nullptr);

    // Discards what the chart held. Until it is first called the chart shows
    // its axes and no curve.
    void set_curve_count(int n);
    void set_point_count(int n);  // every curve shares the points
    // Rounded up to a whole number: the value asked for stays on the axis.
    void set_axis_maximum(double maximum);
    void select_curve(int index);
    void select_point(int index);
    void set_curve_name(const QString& name);
    void set_curve_colour(const QColor& colour);
    void set_point_label(const QString& label);
    void set_value(double value);  // of the selected curve at the selected point
    void set_title(const QString& title);
    void set_axis_captions(const QString& horizontal, const QString& vertical);

    int curve_count() const { return int(curves_.size()); }
    int point_count() const { return points_; }
    // The maximum the axis is drawn to: the one set, or the largest value
    // held rounded up when that is higher.
    int axis_maximum() const;
    double value(int curve, int point) const;
    QColor curve_colour(int curve) const;
    QString curve_name(int curve) const;
    QString point_label(int point) const;
    QString title() const;
    // Draws what was set now rather than when the event loop next runs.
    void rebuild();

private:
    struct Curve {
        QString name;
        QColor colour = Qt::black;
        std::vector<double> values;
    };
    void schedule();
    bool pending_ = false;
    bool shows_curves_ = false;  // from the first set_curve_count on
    std::vector<Curve> curves_;
    QStringList labels_;
    int points_ = 1;
    int maximum_ = 0;
    int curve_ = 0;
    int point_ = 0;
    QString horizontal_, vertical_;
};

}  // namespace platform::ui
