// The network device against a small RFC 2217 peer of the test's own, for what a real server
// cannot be made to show: an escaped 0xFF split across two writes, a flow-control suspension,
// a wrong confirmation, and a server that goes away.
#include "serial/NetworkSerialDevice.h"
#include "serial/TelnetCodec.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace zuvo;
using namespace zuvo::telnet;

namespace {

// A listening socket on the loopback interface and the one connection it accepts.
class Peer {
public:
    Peer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Peer() {
        hangUp();
        ::close(listener_);
    }

    QString address() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(port_); }

    // Accepts the connection and agrees to everything the client asks.
    bool accept() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 3000) != 1) {
            return false;
        }
        fd_ = ::accept(listener_, nullptr, nullptr);
        send({IAC, DO, OptionComPort, IAC, DO, OptionBinary, IAC, WILL, OptionBinary});
        return fd_ >= 0;
    }

    void send(const Bytes& bytes) const {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    // What the client sent, taken apart, until `enough` holds of it (or ms have passed).
    Received take(int ms, const std::function<bool(const Received&)>& enough = {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::uint8_t chunk[4096];
        while (std::chrono::steady_clock::now() < until && !(enough && enough(got_))) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) == 1) {
                const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    break;
                }
                receiver_.feed(chunk, std::size_t(n), got_);
            }
        }
        Received taken;
        std::swap(taken, got_);
        return taken;
    }

    // Answers every line setting in what the client sent with the value asked, or `parity`.
    void confirm(const Received& got, std::optional<std::uint8_t> parity = std::nullopt) const {
        for (const Event& e : got.events) {
            if (const auto* s = std::get_if<Subnegotiation>(&e);
                s != nullptr && !s->payload.empty() && s->payload[0] >= 1 && s->payload[0] <= 4) {
                Bytes answer{IAC, SB, OptionComPort, std::uint8_t(s->payload[0] + 100)};
                Bytes value(s->payload.begin() + 1, s->payload.end());
                if (s->payload[0] == 3 && parity) {
                    value = {*parity};
                }
                appendEscaped(value.data(), value.size(), answer);
                answer.insert(answer.end(), {IAC, SE});
                send(answer);
            }
        }
    }

    void hangUp() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int listener_ = -1;
    int fd_ = -1;
    quint16 port_ = 0;
    Receiver receiver_;
    Received got_;
};

// The client's COM-port requests with this code among what it sent.
int comPortRequests(const Received& got, std::uint8_t code) {
    int n = 0;
    for (const Event& e : got.events) {
        const auto* s = std::get_if<Subnegotiation>(&e);
        n += s != nullptr && s->option == OptionComPort && !s->payload.empty() &&
             s->payload[0] == code;
    }
    return n;
}

bool hasData(const Received& got, std::size_t size) {
    return got.data.size() >= size;
}

// Reads what the device hands the engine, until it has `enough` bytes or ms have passed.
QByteArray readDevice(NetworkSerialDevice& device, int ms, qsizetype enough) {
    QByteArray out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char chunk[256];
    while (std::chrono::steady_clock::now() < until && out.size() < enough) {
        pollfd p{device.readFd(), POLLIN, 0};
        if (::poll(&p, 1, 20) == 1) {
            const ssize_t n = device.read(chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            out.append(chunk, n);
        }
    }
    return out;
}

const LineSettings Line{9600, TParity::pOdd, 8, 1};

// Opens the device against the peer, with the line settings confirmed as `parity` says.
int openAgainst(Peer& peer, NetworkSerialDevice& device,
                std::optional<std::uint8_t> parity = std::nullopt) {
    std::thread server([&] {
        ASSERT_TRUE(peer.accept());
        // All four line settings (stop bits come last), however slowly they arrive.
        peer.confirm(peer.take(5000, [](const Received& r) { return comPortRequests(r, 4) > 0; }),
                     parity);
    });
    device.open(peer.address());
    const int result = device.applyLine(Line);
    server.join();
    return result;
}

} // namespace

