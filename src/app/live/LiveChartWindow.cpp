/*
 * Builds the live chart window: a time axis, fitted position and speed axes, a fixed angle axis
 * and a lane axis for on/off signals, plus trace check boxes, buttons and a cursor readout. redraw
 * asks the shared history for the runs of each shown trace at one point per plot column. It fills
 * a reusable pool of line series for each trace and refits the value axes. New samples only mark
 * the chart dirty, and a timer redraws while the window is shown. Zoom, pan, pause and fit change
 * the span and redraw at once.
 */
#include "app/live/LiveChartWindow.h"

#include "app/live/ChartPlot.h"
#include "params/FileReplace.h"
#include "service/SampleExport.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuvo {

namespace {

// Traces from kChartFirstSignal on are on/off signals; the traces before it have value axes.
constexpr int kSignalCount = kChartTraceCount - kChartFirstSignal;
// A signal lane is one unit high with half a unit between lanes; the first signal on top.
constexpr double kLanePitch = 1.5;

double laneBase(ChartTrace trace) {
    // The first signal gets the highest base. With N signals, signal k sits at (N-1-k)*1.5, so the
    // last signal sits at 0.
    return (kSignalCount - 1 - (static_cast<int>(trace) - kChartFirstSignal)) * kLanePitch;
}

QColor traceColour(ChartTrace trace) {
    static const QColor colours[kChartTraceCount] = {
        QColor(0x1f, 0x4e, 0xb4), QColor(0x2c, 0x8c, 0x2c), QColor(0xd0, 0x70, 0x10),
        QColor(0x80, 0x30, 0x90), QColor(0xb0, 0x30, 0x60), QColor(0x10, 0x80, 0x90),
        QColor(0x30, 0x60, 0x90), QColor(0x60, 0x60, 0x20), QColor(0x90, 0x50, 0x20),
        QColor(0x40, 0x70, 0x40), QColor(0xc0, 0x20, 0x20), QColor(0x80, 0x00, 0x80)};
    return colours[static_cast<int>(trace)];
}

// 1, 2 or 5 times a power of ten, at least `rough`: the distance of the time axis's ticks.
double niceStep(double rough) {
    // A zero, negative, NaN or infinite span falls back to a step of 1.
    if (!(rough > 0.0) || !std::isfinite(rough)) {
        return 1.0;
    }
    // For example, rough 3.4 gives power 1 and step 5. Rough 0.07 gives power 0.01; none of 0.01,
    // 0.02 or 0.05 reaches it, so the step is 0.1.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

// A value axis over what its traces show, with a little room and round ticks; a flat trace gets
// a unit.
void fitAxis(QValueAxis& axis, double low, double high) {
    // With nothing shown, low stays +inf and high stays -inf, which fails the test.
    if (!(low <= high) || !std::isfinite(high - low)) {
        return; // nothing shown: the axis keeps its range
    }
    // A flat trace is widened to one unit around it: 7..7 becomes 6.5..7.5.
    if (high - low < 1.0) {
        low -= 0.5;
        high += 0.5;
    }
    // A 5% margin is added on each side: 6.5..7.5 becomes 6.45..7.55.
    const double room = (high - low) * 0.05;
    low -= room;
    high += room;
    // Already covered by round numbers: left as it is, since each change lays the labels out anew.
    if (low >= axis.min() && high <= axis.max() && (high - low) * 2.5 > axis.max() - axis.min()) {
        return;
    }
    axis.setRange(low, high);
    axis.applyNiceNumbers();
}

} // namespace

// Builds one readout line: the time to three decimals, then position, speed and angle where the
// sample has them, then the labels of the signals that are on. A missing sample reads "no reply".
QString cursorReadout(double timeS, const std::optional<ChartSample>& sample) {
    const QLocale locale;
    QString text = locale.toString(timeS, 'f', 3) + QStringLiteral(" s");
    if (!sample) {
        return text + QStringLiteral("  no reply");
    }
    if (const auto mm = sample->value(ChartTrace::PositionMm)) {
        text += QStringLiteral("  Position %1 mm (%2)")
                    .arg(locale.toString(*mm, 'f', 2))
                    .arg(sample->positionCounts);
    }
    if (const auto rpm = sample->value(ChartTrace::SpeedRpm)) {
        text += QStringLiteral("  Speed %1 RPM").arg(static_cast<qint64>(*rpm));
    }
    if (const auto degrees = sample->value(ChartTrace::AngleDeg)) {
        text += QStringLiteral("  Angle %1°").arg(static_cast<qint64>(*degrees));
    }
    QStringList on;
    for (int i = kChartFirstSignal; i < kChartTraceCount; ++i) {
        // A signal with no value counts as off.
        if (sample->value(chartTrace(i)).value_or(0.0) != 0.0) {
            on << chartTraceLabel(chartTrace(i));
        }
    }
    return text + QStringLiteral("  On: ") +
           (on.isEmpty() ? QStringLiteral("none") : on.join(QStringLiteral(", ")));
}

// Builds the chart, one coloured check box per trace, the buttons and labels, the redraw timer and
// the plot's connections. Every trace starts shown.
LiveChartWindow::LiveChartWindow(const ChartHistory& history,
                                 std::function<QDateTime(double)> wallTimeAt, UserPrompts& prompts,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history), wallTimeAt_(std::move(wallTimeAt)),
      prompts_(prompts) {
    setObjectName(QStringLiteral("LiveChartWindow"));
    setWindowTitle(QStringLiteral("Live Chart"));
    resize(960, 600);
    buildChart();

    auto* traces = new QGridLayout;
    for (int i = 0; i < kChartTraceCount; ++i) {
        const ChartTrace trace = chartTrace(i);
        auto* box = new QCheckBox(chartTraceLabel(trace), this);
        box->setObjectName(QStringLiteral("Trace_") + chartTraceColumn(trace));
        box->setChecked(true);
        box->setFocusPolicy(Qt::NoFocus);
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, traceColour(trace));
        box->setPalette(palette);
        connect(box, &QCheckBox::toggled, this, [this] {
            dirty_ = true;
            redraw();
        });
        shown_[static_cast<std::size_t>(i)] = box;
        // Value traces fill row 0 and signals follow five to a row. For example, the seventh
        // signal goes to row 2, column 1.
        traces->addWidget(box, i < kChartFirstSignal ? 0 : 1 + (i - kChartFirstSignal) / 5,
                          i < kChartFirstSignal ? i : (i - kChartFirstSignal) % 5);
    }

