// The live chart's model: samples in, runs of each trace with their gaps out, the cursor's
// reading, the hour that is kept, and the span the chart shows.

#include "device/ChartHistory.h"
#include "device/ChartSpan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuvo {
namespace {

LiveStatus status(std::int32_t counts, double mm, int rpm, std::uint8_t statusByte,
                  std::uint8_t inputs) {
    LiveStatus s;
    s.bits = decodeStatusBits(statusByte);
    s.winkelDigit = static_cast<std::uint32_t>(counts) & 0x3FFU;
    s.rpm = rpm;
    s.position = LivePosition{.counts = counts, .mm = mm};
    s.inputs = decodeInputs(inputs);
    return s;
}

// A sample every `stepS` from 0 whose position in mm is its index.
ChartSample indexed(int index, double stepS) {
    return chartSample(status(index * 1024, index, 60, 0, 0x10), index * stepS);
}

// The x of every point of every run, and where the runs break.
std::vector<std::vector<double>> runTimes(const std::vector<ChartRun>& runs) {
    std::vector<std::vector<double>> out;
    for (const ChartRun& run : runs) {
        out.emplace_back();
        for (const QPointF& p : run) {
            out.back().push_back(p.x());
        }
    }
    return out;
}

TEST(ChartSample, TakesEveryValueOfAReplyAndMarksWhatItLacked) {
    const ChartSample full = chartSample(status(1024 + 256, 12.5, 410, 0xD3, 0x2F), 7.25);
    EXPECT_EQ(full.timeS, 7.25);
    EXPECT_EQ(full.value(ChartTrace::PositionMm), 12.5);
    EXPECT_EQ(full.positionCounts, 1280);
    EXPECT_EQ(full.value(ChartTrace::SpeedRpm), 410);
    EXPECT_EQ(full.value(ChartTrace::AngleDeg), 90); // digit 256 of 1024
    // 0xD3: reed 1 and 2, bit 4 (misaligned); inputs 0x2F: S1, S2, input 1, input 3, input 2,
    // bit 4 clear (too warm).
    for (ChartTrace on : {ChartTrace::Reed1, ChartTrace::Reed2, ChartTrace::SensorMisaligned,
                          ChartTrace::PushButtonS1, ChartTrace::PushButtonS2, ChartTrace::Input1,
                          ChartTrace::Input2, ChartTrace::Input3, ChartTrace::TemperatureWarning}) {
        EXPECT_EQ(full.value(on), 1.0) << static_cast<int>(on);
    }
    const ChartSample quiet = chartSample(status(0, 0, 0, 0x00, 0x10), 0);
    for (int i = kChartFirstSignal; i < kChartTraceCount; ++i) {
        EXPECT_EQ(quiet.value(chartTrace(i)), 0.0) << i;
    }

    // Decoding stopped after the speed: position, inputs and what follows are absent.
    LiveStatus partial;
    partial.bits = decodeStatusBits(0x80);
    partial.winkelDigit = 5;
    partial.rpm = 3;
    const ChartSample cut = chartSample(partial, 1);
    EXPECT_TRUE(cut.has(ChartTrace::SpeedRpm));
    EXPECT_TRUE(cut.has(ChartTrace::Reed1));
    EXPECT_FALSE(cut.has(ChartTrace::PositionMm));
    EXPECT_FALSE(cut.has(ChartTrace::Input1));
    EXPECT_FALSE(cut.value(ChartTrace::TemperatureWarning).has_value());

    // Out of range: a position beyond the stroke and a speed of the old unit's top are kept as
    // they came; a millimetre value that is not finite is absent.
    const ChartSample far = chartSample(status(INT32_MAX, 2.0e9, 640000, 0, 0x10), 2);
    EXPECT_EQ(far.value(ChartTrace::PositionMm), 2.0e9);
    EXPECT_EQ(far.value(ChartTrace::SpeedRpm), 640000);
    EXPECT_EQ(far.value(ChartTrace::AngleDeg), 359);
    const ChartSample nan =
        chartSample(status(5, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0x10), 3);
    EXPECT_FALSE(nan.has(ChartTrace::PositionMm));
}

TEST(ChartHistory, GapsBreakTheTracesAndNarrowOnesAreNotDrawn) {
    struct Case {
        const char* name;
        std::vector<int> gapBefore; // sample indices a gap was marked before
        int columns;
        std::vector<std::vector<double>> runs;
    };
    // Ten samples 0.1 s apart, shown from 0 to 1 s.
    const Case cases[] = {
        {"no gap: one run", {}, 0, {{0, .1, .2, .3, .4, .5, .6, .7, .8, .9}}},
        {"one gap", {4}, 0, {{0, .1, .2, .3}, {.4, .5, .6, .7, .8, .9}}},
        {"two gaps", {2, 9}, 0, {{0, .1}, {.2, .3, .4, .5, .6, .7, .8}, {.9}}},
        // Five columns of 0.2 s: a 0.1 s gap is narrower than one and is not drawn.
        {"gap narrower than a column", {4}, 5, {{0, .1, .2, .3, .4, .5, .6, .7, .8, .9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartHistory history;
        for (int i = 0; i < 10; ++i) {
            if (std::find(c.gapBefore.begin(), c.gapBefore.end(), i) != c.gapBefore.end()) {
                history.markGap();
            }
            ASSERT_TRUE(history.add(indexed(i, 0.1)));
        }
        const auto times = runTimes(history.runs(ChartTrace::PositionMm, 0.0, 1.0, c.columns));
        ASSERT_EQ(times.size(), c.runs.size());
        for (std::size_t r = 0; r < times.size(); ++r) {
            ASSERT_EQ(times[r].size(), c.runs[r].size()) << "run " << r;
            for (std::size_t p = 0; p < times[r].size(); ++p) {
                EXPECT_NEAR(times[r][p], c.runs[r][p], 1e-9);
            }
        }
    }
}

TEST(ChartHistory, AReplyWithoutAValueBreaksOnlyThatTrace) {
    ChartHistory history;
    history.add(indexed(0, 1));
    LiveStatus cut; // speed, then nothing: no position
    cut.rpm = 30;
    history.add(chartSample(cut, 1));
    history.add(indexed(2, 1));
    EXPECT_EQ(history.runs(ChartTrace::PositionMm, 0, 3, 0).size(), 2U);
    EXPECT_EQ(history.runs(ChartTrace::SpeedRpm, 0, 3, 0).size(), 1U);
}

TEST(ChartHistory, SignalsAreDrawnAsSteps) {
    ChartHistory history;
    const std::uint8_t reed[] = {0x00, 0x80, 0x80, 0x00};
    for (int i = 0; i < 4; ++i) {
        history.add(chartSample(status(0, 0, 0, reed[i], 0x10), i));
    }
    const std::vector<ChartRun> runs = history.runs(ChartTrace::Reed1, 0, 3, 0);
    ASSERT_EQ(runs.size(), 1U);
    const ChartRun expected = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 0}};
    EXPECT_EQ(runs[0], expected);
}

TEST(ChartHistory, AFlatStretchIsDrawnFromItsFirstToItsLastPoint) {
    ChartHistory history;
    const double mm[] = {1, 1, 1, 1, 2, 2, 3, 3, 3};
    for (int i = 0; i < 9; ++i) {
        history.add(chartSample(status(0, mm[i], 60, 0, 0x10), i));
    }
    const std::vector<ChartRun> position = history.runs(ChartTrace::PositionMm, 0, 8, 0);
    ASSERT_EQ(position.size(), 1U);
    const ChartRun expected = {{0, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {8, 3}};
    EXPECT_EQ(position[0], expected);
    const std::vector<ChartRun> speed = history.runs(ChartTrace::SpeedRpm, 0, 8, 0);
    ASSERT_EQ(speed.size(), 1U);
    EXPECT_EQ(speed[0], (ChartRun{{0, 60}, {8, 60}}));
}

TEST(ChartHistory, TheShownSpanTakesTheSampleBeyondEachEdgeAndThinsToColumns) {
    ChartHistory history;
    for (int i = 0; i <= 1000; ++i) {
        history.add(indexed(i, 0.01)); // 10 s
    }
    const std::vector<ChartRun> edges = history.runs(ChartTrace::PositionMm, 2.005, 2.035, 0);
    ASSERT_EQ(edges.size(), 1U);
    EXPECT_NEAR(edges[0].front().x(), 2.00, 1e-9);
    EXPECT_NEAR(edges[0].back().x(), 2.04, 1e-9);

    // 1000 samples into 10 columns: at most four points a column, the extremes kept.
    const std::vector<ChartRun> thin = history.runs(ChartTrace::PositionMm, 0, 10, 10);
    ASSERT_EQ(thin.size(), 1U);
    EXPECT_LE(thin[0].size(), 44);
    EXPECT_EQ(thin[0].front(), QPointF(0, 0));
    EXPECT_EQ(thin[0].back(), QPointF(10, 1000));
    for (qsizetype i = 1; i < thin[0].size(); ++i) {
        EXPECT_LT(thin[0][i - 1].x(), thin[0][i].x());
    }
}

TEST(ChartHistory, CursorReadsTheSampleAtOrBeforeAndNothingInAGap) {
    ChartHistory history;
    history.add(indexed(0, 1));
    history.add(indexed(1, 1));
    history.markGap();
    history.add(indexed(5, 1));
    history.add(indexed(6, 1));
    struct Case {
        double timeS;
        std::optional<double> mm;
    };
    const Case cases[] = {
        {-0.1, std::nullopt}, {0, 0.0}, {0.6, 0.0}, {1, 1.0}, {3, std::nullopt},
        {4.99, std::nullopt}, {5, 5.0}, {5.5, 5.0}, {6, 6.0}, {6.1, std::nullopt}};
    for (const Case& c : cases) {
        const std::optional<ChartSample> at = history.sampleAt(c.timeS);
        EXPECT_EQ(at ? at->value(ChartTrace::PositionMm) : std::nullopt, c.mm) << c.timeS;
    }
}

TEST(ChartHistory, KeepsAnHourMovesOnlyForwardAndExportsASpan) {
    ChartHistory history(10.0);
    EXPECT_TRUE(history.add(indexed(0, 1)));
    // A time before the last one (or not a number) is refused: the axis only moves on.
    EXPECT_FALSE(history.add(chartSample(status(0, 0, 0, 0, 0), -1)));
    EXPECT_FALSE(history.add(chartSample(status(0, 0, 0, 0, 0), std::nan(""))));
    for (int i = 1; i <= 30; ++i) {
        history.add(indexed(i, 1));
    }
    EXPECT_EQ(history.firstTime(), 20.0);
    EXPECT_EQ(history.lastTime(), 30.0);
    EXPECT_TRUE(history.at(0).startsSegment);
    const std::vector<ChartSample> span = history.samplesBetween(22, 24);
    ASSERT_EQ(span.size(), 3U);
    EXPECT_EQ(span.front().timeS, 22);
    EXPECT_EQ(span.back().timeS, 24);
    EXPECT_TRUE(history.samplesBetween(40, 50).empty());
}

TEST(ChartHistory, AnHourOfRepliesAtTheRecordingPaceIsKeptWholeAndDrawnThin) {
    // Every 5 ms for an hour: the recording view's pace, faster than any other.
    ChartHistory history;
    const int samples = 3600 * 200;
    for (int i = 0; i < samples; ++i) {
        history.add(chartSample(status(i, i * 0.01, 60, 0x80, 0x10), i * 0.005));
    }
    EXPECT_EQ(history.size(), static_cast<std::size_t>(samples));
    // Drawing a minute of it at 800 columns stays within a few points a column.
    const auto runs = history.runs(ChartTrace::PositionMm, 3540, 3600, 800);
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_LE(runs[0].size(), 4 * 801);
}

TEST(ChartSpan, FollowsPausesZoomsPansAndFits) {
    ChartSpan span;
    EXPECT_EQ(span.range(100), (ChartRange{40, 100}));
    span.zoom(0.5, 90, 100); // live: the right edge stays at the newest sample
    EXPECT_EQ(span.range(130), (ChartRange{100, 130}));
    span.pause(130);
    EXPECT_EQ(span.range(500), (ChartRange{100, 130}));
    span.zoom(2.0, 115, 500); // paused: 115 stays in the middle
    EXPECT_EQ(span.range(500), (ChartRange{85, 145}));
    span.pan(-10, 500);
    EXPECT_EQ(span.range(500), (ChartRange{75, 135}));
    span.resume();
    EXPECT_EQ(span.range(500), (ChartRange{440, 500}));
    span.zoom(1e9, 0, 500);
    EXPECT_EQ(span.widthS(), ChartSpan::kMaxSeconds);
    span.zoom(1e-9, 0, 500);
    EXPECT_EQ(span.widthS(), ChartSpan::kMinSeconds);
    span.zoom(std::nan(""), 0, 500);
    EXPECT_EQ(span.widthS(), ChartSpan::kMinSeconds);
    span.pause(500);
    span.fit(20, 500);
    EXPECT_TRUE(span.live());
    EXPECT_EQ(span.range(500), (ChartRange{20, 500}));
}

} // namespace
} // namespace zuvo
