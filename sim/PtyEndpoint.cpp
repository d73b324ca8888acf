/*
 * Opens a pseudo-terminal pair and holds both ends: the master is read and written without
 * blocking, while the slave path is what a program opens as its serial port. readSome and
 * writeSome return 0 for would-block or interrupted calls and -1 for other failures. An inotify
 * watch notes closes of the slave, and hangUp closes all three descriptors.
 */
#include "PtyEndpoint.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace zuvo::sim {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

PtyEndpoint::PtyEndpoint() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        fail("posix_openpt");
    }
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        // errno is saved across close so that fail reports the setup error rather than whatever
        // close left.
        const int e = errno;
        ::close(master_);
        errno = e;
        fail("pseudo-terminal setup");
    }
    slavePath_ = name;
    // Holding our own slave descriptor lets lineParity read the settings the program applied.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        const int e = errno;
        ::close(master_);
        errno = e;
        fail("open slave");
    }
    // Raw from the start: an echoing line discipline would hand our own replies back to us
    // before the program has opened and configured the port.
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
    closeWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closeWatch_ >= 0 &&
        inotify_add_watch(closeWatch_, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(closeWatch_);
        // Without a watch, releaseClosed does nothing.
        closeWatch_ = -1;
    }
}

void PtyEndpoint::releaseClosed() {
    if (closeWatch_ < 0) {
        return;
    }
    alignas(inotify_event) char events[4096];
    // Drains every pending close event without inspecting it; the loop ends once the non-blocking
    // descriptor is empty.
    while (::read(closeWatch_, events, sizeof events) > 0) {
    }
    if (slave_ >= 0) {
        // Clears exclusive mode, so a program that set it and then closed the port can open it
        // again.
        ioctl(slave_, TIOCNXCL);
    }
}

PtyEndpoint::~PtyEndpoint() {
    hangUp();
}

long PtyEndpoint::readSome(std::uint8_t* data, std::size_t size) {
    if (master_ < 0) {
        return -1;
    }
    const ssize_t n = ::read(master_, data, size);
    if (n > 0) {
        return n;
    }
    // A read returning 0 falls through to -1, so 0 here only ever means "nothing yet".
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return 0;
    }
    return -1;
}

long PtyEndpoint::writeSome(const std::uint8_t* data, std::size_t size) {
    if (master_ < 0) {
        return -1;
    }
    const ssize_t n = ::write(master_, data, size);
    if (n >= 0) {
        return n;
    }
    if (errno == EAGAIN || errno == EINTR) {
        return 0;
    }
    return -1;
}

// A pseudo-terminal clears PARENB whenever its settings change but keeps PARODD: odd parity
// shows, even parity cannot be told from none.
char PtyEndpoint::lineParity() const {
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0) {
        return 'N';
    }
    if ((t.c_cflag & PARODD) != 0) {
        return 'O';
    }
    return (t.c_cflag & PARENB) != 0 ? 'E' : 'N';
}

// Each descriptor is reset to -1 after closing, so calling hangUp again, as the destructor does,
// closes nothing twice.
void PtyEndpoint::hangUp() {
    if (closeWatch_ >= 0) {
        ::close(closeWatch_);
        closeWatch_ = -1;
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

} // namespace zuvo::sim
