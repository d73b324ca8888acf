#include "serial/NetworkSerialDevice.h"

#include "serial/NetworkConnect.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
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
    const auto watch = [this](int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        return ::epoll_ctl(readyFd_, EPOLL_CTL_ADD, fd, &event) == 0;
    };
    if (!paired || (wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0 ||
        (heldFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0 ||
        (readyFd_ = ::epoll_create1(EPOLL_CLOEXEC)) < 0 || !watch(serverFd_) || !watch(heldFd_)) {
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
    heldSet_ = false;
    awaiting_ = 0;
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
    closeFd(heldFd_);
    closeFd(readyFd_);
}

void NetworkSerialDevice::wakePump() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

int NetworkSerialDevice::awaitConfirmation() {
    std::unique_lock lock(mutex_);
    ++awaiting_;
    wakePump();
    const bool settled = changed_.wait_for(lock, ConfirmLimit, [this] {
        return serverError_ != 0 || client_.confirmation() != Rfc2217Client::Confirmation::Waiting;
    });
    --awaiting_;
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
        // As a driver's buffer: the data goes, the server's commands in it still count.
        while (takeFromServerLocked() > 0) {
        }
        toEngine_.clear();
        settleHeldLocked();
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
    std::lock_guard lock(mutex_);
    if (toEngine_.empty() && serverError_ == 0) {
        // Straight through: the held mark is set below only for what the engine leaves.
        if (const ssize_t n = takeFromServerLocked(false); n < 0 && transient(errno)) {
            return n;
        }
    }
    if (toEngine_.empty() && serverError_ != 0) {
        return 0; // the end of the stream, once all the server sent was taken
    }
    if (toEngine_.empty()) {
        errno = EAGAIN; // only Telnet commands came
        return -1;
    }
    const std::size_t take = std::min(len, toEngine_.size());
    std::memcpy(buf, toEngine_.data(), take);
    toEngine_.erase(toEngine_.begin(), toEngine_.begin() + std::ptrdiff_t(take));
    settleHeldLocked();
    return ssize_t(take);
}

ssize_t NetworkSerialDevice::write(const void* buf, size_t len) {
    // No SIGPIPE once the pump has closed its end: the engine gets EPIPE and reports the loss.
    return ::send(localFd_, buf, len, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string NetworkSerialDevice::errorText(int err) const {
    return networkErrorText(address_, err, refused_);
}

void NetworkSerialDevice::settleHeldLocked() {
    const bool held = !toEngine_.empty() || serverError_ != 0;
    std::uint64_t count = 1;
    if (held && !heldSet_) {
        heldSet_ = ::write(heldFd_, &count, sizeof count) == sizeof count;
    } else if (!held && heldSet_) {
        heldSet_ = ::read(heldFd_, &count, sizeof count) != sizeof count;
    }
}

void NetworkSerialDevice::serverGone(int err) {
    std::lock_guard lock(mutex_);
    if (serverError_ == 0) {
        serverError_ = err;
    }
    settleHeldLocked();
}

ssize_t NetworkSerialDevice::takeFromServerLocked(bool markHeld) {
    std::array<std::uint8_t, Chunk> chunk{};
    const ssize_t n = ::recv(serverFd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n < 0 && transient(errno)) {
        return n;
    }
    if (n <= 0) {
        const int err = n < 0 ? errno : ECONNRESET;
        if (serverError_ == 0) {
            serverError_ = err;
        }
        settleHeldLocked();
        changed_.notify_all();
        errno = err;
        return n;
    }
    if (controlsLine()) {
        const bool wasSuspended = client_.suspended();
        client_.receive(chunk.data(), std::size_t(n), toEngine_);
        // Answers to the server, or a changed suspension, are the pump's to act on.
        if (client_.hasOutgoing() || client_.suspended() != wasSuspended) {
            wakePump();
        }
    } else {
        toEngine_.insert(toEngine_.end(), chunk.begin(), chunk.begin() + n);
    }
    if (markHeld) {
        settleHeldLocked();
    }
    // Only a line setting waits on a confirmation: each reply need not wake anyone.
    if (awaiting_ > 0) {
        changed_.notify_all();
    }
    return n;
}

void NetworkSerialDevice::pumpFromServer() {
    std::lock_guard lock(mutex_);
    takeFromServerLocked();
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
        short serverEvents = 0;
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
            if (serverError_ != 0) {
                break;
            }
            if (!toServer_.empty()) {
                serverEvents |= POLLOUT;
            }
            // The engine reads the server itself; the pump only while a confirmation is
            // awaited, when the engine may not be reading yet.
            if (awaiting_ > 0 && toEngine_.size() < MaxHeld) {
                serverEvents |= POLLIN;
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
        // The engine still reads what arrived before the end, then the loss, as from an
        // unplugged adapter; its writes fail from now on.
        std::lock_guard lock(mutex_);
        ::shutdown(pumpFd_, SHUT_RDWR);
        settleHeldLocked();
    }
    changed_.notify_all();
}

} // namespace zuvo