    const auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    pause_ = button(QStringLiteral("PauseChart"), QStringLiteral("Pause"));
    // A shortcut of its own: a button's text change would replace the button's shortcut.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setObjectName(QStringLiteral("PauseChartKey"));
    connect(space, &QShortcut::activated, this, [this] { togglePause(); });
    QPushButton* fitButton = button(QStringLiteral("FitChart"), QStringLiteral("Fit"));
    QPushButton* csv = button(QStringLiteral("ExportChartCsv"), QStringLiteral("Export CSV..."));
    QPushButton* png = button(QStringLiteral("ExportChartPng"), QStringLiteral("Export PNG..."));
    connect(pause_, &QPushButton::clicked, this, [this] { togglePause(); });
    connect(fitButton, &QPushButton::clicked, this, [this] { fit(); });
    connect(csv, &QPushButton::clicked, this, [this] {
        chooseAndExport(QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"),
                        &LiveChartWindow::exportCsv);
    });
    connect(png, &QPushButton::clicked, this, [this] {
        chooseAndExport(QStringLiteral("PNG pictures (*.png)"), QStringLiteral("png"),
                        &LiveChartWindow::exportPng);
    });

    cursorText_ = new QLabel(this);
    cursorText_->setObjectName(QStringLiteral("ChartCursor"));
    cursorText_->setTextFormat(Qt::PlainText);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("ChartNote"));
    note_->setTextFormat(Qt::PlainText);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pause_);
    buttons->addWidget(fitButton);
    buttons->addStretch();
    buttons->addWidget(note_);
    buttons->addWidget(csv);
    buttons->addWidget(png);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(plot_, 1);
    layout->addWidget(cursorText_);
    layout->addLayout(traces);

    redrawTimer_ = new QTimer(this);
    redrawTimer_->setInterval(kRedrawMs);
    // The timer redraws only when the chart is dirty, so an idle tick does no drawing.
    connect(redrawTimer_, &QTimer::timeout, this, [this] {
        if (dirty_) {
            redraw();
        }
    });
    // Zoom and pan are bounded by the newest sample time. The Pause button's text is then read
    // again from span_.live().
    connect(plot_, &ChartPlot::zoomRequested, this, [this](double factor, double anchorS) {
        span_.zoom(factor, anchorS, history_.lastTime());
        updatePauseButton();
        redraw();
    });
    connect(plot_, &ChartPlot::panRequested, this, [this](double seconds) {
        span_.pan(seconds, history_.lastTime());
        updatePauseButton();
        redraw();
    });
    connect(plot_, &ChartPlot::cursorMoved, this,
            [this](std::optional<double> timeS) { showCursorValues(timeS); });
}

LiveChartWindow::~LiveChartWindow() = default;

