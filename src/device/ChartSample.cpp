/*
 * Turns a live status into the compact ChartSample the chart keeps, and gives each trace its
 * export column and legend name. Each value present in the status sets its trace's bit in
 * presentBits. Each signal that is on also sets a bit in signalBits, offset so the first signal is
 * bit 0. ChartSample::value reads these bits back, so a trace the status lacked yields no value
 * and breaks its run.
 */
#include "device/ChartSample.h"

#include "device/ReedEdges.h"

#include <array>
#include <cmath>
#include <string_view>

namespace zuvo {

namespace {

std::uint16_t bit(ChartTrace trace) {
    // Bit numbers follow the enum, so the 12 traces fit the 16-bit mask.
    return static_cast<std::uint16_t>(1U << static_cast<int>(trace));
}

void setSignal(ChartSample& sample, ChartTrace trace, bool on) {
    // An off signal is still marked present, so it plots as 0 rather than as a gap.
    sample.presentBits |= bit(trace);
    if (on) {
        // Reed1 lands on bit 0 and SensorMisaligned on bit 8.
        sample.signalBits |=
            static_cast<std::uint16_t>(1U << (static_cast<int>(trace) - kChartFirstSignal));
    }
}

struct TraceNames {
    std::string_view column;
    std::string_view label;
};

// In the order of ChartTrace.
constexpr std::array<TraceNames, kChartTraceCount> kTraceNames{{
    {"position_mm", "Position"},
    {"speed_rpm", "Speed"},
    {"angle_deg", "Sensor angle"},
    {"reed1", "Reed 1"},
    {"reed2", "Reed 2"},
    {"s1", "Push button S1"},
    {"s2", "Push button S2"},
    {"input1", "Input 1"},
    {"input2", "Input 2"},
    {"input3", "Input 3"},
    {"temperature_warning", "Temperature warning"},
    {"sensor_misaligned", "Sensor misaligned"},
}};

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString chartTraceColumn(ChartTrace trace) {
    // Indexes by the enum's value, so trace must be one of the twelve enumerators.
    return latin1(kTraceNames[static_cast<std::size_t>(trace)].column);
}

QString chartTraceLabel(ChartTrace trace) {
    return latin1(kTraceNames[static_cast<std::size_t>(trace)].label);
}

std::optional<double> ChartSample::value(ChartTrace trace) const {
    if (!has(trace)) {
        return std::nullopt;
    }
    switch (trace) {
    case ChartTrace::PositionMm:
        return positionMm;
    case ChartTrace::SpeedRpm:
        return speedRpm;
    case ChartTrace::AngleDeg:
        return angleDeg;
    default:
        // Signals read their bit from signalBits: Reed2, enumerator 4, reads bit 1.
        return (signalBits >> (static_cast<int>(trace) - kChartFirstSignal)) & 1U ? 1.0 : 0.0;
    }
}

ChartSample chartSample(const LiveStatus& status, double timeS) {
    ChartSample sample;
    sample.timeS = timeS;
    // A non-finite position leaves the millimetres, the counts and the trace's present bit all
    // unset.
    if (status.position && std::isfinite(status.position->mm)) {
        sample.positionMm = status.position->mm;
        // positionCounts has no present bit of its own; it is set only together with the
        // millimetres.
        sample.positionCounts = status.position->counts;
        sample.presentBits |= bit(ChartTrace::PositionMm);
    }
    if (status.rpm) {
        sample.speedRpm = *status.rpm;
        sample.presentBits |= bit(ChartTrace::SpeedRpm);
    }
    if (status.winkelDigit) {
        // The digit holds ten bits, so the degrees stay within 0..359.
        sample.angleDeg = static_cast<std::int16_t>(
            angleDegrees(static_cast<std::int32_t>(*status.winkelDigit & 0x3FFU)));
        sample.presentBits |= bit(ChartTrace::AngleDeg);
    }
    // The status bits and the inputs come as separate groups, so one can be absent while the
    // other's traces are plotted.
    if (status.bits) {
        setSignal(sample, ChartTrace::Reed1, status.bits->reed1);
        setSignal(sample, ChartTrace::Reed2, status.bits->reed2);
        setSignal(sample, ChartTrace::SensorMisaligned, status.bits->sensorMisaligned);
    }
    if (status.inputs) {
        const InputStates& in = *status.inputs;
        setSignal(sample, ChartTrace::PushButtonS1, in.pushButtonS1);
        setSignal(sample, ChartTrace::PushButtonS2, in.pushButtonS2);
        setSignal(sample, ChartTrace::Input1, in.input1);
        setSignal(sample, ChartTrace::Input2, in.input2);
        setSignal(sample, ChartTrace::Input3, in.input3);
        // The temperature lamp is lit while the controller reports too warm.
        setSignal(sample, ChartTrace::TemperatureWarning, in.temperatureLed);
    }
    return sample;
}

} // namespace zuvo
