/*
 * Runs the simulated controller on one worker thread. The thread waits in ppoll on a wake-up
 * eventfd, the pty's close-watch descriptor and its master. Bytes it reads pass through a pacing
 * queue into the protocol engine, and the replies, shaped by the fault settings, leave through an
 * output queue. Calls from other threads lock mutex_; those that add output or ask for a hang-up
 * also write the eventfd, so the loop recomputes its timeout. After each pass the loop bumps a
 * generation counter, which waitUntil uses to re-test a caller's predicate. Both logs are capped
 * by dropping their older half.
 */
#include "Simulator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <system_error>
#include <unistd.h>

namespace zuvo::sim {

namespace {

// A byte count for received_. kLineLogLimit counts chunks (entries), not bytes.
constexpr std::size_t kReceivedLogLimit = 1 << 20;
constexpr std::size_t kLineLogLimit = 1 << 18;
// Unsolicited frames keep this distance from the replies around them.
constexpr auto kUnsolicitedGap = std::chrono::milliseconds(20);

// Used in the member initializer, so the engine is never constructed with extraWords outside
// 0..kMaxExtraWords.
const SimOptions& checked(const SimOptions& options) {
    if (options.extraWords < 0 || options.extraWords > kMaxExtraWords) {
        throw std::invalid_argument("extra words out of range");
    }
    return options;
}

// A deadline already past gives a negative duration, clamped to zero so ppoll returns at once. For
// example, 1.5 ms becomes {0, 1500000}.
timespec toTimespec(Clock::duration d) {
    const auto ns =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

} // namespace

// options_ is declared before engine_, so it already holds the moved options when checked reads
// it. The constructor of pty_ may throw before the body runs.
Simulator::Simulator(SimOptions options)
    : options_(std::move(options)), engine_(checked(options_)) {
    faults_.configure(options_.faults);
    silent_ = options_.faults.silent;
    versionGlueDue_ = options_.justStarted && options_.version.has_value();
    queue_.setPaced(options_.pace);
    inbound_.setPaced(options_.pace);
    // Non-blocking, so wake() never stalls the caller and the loop can drain the counter in one
    // read.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

// The thread is joined before the descriptor it polls is closed.
Simulator::~Simulator() {
    stop();
    ::close(wakeFd_);
}

// Does nothing while the thread runs. Clearing stopping_ lets a stopped simulator be started
// again.
void Simulator::start() {
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread(&Simulator::run, this);
    }
}

// The wake makes a ppoll with no timeout return, so the loop sees the flag.
void Simulator::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        thread_.join();
    }
}

// Adds one to the eventfd counter. Several wakes before the loop reads it collapse into a single
// readable event.
void Simulator::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

std::string Simulator::slavePath() const {
    return pty_.slavePath();
}

// Incremented under progressMutex_, so a waiter that recorded the old generation cannot miss it.
void Simulator::signalProgress() {
    std::lock_guard lock(progressMutex_);
    ++generation_;
    progress_.notify_all();
}

// pred runs without progressMutex_, so it may lock mutex_, as hangUp's predicate does. The
// generation is recorded before pred runs, so progress made while pred is being checked makes
// wait_until return at once. At the deadline pred is checked one last time.
bool Simulator::waitUntil(const std::function<bool()>& pred,
                          std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(progressMutex_);
    for (;;) {
        const std::uint64_t seen = generation_;
        lock.unlock();
        if (pred()) {
            return true;
        }
        lock.lock();
        if (!progress_.wait_until(lock, deadline, [&] { return generation_ != seen; })) {
            lock.unlock();
            return pred();
        }
    }
}

