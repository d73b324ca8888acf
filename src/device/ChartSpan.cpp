/*
 * Keeps the chart's shown span as a width and, while paused, a right edge. range derives the shown
 * interval from these and the newest sample time on each call, so live mode needs no update as
 * samples arrive.
 */
#include "device/ChartSpan.h"

#include <algorithm>
#include <cmath>

namespace zuvo {

namespace {

// Non-finite widths fall back to the default; others are held within 0.5..3600 s, so 0.2 gives
// 0.5.
double boundedWidth(double seconds) {
    if (!std::isfinite(seconds)) {
        return ChartSpan::kDefaultSeconds;
    }
    return std::clamp(seconds, ChartSpan::kMinSeconds, ChartSpan::kMaxSeconds);
}

} // namespace

ChartRange ChartSpan::range(double latestS) const {
    const double end = live_ ? latestS : endS_;
    return {end - widthS_, end};
}

void ChartSpan::pause(double latestS) {
    if (live_) {
        endS_ = latestS;
        live_ = false;
    }
}

void ChartSpan::zoom(double factor, double anchorS, double latestS) {
    // Rejects zero, negative, NaN and infinite factors.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        return;
    }
    const ChartRange before = range(latestS);
    const double width = boundedWidth(widthS_ * factor);
    if (!live_ && std::isfinite(anchorS)) {
        // share is where the anchor sits across the old span, and the new right edge keeps it
        // there: 0..60 s anchored at 30 s and halved gives share 0.5 and then 15..45 s.
        const double share =
            std::clamp((anchorS - before.fromS) / (before.toS - before.fromS), 0.0, 1.0);
        endS_ = anchorS + (1.0 - share) * width;
    }
    widthS_ = width;
}

void ChartSpan::pan(double seconds, double latestS) {
    if (!std::isfinite(seconds)) {
        return;
    }
    // Pausing first fixes endS_ at the live edge, so the shift starts from what is shown.
    pause(latestS);
    endS_ += seconds;
}

void ChartSpan::fit(double firstS, double latestS) {
    widthS_ = boundedWidth(latestS - firstS);
    live_ = true;
}

} // namespace zuvo
