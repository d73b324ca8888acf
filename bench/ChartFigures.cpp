// The live chart's figures: what drawing costs per status reply, polling CPU and cadence with the
// chart shown against without it in one run, and the memory an hour of replies takes.
#include "BenchFigure.h"
#include "BenchWindow.h"

#include "app/live/LiveChart.h"
#include "app/live/LiveChartWindow.h"
#include "device/HexField.h"
#include "session/EventWait.h"
#include "session/Link.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zuvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPollS = Link::kStatusPollMs / 1000.0;
constexpr int kWarmUpSamples = 750; // a full minute shown before measuring
constexpr int kMeasuredSamples = 1500;
constexpr int kPollsAPhase = 250;
constexpr double kCpuGoalPercent = 3.0;
constexpr double kMemoryGoalMb = 50.0;
// The fastest pace of replies: the recording view polls 5 ms after each.
constexpr int kHourSamples = 3600 * 200;

// A cylinder travelling to and fro, its reed switches and an input switching on the way.
LiveStatus movingStatus(int index) {
    const int phase = index % 2000;
    const std::int32_t counts = (phase < 1000 ? phase : 2000 - phase) * 100;
    LiveStatus status;
    status.bits = decodeStatusBits(static_cast<std::uint8_t>((counts / 1024) % 4 << 6));
    status.winkelDigit = static_cast<std::uint32_t>(counts) & 0x3FFU;
    status.rpm = 60;
    status.position = LivePosition{.counts = counts, .mm = counts / 102.4};
    status.inputs = decodeInputs(static_cast<std::uint8_t>(index / 50 % 2 == 0 ? 0x10 : 0x14));
    return status;
}

double rssMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                                   (1024.0 * 1024.0)
                             : 0.0;
}

// The chart window open on a window whose link stays quiet: samples come only from here.
struct QuietChart {
    QuietChart() {
        form.link().shutDown(0);
        chart.LiveChartClick();
        QApplication::processEvents();
    }
    TForm1 form;
    LiveChart& chart = form.parts().liveChart;
    LiveChartWindow& window() { return *chart.chartWindow(); }
};

void chartUpdateCost() {
    QuietChart quiet;
    int index = 0;
    for (; index < kWarmUpSamples; ++index) {
        quiet.chart.takeSample(movingStatus(index), index * kPollS);
    }
    quiet.window().redraw();
    QApplication::processEvents();

    // A reply every 80 ms and a redraw every 100 ms, as the window's timer does, painted too.
    const double cpu = threadCpuSeconds();
    double nextRedrawS = index * kPollS;
    int redraws = 0;
    for (int n = 0; n < kMeasuredSamples; ++n, ++index) {
        const double timeS = index * kPollS;
        quiet.chart.takeSample(movingStatus(index), timeS);
        if (timeS >= nextRedrawS) {
            quiet.window().redraw();
            nextRedrawS += LiveChartWindow::kRedrawMs / 1000.0;
            ++redraws;
        }
        QApplication::processEvents();
    }
    const double perSampleMs = (threadCpuSeconds() - cpu) * 1000.0 / kMeasuredSamples;
    std::printf("%d replies, %d redraws of a minute of 12 traces, painted offscreen\n",
                kMeasuredSamples, redraws);
    printFigure("chart update per sample", perSampleMs, "ms", 1.0);
}

