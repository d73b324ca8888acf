/*
 * Maps between widget pixels and chart seconds, using the plot area and the time range last set.
 * It draws a dashed cursor line and turns the wheel, drags and pointer moves into signals.
 * setTimeRange and resizeEvent both place the cursor again, because either one changes the
 * seconds-per-pixel scale. The cursor time is kept for that reason.
 */
#include "app/live/ChartPlot.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace zuvo {

namespace {

// One notch of the wheel narrows the span to this share, and widens it back.
constexpr double kZoomPerNotch = 0.8;
// A standard wheel notch gives an angle delta of 120.
constexpr double kNotch = 120.0;

} // namespace

ChartPlot::ChartPlot(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing, false); // many points: plain lines draw faster
    setRubberBand(QChartView::NoRubberBand);
    // The whole plot changes at every redraw: one update of the viewport, no regions to work out.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    cursorLine_ = new QGraphicsLineItem(chart);
    cursorLine_->setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
    cursorLine_->setZValue(100);
    cursorLine_->hide();
}

void ChartPlot::setTimeRange(double fromS, double toS) {
    fromS_ = fromS;
    toS_ = toS;
    showCursor(cursorS_);
}

double ChartPlot::secondsPerPixel() const {
    const double width = chart()->plotArea().width();
    // Gives zero while the plot area has no width, and callers treat that as no mapping. For
    // example, 10 s over 500 pixels gives 0.02 s per pixel.
    return width > 0 ? (toS_ - fromS_) / width : 0.0;
}

std::optional<double> ChartPlot::timeAt(double x) const {
    const QRectF area = chart()->plotArea();
    const double sceneX = mapToScene(QPoint(static_cast<int>(x), 0)).x();
    if (area.width() <= 0 || sceneX < area.left() || sceneX > area.right()) {
        return std::nullopt;
    }
    return fromS_ + (sceneX - area.left()) * secondsPerPixel();
}

void ChartPlot::showCursor(std::optional<double> timeS) {
    cursorS_ = timeS;
    const QRectF area = chart()->plotArea();
    const double perPixel = secondsPerPixel();
    if (!timeS || perPixel <= 0 || *timeS < fromS_ || *timeS > toS_) {
        cursorLine_->hide();
        return;
    }
    // For example, with a range of 0..10 s, the plot area's left edge at x 50 and 0.02 s per
    // pixel, a time of 4 s lands at x 250.
    const double x = area.left() + (*timeS - fromS_) / perPixel;
    cursorLine_->setLine(x, area.top(), x, area.bottom());
    cursorLine_->show();
}

void ChartPlot::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / kNotch;
    const std::optional<double> anchor = timeAt(event->position().x());
    if (notches != 0.0) {
        // The factor is 0.8 raised to the notch count: one notch with a positive delta gives 0.8,
        // one with a negative delta gives 1.25. With the pointer outside the plot area, the anchor
        // is the right edge's time.
        emit zoomRequested(std::pow(kZoomPerNotch, notches), anchor.value_or(toS_));
    }
    event->accept();
}

void ChartPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragX_ = event->position().x();
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (dragX_ && (event->buttons() & Qt::LeftButton)) {
        // Dragging right gives negative seconds, so the view moves to earlier times. The drag
        // origin follows each move event, so successive pans add up rather than repeat.
        const double seconds = (*dragX_ - x) * secondsPerPixel();
        dragX_ = x;
        if (seconds != 0.0) {
            emit panRequested(seconds);
        }
    }
    // The cursor time is reported on every move, dragging or not; outside the plot area it is
    // nothing.
    emit cursorMoved(timeAt(x));
    event->accept();
}

void ChartPlot::mouseReleaseEvent(QMouseEvent* event) {
    dragX_.reset();
    unsetCursor();
    event->accept();
}

void ChartPlot::leaveEvent(QEvent* event) {
    emit cursorMoved(std::nullopt);
    QChartView::leaveEvent(event);
}

void ChartPlot::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    showCursor(cursorS_);
}

} // namespace zuvo
