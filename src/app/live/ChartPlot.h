#pragma once
// The live chart's plot: a chart view that turns the wheel into zoom, a drag into panning and
// the pointer into a cursor time. It only reports; the chart window decides what is shown.

#include <QChartView>

class QGraphicsLineItem;

namespace zuvo {

class ChartPlot : public QChartView {
    Q_OBJECT

public:
    explicit ChartPlot(QChart* chart, QWidget* parent = nullptr);

    // The time axis as drawn: what the left and right edges of the plot area stand for.
    void setTimeRange(double fromS, double toS);
    // The time under `x` (widget coordinates); nothing outside the plot area.
    std::optional<double> timeAt(double x) const;
    // The cursor line at `timeS`, or none.
    void showCursor(std::optional<double> timeS);

signals:
    // Wider by `factor` around the time `anchorS`.
    void zoomRequested(double factor, double anchorS);
    // Move the shown span by `seconds`.
    void panRequested(double seconds);
    // The pointer is over the time `timeS`, or left the plot (nothing).
    void cursorMoved(std::optional<double> timeS);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double secondsPerPixel() const;

    double fromS_ = 0.0;
    double toS_ = 1.0;
    std::optional<double> dragX_;
    std::optional<double> cursorS_;
    QGraphicsLineItem* cursorLine_ = nullptr;
};

} // namespace zuvo