// Status replies of a moving cylinder from a device thread, and the main thread's CPU and the
// cadence of the polls, first with the chart closed, then with it shown and drawing.
void chartPolling() {
    sim::PtyEndpoint device;
    BenchWindow window(device.slavePath());
    Link& link = window.form.link();
    link.pollStatusOnly();

    std::atomic<int> phase{0}; // 0 warming up, 1 chart closed, 2 chart shown, 3 done
    std::mutex mutex;
    std::vector<double> deviations[3];
    std::atomic<bool> finished{false};
    std::thread controller([&] {
        Clock::time_point replied{};
        for (int i = 0; !finished; ++i) {
            if (!readRequest(device, 2000)) {
                break;
            }
            const Clock::time_point polled = Clock::now();
            const int now = phase.load();
            if (i > 0 && now > 0 && now < 3) {
                const std::lock_guard lock(mutex);
                deviations[now].push_back(
                    std::abs(std::chrono::duration<double, std::milli>(polled - replied).count() -
                             Link::kStatusPollMs));
            }
            const LiveStatus status = movingStatus(i);
            const std::string body =
                hexField(static_cast<std::uint32_t>((status.position->counts / 1024) % 4 << 6), 2) +
                hexField(0, 2) + hexField(status.winkelDigit.value_or(0), 4) + hexField(60, 4) +
                hexField(static_cast<std::uint32_t>(status.position->counts), 8) +
                hexField(i / 50 % 2 == 0 ? 0x10 : 0x14, 2);
            if (!writeAll(device, "\x02" + body + "\x03")) {
                break;
            }
            replied = Clock::now();
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
        }
    });
    link.resumePolling(10);
    pauseFor(1000);

    double cpuPercent[3] = {};
    for (int measured : {1, 2}) {
        if (measured == 2) {
            window.form.parts().liveChart.LiveChartClick();
            pauseFor(1000); // the chart shows a full span and its timer runs
        }
        const double cpu = threadCpuSeconds();
        const Clock::time_point start = Clock::now();
        phase = measured;
        waitUntil(
            [&] {
                const std::lock_guard lock(mutex);
                return deviations[measured].size() >= std::size_t(kPollsAPhase);
            },
            QDeadlineTimer(std::chrono::seconds(5 + kPollsAPhase / 5)));
        phase = 0;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpuPercent[measured] = (threadCpuSeconds() - cpu) / wall * 100.0;
    }
    finished = true;
    phase = 3;
    link.shutDown(0);
    controller.join();

    for (int measured : {1, 2}) {
        std::vector<double>& d = deviations[measured];
        if (d.size() < std::size_t(kPollsAPhase)) {
            std::printf("chart polling: only %zu of %d polls came\n", d.size(), kPollsAPhase);
            return;
        }
        std::sort(d.begin(), d.end());
    }
    std::printf("%d polls each, the chart closed, then shown and drawing\n", kPollsAPhase);
    printFigure("polling CPU, chart closed", cpuPercent[1], "%", kCpuGoalPercent);
    printFigure("polling CPU, chart shown", cpuPercent[2], "%", kCpuGoalPercent);
    // The live display redraws the moving cylinder in both phases; what the chart may not do is
    // move the polls: the shown phase against the closed one.
    const double closed = deviations[1][deviations[1].size() / 2];
    const double shown = deviations[2][deviations[2].size() / 2];
    std::printf("  cadence median deviation: %.3f ms closed, %.3f ms shown\n", closed, shown);
    printFloorFigure("cadence dev., chart shown against closed", shown, closed, 1.10);
}

void chartHourMemory() {
    QuietChart quiet;
    const double before = rssMb();
    for (int index = 0; index < kHourSamples; ++index) {
        quiet.chart.takeSample(movingStatus(index), index * 0.005);
    }
    // The whole hour drawn once: Fit.
    QPushButton* fit = quiet.window().findChild<QPushButton*>(QStringLiteral("FitChart"));
    const Clock::time_point start = Clock::now();
    fit->click();
    QApplication::processEvents();
    const double drawMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double grown = rssMb() - before;
    std::printf("%zu replies (an hour at 5 ms) kept, %.1f MB of them samples; the hour drawn in "
                "%.0f ms\n",
                quiet.chart.history().size(),
                static_cast<double>(quiet.chart.history().bytesHeld()) / (1024.0 * 1024.0), drawMs);
    printFigure("an hour of samples, memory", grown, "MB", kMemoryGoalMb);
}

RegisterFigure updateFigure{"chart-update",
                            "the live chart's cost per status reply, redraws and painting "
                            "included, a minute shown",
                            chartUpdateCost};
RegisterFigure pollingFigure{"chart-polling",
                             "polling CPU and cadence with the live chart closed and shown, in "
                             "one run",
                             chartPolling};
RegisterFigure memoryFigure{"chart-memory",
                            "memory of an hour of status replies at the fastest pace, drawn",
                            chartHourMemory};

} // namespace

} // namespace zuvo::bench
