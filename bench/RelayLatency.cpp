#include "RelayLatency.h"

#include "BenchWindow.h"

#include "sim/PtyEndpoint.h"
#include "tests/common/Ser2netServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zuvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WarmUpFrames = 50;
constexpr int Frames = 1000;
constexpr std::size_t FrameSize = 24; // a status reply's length

class RawClient {
public:
    explicit RawClient(quint16 port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            return;
        }
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }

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

} // namespace

std::vector<double> relayLatencies() {
    sim::PtyEndpoint pty;
    test::Ser2netServer server(QString::fromStdString(pty.slavePath()));
    if (!server.ready()) {
        std::printf("  ser2net: %s\n", qPrintable(server.problem()));
        return {};
    }
    // The port the program uses, RFC 2217: the client leaves the server's offers unanswered,
    // so only its opening negotiation comes besides the data.
    RawClient client(server.rfc2217().section(QLatin1Char(':'), -1).toUShort());
    if (!client.connected()) {
        std::printf("  relay: could not connect to ser2net's RFC 2217 port\n");
        return {};
    }
    const std::string frame(FrameSize, '0');
    const std::string head = frame.substr(0, FrameSize - 1);
    const std::string last = frame.substr(FrameSize - 1);
    // ser2net opens the device once the client is in: frames sent before may be dropped.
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
    std::vector<double> latencies;
    latencies.reserve(Frames);
    for (int i = 0; i < WarmUpFrames + Frames; ++i) {
        // As the window's figure: all but the last byte first, then the last one stamped.
        if (!writeAll(pty, head) || !client.receive(FrameSize - 1, 1000)) {
            std::printf("  relay: frame %d was not relayed\n", i);
            return {};
        }
        const auto start = Clock::now();
        if (!writeAll(pty, last) || !client.receive(1, 1000)) {
            std::printf("  relay: frame %d was not finished\n", i);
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

} // namespace zuvo::bench