void Simulator::run() {
    // The line's byte times are about a millisecond: the default slack of 50 us on every
    // wake-up would be a twentieth of one.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    std::array<std::uint8_t, 4096> buffer;
    while (!stopping_) {
        // The wake-up, the program's closes, the master; unused entries have fd -1.
        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {-1, POLLIN, 0}, {-1, 0, 0}};
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        bool hungUp = false;
        {
            std::lock_guard lock(mutex_);
            // The queues are emptied along with the line, so nothing pending is sent after a later
            // reopen.
            if (hangUpWanted_ && pty_.open()) {
                pty_.hangUp();
                queue_.clear();
                inbound_.clear();
                unwritten_.clear();
                hungUp = true;
            }
            if (pty_.open()) {
                // POLLOUT is asked for only with bytes pending; a master that is always writable
                // would otherwise wake the loop without pause.
                const short out = unwritten_.empty() ? 0 : POLLOUT;
                fds[1].fd = pty_.closeWatchFd();
                fds[2] = {pty_.masterFd(), static_cast<short>(POLLIN | out), 0};
            }
            std::optional<Clock::time_point> due = engine_.deadline();
            // While the pty refuses bytes, POLLOUT drives the loop. A send time already past would
            // give a zero timeout and spin.
            if (const auto next = queue_.nextDue(); next && unwritten_.empty()) {
                due = due ? std::min(*due, *next) : *next;
            }
            if (const auto next = inbound_.nextDue()) {
                due = due ? std::min(*due, *next) : *next;
            }
            // With no deadline the loop sleeps until a descriptor or wake() stirs it.
            if (due) {
                timeout = toTimespec(*due - Clock::now());
                timeoutPtr = &timeout;
            }
        }
        if (hungUp) {
            signalProgress(); // hangUp() waits for this; nothing else may wake the loop now
        }
        // EINTR just starts a new pass. Any other error ends the thread with stopping_ still
        // false.
        if (ppoll(fds, 3, timeoutPtr, nullptr) < 0 && errno != EINTR) {
            break;
        }
        // Drains the counter so the eventfd stops reporting readable.
        if (fds[0].revents & POLLIN) {
            std::uint64_t value;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &value, sizeof value);
        }
        // Only this thread closes the master, so reading it outside the lock is safe.
        long got = 0;
        // POLLHUP and POLLERR also lead to a read, so readSome reports -1 and the line is closed
        // below.
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            got = pty_.readSome(buffer.data(), buffer.size());
        }
        {
            std::lock_guard lock(mutex_);
            const Clock::time_point now = Clock::now();
            if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
                pty_.releaseClosed();
                engine_.bootloader().lineClosed();
            }
            if (got > 0) {
                const auto n = static_cast<std::size_t>(got);
                bytesReceived_ += n;
                // When adding would pass 1 MiB, the older half goes first. For example, 1,048,000
                // bytes plus 4096 drops 524,000.
                if (received_.size() + n > kReceivedLogLimit) {
                    received_.erase(received_.begin(),
                                    received_.begin() + static_cast<long>(received_.size() / 2));
                }
                received_.insert(received_.end(), buffer.begin(), buffer.begin() + got);
                // Records the parity only while the bootloader is active, and each letter only
                // once.
                if (engine_.bootloader().active() &&
                    paritiesInBootloader_.find(pty_.lineParity()) == std::string::npos) {
                    paritiesInBootloader_ += pty_.lineParity();
                }
                // Paced, each byte takes a byte time on its way, after the one before it.
                inbound_.push({buffer.begin(), buffer.begin() + got}, now);
            } else if (got < 0) {
                pty_.hangUp(); // the line is gone; with our own slave handle this is a fault
            }
            // Arrived bytes are answered first, then the engine's timed work runs, and everything
            // due is written in the same pass.
            takeArrived(now);
            queueReplies(engine_.tick(now), now);
            flushDue(now);
        }
        signalProgress();
    }
}