void LiveChartWindow::buildChart() {
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    const auto valueAxis = [this](const QString& title, Qt::Alignment side) {
        auto* axis = new QValueAxis;
        axis->setTitleText(title);
        axis->setLabelFormat(QStringLiteral("%g"));
        chart_->addAxis(axis, side);
        return axis;
    };
    timeAxis_ = valueAxis(QStringLiteral("Time (s)"), Qt::AlignBottom);
    timeAxis_->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks anchored at 0 put tick labels on multiples of the interval that redraw sets.
    timeAxis_->setTickAnchor(0.0);
    QValueAxis* position = valueAxis(QStringLiteral("Position (mm)"), Qt::AlignLeft);
    QValueAxis* speed = valueAxis(QStringLiteral("Speed (RPM)"), Qt::AlignRight);
    QValueAxis* angle = valueAxis(QStringLiteral("Angle (°)"), Qt::AlignRight);
    valueAxes_ = {position, speed, angle};
    // One grid is enough; the other axes' grids would be drawn over it at every redraw.
    speed->setGridLineVisible(false);
    angle->setGridLineVisible(false);
    angle->setRange(0, 360);
    angle->setTickCount(5);
    signalAxis_ = new QCategoryAxis;
    signalAxis_->setTitleText(QStringLiteral("Signals (on/off)"));
    signalAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Categories go bottom up: the last signal's lane is the lowest.
    for (int i = kChartTraceCount - 1; i >= kChartFirstSignal; --i) {
        // Each label sits at the middle of its one-unit lane.
        signalAxis_->append(chartTraceLabel(chartTrace(i)), laneBase(chartTrace(i)) + 0.5);
    }
    // The range runs from half a unit below the lowest lane to half a unit above the top lane.
    // With 8 signals this gives -0.5 to 12.
    signalAxis_->setRange(-0.5, (kSignalCount - 1) * kLanePitch + 1.5);
    signalAxis_->setGridLineVisible(false);
    chart_->addAxis(signalAxis_, Qt::AlignLeft);
    plot_ = new ChartPlot(chart_, this);
    plot_->setObjectName(QStringLiteral("ChartPlot"));
    plot_->setMinimumHeight(260);
}

// Non-signal traces index valueAxes_ by their trace number, so those traces must come in position,
// speed, angle order.
QAbstractAxis* LiveChartWindow::axisOf(ChartTrace trace) const {
    if (isSignal(trace)) {
        return signalAxis_;
    }
    return valueAxes_[static_cast<std::size_t>(trace)];
}

ChartRange LiveChartWindow::shownRange() const {
    return span_.range(history_.lastTime());
}

// Only a live span marks the chart dirty; otherwise the view stays as it is until the user zooms,
// pans, resumes or fits.
void LiveChartWindow::samplesArrived() {
    if (span_.live()) {
        dirty_ = true;
    }
}

void LiveChartWindow::redraw() {
    dirty_ = false;
    const ChartRange range = shownRange();
    timeAxis_->setRange(range.fromS, range.toS);
    // Aims for about six ticks across the span: a 60 s span gives a rough step of 10, so a tick
    // every 10 s.
    timeAxis_->setTickInterval(niceStep((range.toS - range.fromS) / 6.0));
    plot_->setTimeRange(range.fromS, range.toS);
    // Uses at least one column, even before the plot area has been laid out.
    const int columns = std::max(1, static_cast<int>(chart_->plotArea().width()));
    // Position and speed are fitted to what they show; the angle's axis stays at 0..360.
    constexpr int kFitted = 2;
    constexpr double none = std::numeric_limits<double>::infinity();
    double low[kFitted] = {none, none};
    double high[kFitted] = {-none, -none};
    bool signalShown = false;
    for (int i = 0; i < kChartTraceCount; ++i) {
        const ChartTrace trace = chartTrace(i);
        const bool shown = shown_[static_cast<std::size_t>(i)]->isChecked();
        std::vector<ChartRun> runs;
        if (shown) {
            // A hidden trace gets no runs, so all of its series are cleared and hidden below.
            runs = history_.runs(trace, range.fromS, range.toS, columns);
        }
        std::vector<QLineSeries*>& pool = series_[static_cast<std::size_t>(i)];
        // Each run becomes its own series, so the pool grows to the most runs the trace has
        // needed. Series are never removed; spare ones are hidden.
        while (pool.size() < runs.size()) {
            auto* series = new QLineSeries;
            series->setName(chartTraceColumn(trace));
            // A one-pixel cosmetic pen is drawn as plain lines; a wider one goes through the
            // stroker, which costs many times more at every redraw.
            QPen pen(traceColour(trace), 1.0);
            pen.setCosmetic(true);
            series->setPen(pen);
            chart_->addSeries(series);
            series->attachAxis(timeAxis_);
            series->attachAxis(axisOf(trace));
            pool.push_back(series);
        }
        for (std::size_t r = 0; r < pool.size(); ++r) {
            QLineSeries* series = pool[r];
            if (r >= runs.size()) {
                if (series->count() > 0) {
                    series->clear();
                }
                series->setVisible(false);
                continue;
            }
            ChartRun& run = runs[r];
            if (isSignal(trace)) {
                const double base = laneBase(trace);
                for (QPointF& point : run) {
                    // A signal's value is lifted onto its lane: at base 3, the values 0 and 1
                    // become 3 and 4.
                    point.setY(base + point.y());
                }
            } else if (i < kFitted) {
                for (const QPointF& point : run) {
                    low[i] = std::min(low[i], point.y());
                    high[i] = std::max(high[i], point.y());
                }
            }
            series->replace(run);
            series->setVisible(true);
        }
        signalShown = signalShown || (isSignal(trace) && shown);
    }
    for (int a = 0; a < kFitted; ++a) {
        fitAxis(*valueAxes_[static_cast<std::size_t>(a)], low[a], high[a]);
    }
    // Each value axis shows only while its trace's box is ticked, which relies on trace i using
    // valueAxes_[i].
    for (int a = 0; a < kChartFirstSignal; ++a) {
        const auto at = static_cast<std::size_t>(a);
        valueAxes_[at]->setVisible(shown_[at]->isChecked());
    }
    signalAxis_->setVisible(signalShown);
    note_->setText(history_.empty() ? QStringLiteral("No status replies yet") : QString());
    // Refreshes the readout so it reflects the redrawn data under a pointer that has not moved.
    if (cursorS_) {
        showCursorValues(cursorS_);
    }
}

