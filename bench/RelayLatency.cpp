#include "RelayLatency.h"

#include "BenchWindow.h"

#include "sim/PtyEndpoint.h"
#include "tests/common/Ser2netServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace zuvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WarmUpFrames = 50;
constexpr std::size_t FrameSize = 24; // a status reply's length

// A plain reader of one descriptor: poll, then read, as any client would.
class PlainReader {
public:
    explicit PlainReader(int fd) : fd_(fd) {}
    ~PlainReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PlainReader(const PlainReader&) = delete;
    PlainReader& operator=(const PlainReader&) = delete;

    bool ready() const { return fd_ >= 0; }

    // Reads until `count` bytes arrived or `timeoutMs` passed without any.
    bool receive(std::size_t count, int timeoutMs) {
        std::uint8_t buffer[256];
        while (count > 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) {
                return false;
            }
            const long n = ::read(fd_, buffer, std::min(count, sizeof buffer));
            if (n <= 0) {
                return false;
            }
            count -= std::size_t(n);
        }
        return true;
    }

private:
    int fd_ = -1;
};

// A TCP connection to `port` on the loopback interface, no delay; -1 when refused.
int connectLoopback(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The pseudo-terminal's other end, raw, as a program would open it; -1 when it cannot be.
int openRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios line{};
    if (fd >= 0 && ::tcgetattr(fd, &line) == 0) {
        ::cfmakeraw(&line);
        if (::tcsetattr(fd, TCSANOW, &line) == 0) {
            return fd;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

// Frames written on `pty` and taken by `reader`, timed as the window's figure is: all but the
// last byte first, a pause in which every party falls asleep, then the last one stamped.
std::vector<double> frameLatencies(sim::PtyEndpoint& pty, PlainReader& reader, int frames,
                                   const char* what) {
    const std::string frame(FrameSize, '0');
    const std::string head = frame.substr(0, FrameSize - 1);
    const std::string last = frame.substr(FrameSize - 1);
    std::vector<double> latencies;
    latencies.reserve(std::size_t(frames));
    for (int i = 0; i < WarmUpFrames + frames; ++i) {
        if (!writeAll(pty, head) || !reader.receive(FrameSize - 1, 1000)) {
            std::printf("  %s: frame %d did not come through\n", what, i);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = Clock::now();
        if (!writeAll(pty, last) || !reader.receive(1, 1000)) {
            std::printf("  %s: frame %d was not finished\n", what, i);
            return {};
        }
        if (i >= WarmUpFrames) {
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

} // namespace

std::vector<double> relayLatencies(int frames) {
    sim::PtyEndpoint pty;
    test::Ser2netServer server(QString::fromStdString(pty.slavePath()));
    if (!server.ready()) {
        std::printf("  ser2net: %s\n", qPrintable(server.problem()));
        return {};
    }
    // The port the program uses, RFC 2217: the client leaves the server's offers unanswered,
    // so only its opening negotiation comes besides the data.
    PlainReader client(connectLoopback(server.rfc2217().section(QLatin1Char(':'), -1).toUShort()));
    if (!client.ready()) {
        std::printf("  relay: could not connect to ser2net's RFC 2217 port\n");
        return {};
    }
    // ser2net opens the device once the client is in: frames sent before may be dropped.
    const std::string frame(FrameSize, '0');
    bool through = false;
    for (int attempt = 0; attempt < 50 && !through; ++attempt) {
        through = writeAll(pty, frame) && client.receive(FrameSize, 100);
    }
    if (!through) {
        std::printf("  relay: no frame came through ser2net\n");
        return {};
    }
    while (client.receive(1, 200)) {
        // the rest of the negotiation, and of the frames counted short by it
    }
    return frameLatencies(pty, client, frames, "relay");
}

std::vector<double> ptyLatencies(int frames) {
    sim::PtyEndpoint pty;
    PlainReader reader(openRaw(pty.slavePath()));
    if (!reader.ready()) {
        std::printf("  pseudo-terminal: its other end could not be opened\n");
        return {};
    }
    return frameLatencies(pty, reader, frames, "pseudo-terminal");
}

} // namespace zuvo::bench