void Simulator::takeArrived(Clock::time_point now) {
    const std::vector<std::uint8_t> arrived = inbound_.takeDue(now);
    if (arrived.empty()) {
        return;
    }
    // A controller answers as its last byte comes in: on a paced line the reply starts when that
    // byte was due, not when this thread happened to wake.
    const Clock::time_point at = options_.pace ? inbound_.lastDue() : now;
    logChunk(at, true, arrived.data(), arrived.size());
    std::vector<Bytes> replies = engine_.receive(arrived.data(), arrived.size(), now);
    // Done once, and only when the first input yields a reply. The glued bytes are shaped as one
    // reply, so dropping it drops the version frame too.
    if (versionGlueDue_ && !replies.empty()) {
        // Just started: the version frame and the first reply leave in one piece.
        Bytes glued = versionFrame(static_cast<std::int8_t>(*options_.version));
        glued.insert(glued.end(), replies.front().begin(), replies.front().end());
        replies.front() = std::move(glued);
        versionGlueDue_ = false;
    }
    queueReplies(std::move(replies), at);
    // Fires once, after the first request the engine has counted. A just-started controller
    // already sent its version frame glued to the first reply.
    if (!announced_ && engine_.requestCount() > 0) {
        announced_ = true;
        if (options_.version && !options_.justStarted) {
            queueUnsolicited(versionFrame(static_cast<std::int8_t>(*options_.version)), now);
        }
        if (options_.caption) {
            queueUnsolicited(captionLine(*options_.caption), now);
        }
    }
}

void Simulator::logChunk(Clock::time_point at, bool fromProgram, const std::uint8_t* data,
                         std::size_t size) {
    // Capped by entry count: at 262,144 chunks the oldest 131,072 are removed.
    if (lineLog_.size() >= kLineLogLimit) {
        lineLog_.erase(lineLog_.begin(), lineLog_.begin() + kLineLogLimit / 2);
    }
    lineLog_.push_back({at, fromProgram, {data, data + size}});
}

void Simulator::queueReplies(std::vector<Bytes> replies, Clock::time_point now) {
    for (Bytes& reply : replies) {
        // shape may return nothing, and then the reply is dropped; otherwise its delay is added to
        // the send time.
        if (auto shaped = faults_.shape(std::move(reply))) {
            queue_.push(std::move(shaped->bytes), now + shaped->delay);
        }
    }
}

void Simulator::queueUnsolicited(Bytes bytes, Clock::time_point now) {
    if (!silent_) {
        // Suppressed while silent. Otherwise it is placed kUnsolicitedGap after everything already
        // queued.
        queue_.push(std::move(bytes), queue_.endTime(now) + kUnsolicitedGap);
    }
}

// Due bytes join the leftovers behind them, so their order holds. A write of 0 keeps everything
// for the next POLLOUT, and -1 discards it all. Only the part actually written is logged.
void Simulator::flushDue(Clock::time_point now) {
    const std::vector<std::uint8_t> due = queue_.takeDue(now);
    unwritten_.insert(unwritten_.end(), due.begin(), due.end());
    if (unwritten_.empty()) {
        return;
    }
    const long n = pty_.writeSome(unwritten_.data(), unwritten_.size());
    if (n < 0) {
        unwritten_.clear();
    } else {
        logChunk(now, false, unwritten_.data(), static_cast<std::size_t>(n));
        unwritten_.erase(unwritten_.begin(), unwritten_.begin() + n);
    }
}

// silent_ follows the new config, but options_.faults keeps its value from construction.
void Simulator::setFault(const FaultConfig& faults) {
    std::lock_guard lock(mutex_);
    faults_.configure(faults);
    engine_.bootloader().setFaults(faults.nakBlocks, faults.restartBlocks,
                                   faults.restartAlwaysFrom);
    silent_ = faults.silent;
}

// Without the thread the line is closed right here. With it, the loop does the closing and this
// call waits up to two seconds for it, ignoring whether that wait succeeded. hangUpWanted_ stays
// set, so the line stays closed.
void Simulator::hangUp() {
    if (!thread_.joinable()) {
        std::lock_guard lock(mutex_);
        pty_.hangUp();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        hangUpWanted_ = true;
    }
    wake();
    waitUntil(
        [this] {
            std::lock_guard lock(mutex_);
            return !pty_.open();
        },
        std::chrono::milliseconds(2000));
}

