/*
 * Holds the chart's samples in a time-ordered deque and turns a span of them into drawable runs.
 * add appends samples, trims those older than the kept time and marks where runs restart.
 * firstAtOrAfter's binary search relies on that order and serves runs, sampleAt and
 * samplesBetween. runs walks the samples of a span and splits them into runs at gaps and absent
 * values. It thins them per screen column through ColumnThinner when there are many, then drops
 * flat middles and, for signals, turns each change into a step.
 */
#include "device/ChartHistory.h"

#include <algorithm>
#include <cmath>

namespace zuvo {

namespace {

// Keeps the first, lowest, highest and last point of a column, in time order.
class ColumnThinner {
public:
    // scale_ maps seconds to column numbers: for 0..60 s over 600 columns it is 10, so a point at
    // 1.23 s falls in column 12. The 1e-9 floor keeps a zero-width span from dividing by zero.
    ColumnThinner(ChartRun& out, double fromS, double toS, int columns)
        : out_(out), fromS_(fromS), scale_(columns / std::max(toS - fromS, 1e-9)) {}

    void add(const QPointF& point) {
        // The sample just before fromS gives a negative column, which floor keeps apart from
        // column 0.
        const auto column = static_cast<long long>(std::floor((point.x() - fromS_) * scale_));
        // A new column closes the previous one first, so its kept points reach out_ before any
        // point of the next.
        if (!open_ || column != column_) {
            flush();
            open_ = true;
            column_ = column;
            first_ = low_ = high_ = last_ = point;
            return;
        }
        if (point.y() < low_.y()) {
            low_ = point;
        }
        if (point.y() > high_.y()) {
            high_ = point;
        }
        last_ = point;
    }

