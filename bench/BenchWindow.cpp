/*
 * Helpers for the bench figures: the calling thread's CPU time, reading a device-side request up
 * to its ETX within a deadline, writing a whole byte string with waits when the terminal is full,
 * and a window started against a pseudo-terminal path. The constructor must point ZUVO_SETTINGS at
 * the temporary folder and set the port overrides before FormCreate, so startup reads its own
 * settings and opens only the given device as COM1.
 */
#include "BenchWindow.h"

#include "app/AppStartup.h"
#include "serial/PortMap.h"
#include "session/Settings.h"

#include <poll.h>

#include <chrono>
#include <ctime>

namespace zuvo::bench {

using Clock = std::chrono::steady_clock;

// Only the calling thread's CPU is counted: 2 s and 500000000 ns give 2.5.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Reads from the device until a whole request (up to its ETX) has come; false on silence.
bool readRequest(sim::PtyEndpoint& device, int timeoutMs) {
    // One byte per read, so reading stops exactly at the ETX and leaves any later bytes unread.
    std::uint8_t byte = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const long n = device.readSome(&byte, 1);
        if (n < 0) {
            return false;
        }
        if (n == 1) {
            if (byte == 0x03) {
                return true;
            }
            // Bytes before the ETX are dropped: only the request's end matters.
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        // The poll's result is not checked; the loop reads again and rechecks the deadline.
        pollfd fd{device.masterFd(), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

bool writeAll(sim::PtyEndpoint& device, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = device.writeSome(reinterpret_cast<const std::uint8_t*>(bytes.data()) + done,
                                        bytes.size() - done);
        if (n < 0) {
            return false;
        }
        // Nothing written means the terminal is full: wait up to 100 ms for room, then retry,
        // adding 0.
        if (n == 0) {
            pollfd fd{device.masterFd(), POLLOUT, 0};
            ::poll(&fd, 1, 100);
        }
        done += std::size_t(n);
    }
    return true;
}

BenchWindow::BenchWindow(const std::string& path) {
    // folder_ is declared before form, so the folder exists when the path is built.
    qputenv("ZUVO_SETTINGS", folder_.filePath("ZUVO.conf").toLocal8Bit());
    storeComPort("1");
    PortMap::global().setOverride(1, QString::fromStdString(path));
    // Should COM1 fail, the probe must not touch real adapters.
    for (int n = 2; n <= 8; ++n) {
        // COM2 to COM8 map to names in the temporary folder that are never created.
        PortMap::global().setOverride(n, folder_.filePath(QStringLiteral("none-%1").arg(n)));
    }
    form.parts().appStartup.FormCreate({});
    form.show();
}

BenchWindow::~BenchWindow() {
    // The link is shut down while the settings variable still points at the bench file.
    form.link().shutDown(0);
    qunsetenv("ZUVO_SETTINGS");
}

} // namespace zuvo::bench