// wake comes after the lock is released, and makes the loop fold the new entry into its timeout.
void Simulator::sendVersionFrame(std::int8_t version) {
    {
        std::lock_guard lock(mutex_);
        queueUnsolicited(versionFrame(version), Clock::now());
    }
    wake();
}

void Simulator::sendCaption(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        queueUnsolicited(captionLine(text), Clock::now());
    }
    wake();
}

void Simulator::sendRaw(const std::vector<std::uint8_t>& bytes) {
    {
        std::lock_guard lock(mutex_);
        // Raw bytes skip the silent check and the gap and are due at once.
        queue_.push(bytes, Clock::now());
    }
    wake();
}

void Simulator::setStatus28(bool on) {
    std::lock_guard lock(mutex_);
    engine_.setStatus28(on);
}

void Simulator::setRpm(int rpm) {
    std::lock_guard lock(mutex_);
    // Advancing first means the time up to now runs at the old speed before the new one applies;
    // setPosition does the same.
    engine_.model().advanceTo(Clock::now());
    engine_.model().setRpm(rpm);
}

void Simulator::setInputs(std::uint8_t inputs) {
    std::lock_guard lock(mutex_);
    engine_.model().setInputs(inputs);
}

void Simulator::setSensorWarning(std::uint8_t bits) {
    std::lock_guard lock(mutex_);
    engine_.model().setSensorWarning(bits);
}

void Simulator::setPosition(std::int32_t counts) {
    std::lock_guard lock(mutex_);
    engine_.model().advanceTo(Clock::now());
    engine_.model().setPosition(counts);
}

void Simulator::setParameterWord(int index, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    engine_.model().setWord(index, value);
}

void Simulator::setAnswersBlockRead(bool on) {
    std::lock_guard lock(mutex_);
    engine_.model().setAnswersBlockRead(on);
}

void Simulator::setCorruptWord(std::optional<int> index) {
    std::lock_guard lock(mutex_);
    engine_.model().setCorruptWord(index);
}

std::uint16_t Simulator::parameterWord(int index) const {
    std::lock_guard lock(mutex_);
    return engine_.model().word(index);
}

std::int32_t Simulator::position() const {
    std::lock_guard lock(mutex_);
    return engine_.model().position();
}

bool Simulator::inBootloader() const {
    std::lock_guard lock(mutex_);
    return engine_.bootloader().active();
}

std::vector<std::uint8_t> Simulator::receivedImage() const {
    std::lock_guard lock(mutex_);
    return engine_.bootloader().image();
}

std::string Simulator::paritiesInBootloader() const {
    std::lock_guard lock(mutex_);
    return paritiesInBootloader_;
}

int Simulator::completedUpdates() const {
    std::lock_guard lock(mutex_);
    return engine_.bootloader().completedTransfers();
}

std::size_t Simulator::bytesReceived() const {
    std::lock_guard lock(mutex_);
    return bytesReceived_;
}

std::vector<std::uint8_t> Simulator::receivedBytes() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> Simulator::requests() const {
    std::lock_guard lock(mutex_);
    return {engine_.requests().begin(), engine_.requests().end()};
}

std::vector<Simulator::TimedRequest> Simulator::timedRequests() const {
    std::lock_guard lock(mutex_);
    std::vector<TimedRequest> timed;
    for (std::size_t i = 0; i < engine_.requests().size(); ++i) {
        // Pairs the requests and their times by index.
        timed.push_back({engine_.requests()[i], engine_.requestTimes()[i]});
    }
    return timed;
}

std::vector<Simulator::LineChunk> Simulator::lineLog() const {
    std::lock_guard lock(mutex_);
    return lineLog_;
}

std::size_t Simulator::requestCount() const {
    std::lock_guard lock(mutex_);
    return engine_.requestCount();
}

// bytesReceived_ and the recorded parities are kept, so the byte total counts from the start.
void Simulator::clearLog() {
    std::lock_guard lock(mutex_);
    received_.clear();
    lineLog_.clear();
    engine_.clearRequests();
}

} // namespace zuvo::sim