    void flush() {
        if (!open_) {
            return;
        }
        open_ = false;
        QPointF kept[] = {first_, low_, high_, last_};
        // The sort is stable by time, so points sharing a time keep the order first, low, high,
        // last.
        std::stable_sort(std::begin(kept), std::end(kept),
                         [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        for (const QPointF& point : kept) {
            // One point can fill several roles (a lone point is first, low, high and last at
            // once), so a copy equal to the point appended just before is skipped.
            if (out_.isEmpty() || out_.back() != point) {
                out_.append(point);
            }
        }
    }

private:
    ChartRun& out_;
    double fromS_;
    double scale_;
    bool open_ = false;
    long long column_ = 0;
    QPointF first_, low_, high_, last_;
};

// A flat stretch needs only its first and last point: the line is the same, and every point
// drawn costs at each redraw.
ChartRun withoutFlatMiddles(const ChartRun& points) {
    ChartRun kept;
    kept.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        // A point is dropped only when both neighbours carry its value: values 1,1,1,1,2 keep the
        // first, the fourth and the fifth.
        const bool middle = i > 0 && i + 1 < points.size() && points[i - 1].y() == points[i].y() &&
                            points[i + 1].y() == points[i].y();
        if (!middle) {
            kept.append(points[i]);
        }
    }
    return kept;
}

// Each change of a signal becomes a vertical step at the time it was seen.
ChartRun asSteps(const ChartRun& points) {
    ChartRun steps;
    steps.reserve(points.size() * 2);
    for (const QPointF& point : points) {
        if (!steps.isEmpty() && steps.back().y() != point.y()) {
            // The corner holds the old value up to the new time: (0,0),(1,1) become
            // (0,0),(1,0),(1,1).
            steps.append(QPointF(point.x(), steps.back().y()));
        }
        steps.append(point);
    }
    return steps;
}

} // namespace

bool ChartHistory::add(ChartSample sample) {
    // An equal time is accepted; only a step back or a non-finite time is refused, which keeps
    // firstAtOrAfter's binary search valid.
    if (!std::isfinite(sample.timeS) || (!empty() && sample.timeS < lastTime())) {
        return false;
    }
    sample.startsSegment = gapPending_ || empty();
    gapPending_ = false;
    samples_.push_back(sample);
    const double oldest = sample.timeS - keptSeconds_;
    // The sample just pushed sits at the back and is not older than oldest while the kept time is
    // not negative, so the loop stops before the deque runs empty.
    while (samples_.front().timeS < oldest) {
        samples_.pop_front();
    }
    // Whatever came before the new front was let go, so its trace starts afresh there.
    samples_.front().startsSegment = true;
    return true;
}

void ChartHistory::clear() {
    samples_.clear();
    gapPending_ = false;
}

std::size_t ChartHistory::firstAtOrAfter(double timeS) const {
    const auto found =
        std::lower_bound(samples_.begin(), samples_.end(), timeS,
                         [](const ChartSample& sample, double t) { return sample.timeS < t; });
    // Gives size() when every sample is earlier than timeS.
    return static_cast<std::size_t>(found - samples_.begin());
}

std::vector<ChartRun> ChartHistory::runs(ChartTrace trace, double fromS, double toS,
                                         int columns) const {
    std::vector<ChartRun> out;
    if (empty() || !(toS > fromS)) {
        return out;
    }
    // One sample beyond either end, so that the lines run to the edges of the span.
    std::size_t begin = firstAtOrAfter(fromS);
    begin = begin > 0 ? begin - 1 : 0;
    const std::size_t end = std::min(firstAtOrAfter(toS) + 1, samples_.size());
    // Thinning starts beyond two samples per column: with 600 columns, from 1201 samples in the
    // range.
    const bool thin = columns > 0 && end - begin > 2 * static_cast<std::size_t>(columns);

    ChartRun points;
    const auto finishRun = [&] {
        if (!points.isEmpty()) {
            // Flat middles are dropped before the steps are made, so each remaining change still
            // gets its corner.
            const ChartRun kept = withoutFlatMiddles(points);
            out.push_back(isSignal(trace) ? asSteps(kept) : kept);
            points.clear();
        }
    };
    // At least one column, so the thinner's scale stays non-zero even when thinning is off and it
    // is never fed.
    ColumnThinner thinner(points, fromS, toS, std::max(columns, 1));
    // A gap narrower than a column cannot be seen, so the runs on either side stay one.
    const double columnS = columns > 0 ? (toS - fromS) / columns : 0.0;
    bool broken = false;
    double lastS = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const ChartSample& sample = samples_[i];
        const std::optional<double> value = sample.value(trace);
        // broken stays set across samples without a value until the next sample that has one.
        broken = broken || sample.startsSegment || !value;
        if (!value) {
            continue;
        }
        // With columns at zero or below, columnS is 0 and every break splits. The thinner is
        // flushed first so its open column lands in the run being closed; when points is still
        // empty, finishRun does nothing.
        if (broken && sample.timeS - lastS >= columnS) {
            thinner.flush();
            finishRun();
        }
        broken = false;
        lastS = sample.timeS;
        const QPointF point(sample.timeS, *value);
        if (thin) {
            thinner.add(point);
        } else {
            points.append(point);
        }
    }
    // The last column and the last run are closed after the loop.
    thinner.flush();
    finishRun();
    return out;
}

std::optional<ChartSample> ChartHistory::sampleAt(double timeS) const {
    if (empty() || timeS < firstTime() || timeS > lastTime()) {
        return std::nullopt;
    }
    std::size_t next = firstAtOrAfter(timeS);
    if (next < samples_.size() && samples_[next].timeS == timeS) {
        return samples_[next];
    }
    // Between samples `next - 1` and `next`: a gap when the later one starts a new run.
    if (next == 0 || samples_[next].startsSegment) {
        return std::nullopt;
    }
    return samples_[next - 1];
}

std::vector<ChartSample> ChartHistory::samplesBetween(double fromS, double toS) const {
    // Also refuses a NaN bound, since every comparison with it is false.
    if (!(toS >= fromS)) {
        return {};
    }
    const auto begin = samples_.begin() + static_cast<std::ptrdiff_t>(firstAtOrAfter(fromS));
    // upper_bound with the reversed comparison passes samples equal to toS, so both ends are
    // included.
    const auto end =
        std::upper_bound(begin, samples_.end(), toS,
                         [](double t, const ChartSample& sample) { return t < sample.timeS; });
    return {begin, end};
}

} // namespace zuvo