void LiveChartWindow::togglePause() {
    if (span_.live()) {
        // Pausing hands the span the newest sample time; the button text and the chart are updated
        // at once in either direction.
        span_.pause(history_.lastTime());
    } else {
        span_.resume();
    }
    updatePauseButton();
    redraw();
}

void LiveChartWindow::updatePauseButton() {
    pause_->setText(span_.live() ? QStringLiteral("Pause") : QStringLiteral("Resume"));
}

void LiveChartWindow::fit() {
    span_.fit(history_.firstTime(), history_.lastTime());
    updatePauseButton();
    redraw();
}

void LiveChartWindow::showCursorValues(std::optional<double> timeS) {
    cursorS_ = timeS;
    plot_->showCursor(timeS);
    // The history may have no sample at that time, and the readout then says so.
    cursorText_->setText(timeS ? cursorReadout(*timeS, history_.sampleAt(*timeS)) : QString());
}

// The suggested file name carries the current local date and time. The chosen path goes to the
// given member, and an empty path writes nothing.
void LiveChartWindow::chooseAndExport(const QString& filter, const QString& suffix,
                                      void (LiveChartWindow::*write)(const QString&)) {
    QFileDialog dialog(this, QStringLiteral("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(
        QStringLiteral("zuvo-chart-%1.%2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix));
    const QString path = prompts_.chooseFile(dialog);
    if (!path.isEmpty()) {
        (this->*write)(path);
    }
}

// The file goes through replaceFile. A failure clears the note and shows the error text from its
// result; a success names the path in the note.
void LiveChartWindow::writeFile(const QString& path, const QByteArray& data) {
    const FileReplace written = replaceFile(path, data);
    if (!written.ok()) {
        note_->setText(QString());
        prompts_.message(QStringLiteral("Cannot write %1: %2")
                             .arg(QDir::toNativeSeparators(path), written.error));
        return;
    }
    note_->setText(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(path)));
}

void LiveChartWindow::exportCsv(const QString& path) {
    const ChartRange range = shownRange();
    const std::vector<ChartSample> samples = history_.samplesBetween(range.fromS, range.toS);
    // The CSV's wall times start at the first exported sample, or at the range start when the
    // range holds no samples.
    const double startS = samples.empty() ? range.fromS : samples.front().timeS;
    writeFile(path, sampleCsvText(samples, wallTimeAt_(startS)));
}

void LiveChartWindow::exportPng(const QString& path) {
    // Redraws first so the picture holds the latest samples even if the timer has not yet run.
    redraw();
    QByteArray data;
    QBuffer buffer(&data);
    // The picture is encoded in memory first, so a failed encoding writes no file.
    buffer.open(QIODevice::WriteOnly);
    if (!plot_->grab().save(&buffer, "PNG")) {
        prompts_.message(QStringLiteral("Cannot make the picture of the chart"));
        return;
    }
    writeFile(path, data);
}

void LiveChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    plot_->setFocus(); // the keys (space) reach the window through its plot
    // Redraws at once so the window does not open on old data; the timer runs only while the
    // window is shown.
    redraw();
    redrawTimer_->start();
}

void LiveChartWindow::hideEvent(QHideEvent* event) {
    redrawTimer_->stop();
    QWidget::hideEvent(event);
}

} // namespace zuvo
