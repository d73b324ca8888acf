#pragma once
// The span of time the live chart shows: the last minute by default, following the newest
// sample while live; paused, zoomed around a time or dragged, it stays where it was put.

namespace zuvo {

struct ChartRange {
    double fromS = 0.0;
    double toS = 0.0;

    friend bool operator==(const ChartRange&, const ChartRange&) = default;
};

class ChartSpan {
public:
    static constexpr double kDefaultSeconds = 60.0;
    static constexpr double kMinSeconds = 0.5;
    static constexpr double kMaxSeconds = 3600.0;

    // What is shown when the newest sample is at `latestS`.
    ChartRange range(double latestS) const;
    bool live() const { return live_; }
    double widthS() const { return widthS_; }

    // Stops following at what is shown now; resume follows the newest sample again.
    void pause(double latestS);
    void resume() { live_ = true; }
    // Wider by `factor` (below 1 narrower), between the bounds. Live, the right edge stays at the
    // newest sample; paused, the time at `anchorS` stays where it is on the screen.
    void zoom(double factor, double anchorS, double latestS);
    // Moves the shown span by `seconds` (negative: back in time); this pauses.
    void pan(double seconds, double latestS);
    // Everything from `firstS` to `latestS`, following again.
    void fit(double firstS, double latestS);

private:
    double widthS_ = kDefaultSeconds;
    double endS_ = 0.0; // the right edge while paused
    bool live_ = true;
};

} // namespace zuvo
