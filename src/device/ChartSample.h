#pragma once
// One status reply as the live chart keeps it: the time on the chart's monotonic axis and the
// values it plots. Kept small, since an hour of replies is held; a value the reply did not carry
// (its decoding stopped before that field) is marked absent and breaks that trace.

#include "device/LiveStatus.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <optional>

namespace zuvo {

// The traces: three measured values, then the on/off signals drawn as steps.
enum class ChartTrace : std::uint8_t {
    PositionMm,
    SpeedRpm,
    AngleDeg,
    Reed1,
    Reed2,
    PushButtonS1,
    PushButtonS2,
    Input1,
    Input2,
    Input3,
    TemperatureWarning,
    SensorMisaligned,
};

inline constexpr int kChartTraceCount = 12;
inline constexpr int kChartFirstSignal = static_cast<int>(ChartTrace::Reed1);

inline constexpr ChartTrace chartTrace(int index) {
    return static_cast<ChartTrace>(index);
}

inline constexpr bool isSignal(ChartTrace trace) {
    return static_cast<int>(trace) >= kChartFirstSignal;
}

// A trace's column in the export, e.g. "position_mm".
QString chartTraceColumn(ChartTrace trace);
// A trace's name as the chart's legend shows it, e.g. "Position".
QString chartTraceLabel(ChartTrace trace);

struct ChartSample {
    double timeS = 0.0; // seconds on the chart's monotonic axis
    double positionMm = 0.0;
    std::int32_t positionCounts = 0;
    std::int32_t speedRpm = 0;
    std::int16_t angleDeg = 0;
    std::uint16_t signalBits = 0;  // bit (trace - kChartFirstSignal) for each signal that is on
    std::uint16_t presentBits = 0; // bit (trace) for each value the reply carried
    bool startsSegment = false;    // nothing came between the sample before and this one

    bool has(ChartTrace trace) const { return (presentBits >> static_cast<int>(trace)) & 1U; }
    // The value a trace plots: signals as 0 or 1; nothing when the reply did not carry it.
    std::optional<double> value(ChartTrace trace) const;

    friend bool operator==(const ChartSample&, const ChartSample&) = default;
};

// A sample of `status` at `timeS`. Values that are not finite count as absent.
ChartSample chartSample(const LiveStatus& status, double timeS);

// The samples' time: seconds since the first sample on the monotonic clock, and the wall time
// of that first one for the headers of what is saved.
class SampleClock {
public:
    // The time of a sample taken now; the first starts the clock at 0.
    double secondsNow() {
        if (!timer_.isValid()) {
            timer_.start();
            start_ = QDateTime::currentDateTime();
        }
        return static_cast<double>(timer_.nsecsElapsed()) / 1e9;
    }
    bool started() const { return timer_.isValid(); }
    // The wall time of the first sample; invalid before it.
    QDateTime start() const { return start_; }
    qint64 elapsedMs() const { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
    QDateTime start_;
};

} // namespace zuvo
