/*
 * Opens a TCP connection to a device server within one deadline shared by every resolved address.
 * It then tunes the socket so a dead link is noticed quickly, and turns errno codes into user
 * texts. connectToDeviceServer resolves the host and tries each address in turn with a
 * non-blocking connect and poll. It stops when one connects; when none does, it throws
 * ESerialError with the text from networkErrorText and the last error code.
 */
#include "serial/NetworkConnect.h"

#include "serial/SerialTypes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zuvo {

namespace {

using Clock = std::chrono::steady_clock;

// A dead server or a cable pulled on the way is noticed within about ten seconds, also while
// nothing is sent.
void setLinkOptions(int fd) {
    // Keepalive starts after 5 s idle and probes every 2 s, 3 times, so a silent link fails after
    // about 5 + 2 × 3 = 11 s. TCP_USER_TIMEOUT ends the connection after 10 s of unacknowledged
    // data.
    const int on = 1;
    const int idle = 5;
    const int interval = 2;
    const int count = 3;
    const unsigned userTimeoutMs = 10000;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

// Connects one resolved address; returns the socket or -1 with errno set.
int connectOne(const addrinfo& ai, Clock::time_point deadline) {
    const int fd =
        ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) {
        return fd;
    }
    // EINPROGRESS is the normal non-blocking case; any other error fails this address at once.
    int err = errno;
    if (err == EINPROGRESS) {
        // Starts as a timeout, so a deadline reached before or during poll reports ETIMEDOUT.
        err = ETIMEDOUT;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, int(left.count()));
            // When a signal interrupts poll, the loop recomputes the time left and waits again.
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r > 0) {
                // Writable means the connect finished; SO_ERROR then holds 0 on success or the
                // error it failed with.
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            }
            break;
        }
        if (err == 0) {
            return fd;
        }
    }
    ::close(fd);
    // close may change errno, so the saved error is restored after it.
    errno = err;
    return -1;
}

} // namespace

// The timeout text shows NetworkConnectLimit in whole seconds, so 10000 ms reads as 10 s;
// `refusedSetting` changes only the EPROTO text.
std::string networkErrorText(const NetworkAddress& address, int err,
                             const std::string& refusedSetting) {
    const std::string where = address.hostAndPort().toStdString();
    switch (err) {
    case ECONNREFUSED:
        return "Connection to " + where + " refused: is the device server running on " + where +
               "?";
    case ETIMEDOUT:
        return "No answer from " + where + " within " +
               std::to_string(NetworkConnectLimit.count() / 1000) +
               " s: check the address, the network and the device server";
    case EHOSTUNREACH:
    case ENETUNREACH:
        return "No route to " + address.host.toStdString() + ": check the address and the network";
    case HostNotFound:
        return "Host " + address.host.toStdString() +
               " not found: check the name or use its address";
    case ECONNRESET:
    case EPIPE:
        return "The device server at " + where + " closed the connection";
    case EPROTO:
        return "The device server at " + where + " refused " +
               (refusedSetting.empty() ? std::string("COM-port control")
                                       : "the " + refusedSetting + " setting") +
               " (for ser2net the accepter needs telnet(rfc2217))";
    case ETIME:
        return "The device server at " + where + " did not confirm the line settings";
    default:
        return "Connection to " + where + " failed: " + std::strerror(err);
    }
}

int connectToDeviceServer(const NetworkAddress& address, std::chrono::milliseconds limit) {
    // One deadline covers all addresses, so a slow first address leaves less time for the rest.
    const Clock::time_point deadline = Clock::now() + limit;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is numeric, so no service lookup is made; AI_ADDRCONFIG skips address families
    // with no configured local address.
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const QByteArray host = address.host.toUtf8();
    const std::string service = std::to_string(address.port);
    if (const int r = ::getaddrinfo(host.constData(), service.c_str(), &hints, &found); r != 0) {
        // Both unknown-name results map to the HostNotFound text. Other lookup failures keep the
        // resolver's own text but carry the same code.
        if (r == EAI_NONAME || r == EAI_NODATA) {
            throw ESerialError(networkErrorText(address, HostNotFound), HostNotFound);
        }
        throw ESerialError("Looking up " + host.toStdString() + " failed: " + ::gai_strerror(r),
                           HostNotFound);
    }
    // `err` starts as ETIMEDOUT and then holds the error of the last address tried.
    int err = ETIMEDOUT;
    int fd = -1;
    // The loop stops at the first connected socket; `found` is freed whether or not one connected.
    for (const addrinfo* ai = found; ai != nullptr && fd < 0; ai = ai->ai_next) {
        fd = connectOne(*ai, deadline);
        if (fd < 0) {
            err = errno;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        throw ESerialError(networkErrorText(address, err), err);
    }
    // Options are set only on the connected socket, which is returned for the caller to own and
    // close.
    setLinkOptions(fd);
    return fd;
}

} // namespace zuvo
