#include "serial/NetworkSerialDevice.h"

#include "serial/NetworkConnect.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zuvo {

namespace {

// What the pump holds in either direction before it stops taking more: the rest waits in the
// sockets, so a stalled server slows the engine down instead of growing memory.
constexpr std::size_t MaxHeld = 64 * 1024;
constexpr std::size_t Chunk = 4096;

bool transient(int err) {
    return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Writes the front of bytes to fd; what went out is dropped. Returns 0 or the errno that ended
// the connection.
int writeFront(int fd, telnet::Bytes& bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.erase(bytes.begin(), bytes.begin() + n);
            continue;
        }
        if (n < 0 && transient(errno)) {
            return 0;
        }
        return n < 0 ? errno : EPIPE;
    }
    return 0;
}

} // namespace

NetworkSerialDevice::~NetworkSerialDevice() {
    close();
}

void NetworkSerialDevice::open(const QString& path) {
    close();
    const NetworkAddressParse parsed = parseNetworkAddress(path);
    if (!parsed.address) {
        throw ESerialError(parsed.error.toStdString(), EINVAL);
    }
    address_ = *parsed.address;
    serverFd_ = connectToDeviceServer(address_);
    std::array<int, 2> pair{-1, -1};
    const bool paired =
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair.data()) == 0;
    localFd_ = pair[0];
    pumpFd_ = pair[1];
    if (!paired || (wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0) {
        const int err = errno;
        close();
        throw ESerialError(std::strerror(err), err);
    }
    client_ = Rfc2217Client{};
    toServer_.clear();
    toEngine_.clear();
    stopping_ = false;
    serverError_ = 0;
    refused_ = "";
    if (controlsLine()) {
        client_.start();
    }
    pump_ = std::thread([this] { pumpLoop(); });
}

void NetworkSerialDevice::close() {
    if (pump_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wakePump();
        pump_.join();
    }
    closeFd(localFd_);
    closeFd(pumpFd_);
    closeFd(serverFd_);
    closeFd(wakeFd_);
}

void NetworkSerialDevice::wakePump() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

int NetworkSerialDevice::awaitConfirmation() {
    std::unique_lock lock(mutex_);
    wakePump();
    const bool settled = changed_.wait_for(lock, ConfirmLimit, [this] {
        return serverError_ != 0 || client_.confirmation() != Rfc2217Client::Confirmation::Waiting;
    });
    if (serverError_ != 0) {
        return serverError_;
    }
    if (!settled) {
        return ETIME;
    }
    if (client_.confirmation() == Rfc2217Client::Confirmation::Refused) {
        refused_ = client_.comPortRefused() ? "" : client_.refusedSetting();
        return EPROTO;
    }
    return 0;
}

int NetworkSerialDevice::setModemLines(bool dtr, bool rts) {
    if (!controlsLine()) {
        return 0;
    }
    {
        std::lock_guard lock(mutex_);
        client_.requestModemLines(dtr, rts);
    }
    wakePump();
    return 0;
}

int NetworkSerialDevice::applyLine(const LineSettings& settings) {
    if (!controlsLine()) {
        return 0;
    }
    {
        std::lock_guard lock(mutex_);
        client_.requestLine(settings);
    }
    return awaitConfirmation();
}

int NetworkSerialDevice::unsentBytes() {
    int inSocket = 0;
    int inServerSocket = 0;
    ::ioctl(pumpFd_, FIONREAD, &inSocket);
    ::ioctl(serverFd_, TIOCOUTQ, &inServerSocket);
    std::lock_guard lock(mutex_);
    return inSocket + inServerSocket + int(toServer_.size());
}

void NetworkSerialDevice::flush(bool input, bool output) {
    std::array<std::uint8_t, Chunk> discard{};
    std::lock_guard lock(mutex_);
    if (input) {
        toEngine_.clear();
        while (::recv(localFd_, discard.data(), discard.size(), MSG_DONTWAIT) > 0) {
        }
    }
    if (output) {
        // What the engine wrote and the pump has not taken yet; what the server holds for the
        // device goes with a purge.
        while (::recv(pumpFd_, discard.data(), discard.size(), MSG_DONTWAIT) > 0) {
        }
        if (controlsLine()) {
            client_.requestPurge(false, true);
        }
    }
    wakePump();
}

ssize_t NetworkSerialDevice::read(void* buf, size_t len) {
    return ::recv(localFd_, buf, len, MSG_DONTWAIT);
}

ssize_t NetworkSerialDevice::write(const void* buf, size_t len) {
    // No SIGPIPE once the pump has closed its end: the engine gets EPIPE and reports the loss.
    return ::send(localFd_, buf, len, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string NetworkSerialDevice::errorText(int err) const {
    return networkErrorText(address_, err, refused_);
}

void NetworkSerialDevice::serverGone(int err) {
    std::lock_guard lock(mutex_);
    if (serverError_ == 0) {
        serverError_ = err;
    }
}

void NetworkSerialDevice::pumpFromServer() {
    std::array<std::uint8_t, Chunk> chunk{};
    const ssize_t n = ::recv(serverFd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n < 0 && transient(errno)) {
        return;
    }
    if (n <= 0) {
        serverGone(n < 0 ? errno : ECONNRESET);
        changed_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (controlsLine()) {
            client_.receive(chunk.data(), std::size_t(n), toEngine_);
        } else {
            toEngine_.insert(toEngine_.end(), chunk.begin(), chunk.begin() + n);
        }
    }
    changed_.notify_all();
}

void NetworkSerialDevice::pumpToServer() {
    std::array<std::uint8_t, Chunk> chunk{};
    std::lock_guard lock(mutex_);
    const ssize_t n = ::recv(pumpFd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n <= 0) {
        return; // the engine's end closes only with the device
    }
    if (controlsLine()) {
        client_.send(chunk.data(), std::size_t(n));
    } else {
        toServer_.insert(toServer_.end(), chunk.begin(), chunk.begin() + n);
    }
}

void NetworkSerialDevice::pumpLoop() {
    for (;;) {
        short serverEvents = POLLIN;
        short localEvents = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (client_.hasOutgoing()) {
                const telnet::Bytes more = client_.takeOutgoing();
                toServer_.insert(toServer_.end(), more.begin(), more.end());
            }
            if (const int err = writeFront(serverFd_, toServer_); err != 0 && serverError_ == 0) {
                serverError_ = err;
            }
            writeFront(pumpFd_, toEngine_);
            if (serverError_ != 0) {
                break;
            }
            if (!toServer_.empty()) {
                serverEvents |= POLLOUT;
            }
            if (toEngine_.size() >= MaxHeld) {
                serverEvents &= ~POLLIN;
            }
            if (!toEngine_.empty()) {
                localEvents |= POLLOUT;
            }
            if (toServer_.size() < MaxHeld && !client_.suspended()) {
                localEvents |= POLLIN;
            }
        }
        std::array<pollfd, 3> fds{
            {{serverFd_, serverEvents, 0}, {pumpFd_, localEvents, 0}, {wakeFd_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            serverGone(errno);
            continue;
        }
        if (fds[2].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            pumpFromServer();
        }
        if (fds[1].revents & POLLIN) {
            pumpToServer();
        }
    }
    {
        // What arrived before the end still reaches the engine where the socket takes it; then
        // the engine reads the end of its stream, as from an unplugged adapter.
        std::lock_guard lock(mutex_);
        writeFront(pumpFd_, toEngine_);
        ::shutdown(pumpFd_, SHUT_RDWR);
    }
    changed_.notify_all();
}

} // namespace zuvo
