#pragma once
// The Live Chart window: the kept samples as traces over time, each trace shown or hidden, the
// y axes with their units, Pause/Resume (space), wheel zoom and drag, a cursor that reads every
// value at one time, "Fit", and the shown span exported as CSV or PNG. It draws from the history
// the LiveChart spoke fills; it never talks to the link.

#include "app/UserPrompts.h"
#include "device/ChartHistory.h"
#include "device/ChartSpan.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QTimer;
class QValueAxis;

namespace zuvo {

class ChartPlot;

class LiveChartWindow : public QWidget {
    Q_OBJECT

public:
    // How often the chart is redrawn at most while samples come: three times a second reads
    // as live and leaves the poll cycle its time.
    static constexpr int kRedrawMs = 333;

    // `wallTimeAt` gives the wall time of a time on the chart's axis, for the export's header.
    LiveChartWindow(const ChartHistory& history, std::function<QDateTime(double)> wallTimeAt,
                    UserPrompts& prompts, QWidget* parent);
    ~LiveChartWindow() override;

    // New samples are in the history: drawn at the next redraw while live.
    void samplesArrived();
    // Draws now what the span shows.
    void redraw();

    ChartRange shownRange() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildChart();
    void togglePause();
    void fit();
    // The y axis a trace's series is drawn against.
    QAbstractAxis* axisOf(ChartTrace trace) const;
    void chooseAndExport(const QString& filter, const QString& suffix,
                         void (LiveChartWindow::*write)(const QString&));
    // The shown span's samples written as CSV, the plot as PNG; a message on failure.
    void exportCsv(const QString& path);
    void exportPng(const QString& path);
    void showCursorValues(std::optional<double> timeS);
    void writeFile(const QString& path, const QByteArray& data);
    void updatePauseButton();

    const ChartHistory& history_;
    std::function<QDateTime(double)> wallTimeAt_;
    UserPrompts& prompts_;
    ChartSpan span_;
    bool dirty_ = true;

    QChart* chart_ = nullptr;
    ChartPlot* plot_ = nullptr;
    QValueAxis* timeAxis_ = nullptr;
    // The axes of the measured traces, in the order of their traces.
    std::array<QValueAxis*, kChartFirstSignal> valueAxes_{};
    QCategoryAxis* signalAxis_ = nullptr;
    std::array<QCheckBox*, kChartTraceCount> shown_{};
    // The runs of each trace, one series a run; more are made when a span holds more gaps.
    std::array<std::vector<QLineSeries*>, kChartTraceCount> series_{};
    QPushButton* pause_ = nullptr;
    QLabel* cursorText_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer* redrawTimer_ = nullptr;
    std::optional<double> cursorS_;
};

// What the cursor reads at a time: "12.340 s  Position 12.34 mm  Speed 60 RPM ...", the numbers
// with the desktop's decimal mark; "12.340 s  no reply" in a gap.
QString cursorReadout(double timeS, const std::optional<ChartSample>& sample);

} // namespace zuvo
