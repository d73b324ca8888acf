#pragma once
// What the live chart keeps: the samples of the last hour in time order, where nothing came
// between two of them (a gap), and the traces of a span of time made from them for drawing. The
// window adds samples and marks gaps; drawing, the cursor and the export only read.

#include "device/ChartSample.h"

#include <QList>
#include <QPointF>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace zuvo {

// A trace as drawn: runs of points joined by lines; nothing is drawn between two runs.
using ChartRun = QList<QPointF>;

class ChartHistory {
public:
    static constexpr double kKeptSeconds = 3600.0;

    explicit ChartHistory(double keptSeconds = kKeptSeconds) : keptSeconds_(keptSeconds) {}

    // Adds a sample; samples older than the kept time before it are let go. A sample whose time
    // lies before the last one's is refused: the axis only moves on.
    bool add(ChartSample sample);
    // Nothing came from here to the next sample: the traces break there.
    void markGap() { gapPending_ = true; }
    void clear();

    std::size_t size() const { return samples_.size(); }
    bool empty() const { return samples_.empty(); }
    const ChartSample& at(std::size_t index) const { return samples_[index]; }
    double firstTime() const { return empty() ? 0.0 : samples_.front().timeS; }
    double lastTime() const { return empty() ? 0.0 : samples_.back().timeS; }

    // The runs of `trace` between `fromS` and `toS`, with the sample just outside either end so
    // that lines reach the edges. Signals are drawn as steps. More samples than twice `columns`
    // are thinned to the first, lowest, highest and last of each column, which draws the same.
    // A gap narrower than one column is not drawn: it could not be seen.
    // A flat stretch is drawn from its first to its last point.
    std::vector<ChartRun> runs(ChartTrace trace, double fromS, double toS, int columns) const;

    // The sample the cursor reads at `timeS`: the last one at or before it, nothing in a gap,
    // before the first sample or after the last one.
    std::optional<ChartSample> sampleAt(double timeS) const;

    // The samples from `fromS` to `toS`, both included, oldest first.
    std::vector<ChartSample> samplesBetween(double fromS, double toS) const;

    // Memory held by the samples, for the figures.
    std::size_t bytesHeld() const { return samples_.size() * sizeof(ChartSample); }

private:
    std::size_t firstAtOrAfter(double timeS) const;

    double keptSeconds_;
    std::deque<ChartSample> samples_;
    bool gapPending_ = false;
};

} // namespace zuvo
