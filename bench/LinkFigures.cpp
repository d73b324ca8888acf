// The poll cycle's figures, measured on the real window (offscreen) against a device on a
// pseudo-terminal: poll cadence after a status reply, main-thread CPU while polling, and CPU
// while a command waits for an acknowledge that never comes.
#include "BenchFigure.h"
#include "BenchWindow.h"

#include "app/AppStartup.h"
#include "app/PollCycle.h"
#include "app/TForm1.h"
#include "device/RequestFrames.h"
#include "serial/PortMap.h"
#include "session/EventWait.h"
#include "session/Link.h"
#include "session/Settings.h"
#include "sim/PtyEndpoint.h"
#include "sim/Simulator.h"

#include <QApplication>
#include <QTemporaryDir>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace zuvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The controller skips replies 0 to 20, so 250 requests give 249 samples.
constexpr int CadenceWarmUp = 20;
constexpr int CadenceSamples = 250;
constexpr int PollingSeconds = 10;
// Polling is under way once the block has been read and the first status replies came.
constexpr int PollingSettleMs = 3000;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void pollCadence() {
    sim::PtyEndpoint device;
    BenchWindow window(device.slavePath());
    Link& link = window.form.link();
    // Status polls only: no block to read, no sensor check.
    link.pollStatusOnly();

    // When the poll tick starts, to split the cadence into the timer's share and the send's.
    std::atomic<Clock::rep> fired{0};
    QObject::connect(&link, &Link::ticked, &window.form,
                     [&fired] { fired = Clock::now().time_since_epoch().count(); });

    std::vector<double> deviations;
    std::vector<double> sendTimes;
    std::atomic<bool> finished{false};
    std::thread controller([&] {
        // Stamped after each reply's last byte, so a gap runs from the end of one reply to the ETX
        // of the next request.
        Clock::time_point replied{};
        for (int i = 0; i < CadenceWarmUp + CadenceSamples; ++i) {
            if (!readRequest(device, 2000)) {
                break;
            }
            const Clock::time_point polled = Clock::now();
            // Request 0 has no earlier reply to measure from, so samples start after the warm-up.
            if (i > CadenceWarmUp) {
                const double ms =
                    std::chrono::duration<double, std::milli>(polled - replied).count();
                // Distance from the poll period either way: if kStatusPollMs is 80, gaps of 80.4
                // ms and 79.6 ms both give 0.4.
                deviations.push_back(std::abs(ms - Link::kStatusPollMs));
                // The tick time is stored as a raw count so an atomic can hold it; here it is
                // turned back into a time point.
                const Clock::time_point tick{Clock::duration(fired.load())};
                sendTimes.push_back(
                    std::chrono::duration<double, std::milli>(polled - tick).count());
            }
            if (!writeAll(device, StatusReply)) {
                break;
            }
            replied = Clock::now();
        }
        finished = true;
        // An empty queued call wakes the main thread's event loop, so the wait below sees finished
        // without waiting for some other event.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    });
    link.resumePolling(10);
    // The deadline grows with the samples: 5 + 250 / 5 = 55 s.
    waitUntil([&] { return finished.load(); },
              QDeadlineTimer(std::chrono::seconds(5 + CadenceSamples / 5)));
    controller.join();

    // The +1 accepts the 249 samples a full run yields.
    if (deviations.size() + 1 < std::size_t(CadenceSamples)) {
        std::printf("poll cadence: only %zu of %d polls came\n", deviations.size(), CadenceSamples);
        return;
    }
    std::sort(deviations.begin(), deviations.end());
    std::sort(sendTimes.begin(), sendTimes.end());
    std::printf("%zu polls, status reply written to next poll read, against %d ms; of it, "
                "timer fired to poll read: median %.3f ms\n",
                deviations.size(), Link::kStatusPollMs, sendTimes[sendTimes.size() / 2]);
    // After sorting, the middle element is the median: index 124 of 249.
    printFigure("cadence median deviation", deviations[deviations.size() / 2], "ms", 1.0);
}

void pollingCpu() {
    sim::Simulator device;
    device.start();
    BenchWindow window(device.slavePath());
    // Measuring starts only after the block read and the first replies, so just steady polling is
    // counted.
    pauseFor(PollingSettleMs);
    // The difference in the simulator's request count gives the polls answered during the measured
    // span.
    const std::size_t before = device.requestCount();
    const double cpu = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    pauseFor(PollingSeconds * 1000);
    const double wall = secondsSince(start);
    const double used = threadCpuSeconds() - cpu;
    std::printf("%zu polls answered in %.1f s\n", device.requestCount() - before, wall);
    // Main-thread CPU as a share of wall time: 0.15 s used in 10 s gives 1.5 %, against a goal of
    // 2 %.
    printFigure("polling CPU main thread", used / wall * 100, "%", 2.0);
}

void unansweredWaitCpu() {
    // Because nothing ever replies, the wait below gets no acknowledge.
    sim::PtyEndpoint device; // takes every byte, answers nothing
    BenchWindow window(device.slavePath());
    std::optional<Exchange> exchange = window.form.link().begin(QStringLiteral("bench"));
    exchange->quiet();
    const double cpu = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    // The CPU counted across this call is what the wait itself costs; the printed wall time is set
    // against Link::kAckWaitMs.
    const bool acknowledged =
        exchange->sendAndWaitForAck(writeWordFrame(1, 0)) == LinkResult::Acknowledged;
    const double wall = secondsSince(start);
    const double used = threadCpuSeconds() - cpu;
    std::printf("acknowledge %s after %.3f s (limit %.3f s)\n", acknowledged ? "came" : "missed",
                wall, Link::kAckWaitMs / 1000.0);
    printFigure("unanswered wait CPU", used / wall * 100, "%", 1.0);
}

RegisterFigure cadenceFigure{
    "poll-cadence", "status reply to next poll on the wire, deviation from 80 ms", pollCadence};
RegisterFigure pollingFigure{"polling-cpu",
                             "main-thread CPU while polling a healthy device for 10 s", pollingCpu};
RegisterFigure waitFigure{"wait-cpu", "CPU while a command waits 3.456 s for no acknowledge",
                          unansweredWaitCpu};

} // namespace

} // namespace zuvo::bench