TEST(SerialNetworkDevice, EscapedBytesSplitAcrossWritesComeOutWholeBothWays) {
    Peer peer;
    NetworkSerialDevice device;
    ASSERT_EQ(openAgainst(peer, device), 0);

    // 0x02 FF FF 0x03 from the server in two writes, the escape split between them.
    peer.send({0x02, IAC});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peer.send({IAC, 0x03});
    EXPECT_EQ(readDevice(device, 5000, 3), QByteArray::fromHex("02ff03"));

    const QByteArray frame = QByteArray::fromHex("02ff00ff03");
    ASSERT_EQ(device.write(frame.constData(), size_t(frame.size())), frame.size());
    EXPECT_EQ(peer.take(5000, [](const Received& r) { return hasData(r, 5); }).data,
              (Bytes{0x02, 0xFF, 0x00, 0xFF, 0x03}));
}

TEST(SerialNetworkDevice, ASuspendedServerGetsNoDataUntilItResumes) {
    Peer peer;
    NetworkSerialDevice device;
    ASSERT_EQ(openAgainst(peer, device), 0);
    // The suspension, then a signature request: its answer shows the suspension was taken. The
    // engine's reader takes the server's commands with its bytes, as it does while a port is open.
    peer.send({IAC, SB, OptionComPort, 108, IAC, SE, IAC, SB, OptionComPort, 100, IAC, SE});
    EXPECT_TRUE(readDevice(device, 300, 1).isEmpty());
    ASSERT_EQ(comPortRequests(
                  peer.take(5000, [](const Received& r) { return comPortRequests(r, 0) > 0; }), 0),
              1);
    const QByteArray frame("\x02PV\x03", 4);
    ASSERT_EQ(device.write(frame.constData(), 4), 4);
    EXPECT_TRUE(peer.take(200).data.empty()) << "held while suspended";
    EXPECT_GT(device.unsentBytes(), 0) << "and counted as not yet sent";
    peer.send({IAC, SB, OptionComPort, 109, IAC, SE});
    EXPECT_TRUE(readDevice(device, 300, 1).isEmpty());
    EXPECT_EQ(peer.take(5000, [](const Received& r) { return hasData(r, 4); }).data,
              (Bytes{0x02, 'P', 'V', 0x03}));
}

TEST(SerialNetworkDevice, AWrongConfirmationOrNoneFailsTheLineSetting) {
    {
        Peer peer;
        NetworkSerialDevice device;
        EXPECT_EQ(openAgainst(peer, device, 3), EPROTO) << "even parity answered for odd";
        EXPECT_NE(device.errorText(EPROTO).find("refused the parity setting"), std::string::npos)
            << device.errorText(EPROTO);
    }
    {
        Peer peer;
        NetworkSerialDevice device;
        std::thread server([&] { ASSERT_TRUE(peer.accept()); });
        device.open(peer.address());
        server.join();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.applyLine(Line), ETIME);
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  NetworkSerialDevice::ConfirmLimit + std::chrono::milliseconds(500));
    }
}

// The server goes away: what it sent before still arrives, then the engine's end reads as closed
// (an unplugged adapter), and a line setting fails at once.
TEST(SerialNetworkDevice, AServerThatGoesAwayEndsTheStream) {
    Peer peer;
    NetworkSerialDevice device;
    ASSERT_EQ(openAgainst(peer, device), 0);
    peer.send({0x06});
    peer.hangUp();
    char chunk[16];
    QByteArray got;
    ssize_t n = 1;
    for (int i = 0; i < 100 && n != 0; ++i) {
        pollfd p{device.readFd(), POLLIN, 0};
        ::poll(&p, 1, 20);
        n = device.read(chunk, sizeof chunk);
        if (n > 0) {
            got.append(chunk, n);
        }
    }
    EXPECT_EQ(got, QByteArray("\x06", 1));
    EXPECT_EQ(n, 0) << "end of stream";
    EXPECT_EQ(device.applyLine(Line), ECONNRESET);
}
