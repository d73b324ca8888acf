/*
 * Holds zuvoctl's output helpers. Results go to stdout and one-line errors to stderr, each write
 * flushed at once. OutputTarget stages a "-" output in a temporary file that finish() copies out.
 * ProgressOutput redraws a bar on a terminal, or writes a line at each tenth when the stream is
 * not a terminal. InterruptWatch uses a pipe that is made once: the signal handler only writes a
 * byte to it, and a socket notifier on its read end lets the event loop drain it and set the flag.
 */
#include "ctl/CtlOutput.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zuvo {

namespace {

constexpr int kBarWidth = 40;

// Shared by every InterruptWatch and kept open once made; -1 means it was not made yet or could
// not be made.
int g_interruptPipe[2] = {-1, -1};

// Only write() is called, and errno is saved and restored so the interrupted code sees it
// unchanged. The write end is non-blocking, so a full pipe drops the byte instead of stalling the
// handler.
extern "C" void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_interruptPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

// The flush after every write keeps stdout and stderr text in order when both go to a pipe.
void print(FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

void insertFields(QJsonObject& into, const QJsonObject& fields) {
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        into.insert(field.key(), field.value());
    }
}

void printJson(const QJsonObject& object, bool oneLine) {
    // Qt writes numbers with a point whatever the locale says.
    QByteArray text =
        QJsonDocument(object).toJson(oneLine ? QJsonDocument::Compact : QJsonDocument::Indented);
    // Compact output has no trailing newline; adding one puts each object on its own line, as JSON
    // Lines needs.
    if (!text.endsWith('\n')) {
        text += '\n';
    }
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
}

int fail(int code, const QString& text) {
    print(stderr, QStringLiteral("zuvoctl: ") + oneLine(text) + QLatin1Char('\n'));
    return code;
}

// Example: "Port busy\n  try again\n \n" splits into "Port busy", "  try again" and " ". Trimming
// leaves "" for the last, which removeAll drops, giving "Port busy; try again".
QString oneLine(const QString& text) {
    QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
    }
    parts.removeAll(QString());
    return parts.join(QStringLiteral("; "));
}

bool isTerminal(FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

// The folder's auto-removal is turned off so the folder outlives the local object; the destructor
// removes it. If it cannot be made, path_ stays empty and ok() is false.
OutputTarget::OutputTarget(const QString& given) : toStdout_(given == QLatin1String("-")) {
    if (!toStdout_) {
        path_ = given;
        return;
    }
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("zuvoctl-XXXXXX")));
    if (folder.isValid()) {
        folder.setAutoRemove(false);
        folder_ = folder.path();
        path_ = QDir(folder_).filePath(QStringLiteral("output"));
    }
}

OutputTarget::~OutputTarget() {
    if (!folder_.isEmpty()) {
        QDir(folder_).removeRecursively();
    }
}

QString OutputTarget::shownName() const {
    return toStdout_ ? QStringLiteral("standard output") : QDir::toNativeSeparators(path_);
}

// Fails when the staged file cannot be opened, when fewer bytes than read reach stdout, or when
// the flush fails.
bool OutputTarget::finish() {
    if (!toStdout_) {
        return true;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = file.readAll();
    const bool written = std::fwrite(data.constData(), 1, static_cast<std::size_t>(data.size()),
                                     stdout) == static_cast<std::size_t>(data.size());
    return std::fflush(stdout) == 0 && written;
}

ProgressOutput::ProgressOutput(FILE* to) : to_(to), terminal_(isTerminal(to)) {}

void ProgressOutput::update(std::uint64_t value, std::uint64_t maximum, const QString& unit) {
    // A zero maximum would divide by zero, so nothing is shown. Value is clamped so the bar never
    // passes its width. Example: 37 of 100 gives tenth 3 and 37*40/100 = 14 '#' with 26 '.', and "
    // 37%" padded to three places.
    if (maximum == 0) {
        return;
    }
    value = std::min(value, maximum);
    const auto tenth = static_cast<int>(value * 10 / maximum);
    if (terminal_) {
        const auto filled = static_cast<int>(value * kBarWidth / maximum);
        print(to_, QStringLiteral("\r[%1%2] %3/%4 %5 %6%")
                       .arg(QString(filled, QLatin1Char('#')))
                       .arg(QString(kBarWidth - filled, QLatin1Char('.')))
                       .arg(value)
                       .arg(maximum)
                       .arg(unit)
                       .arg(value * 100 / maximum, 3));
        barShown_ = true;
    } else if (tenth != lastTenth_) {
        print(to_, QStringLiteral("%1/%2 %3 %4%\n")
                       .arg(value)
                       .arg(maximum)
                       .arg(unit)
                       .arg(value * 100 / maximum));
    }
    lastTenth_ = tenth;
}

void ProgressOutput::line(const QString& text) {
    if (barShown_) {
        // '\r' and the ANSI erase-to-end-of-line clear the bar, so the text takes its place; the
        // next update draws the bar below it.
        print(to_, QStringLiteral("\r\x1b[K"));
    }
    print(to_, text + QLatin1Char('\n'));
}

void ProgressOutput::finish() {
    if (barShown_) {
        print(to_, QStringLiteral("\n"));
        barShown_ = false;
    }
}

struct InterruptWatch::Private {
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
    struct sigaction oldHup {};
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : d_(std::make_unique<Private>()) {
    // The pipe is made only by the first watch. O_NONBLOCK lets the handler's write and the drain
    // loop never block. If pipe2 fails, no notifier or handlers are set and interrupted() stays
    // false.
    if (g_interruptPipe[0] < 0 && ::pipe2(g_interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_interruptPipe[0] = g_interruptPipe[1] = -1;
        return;
    }
    d_->notifier = std::make_unique<QSocketNotifier>(g_interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(d_->notifier.get(), &QSocketNotifier::activated, d_->notifier.get(),
                     [this, onInterrupt] {
                         char bytes[16];
                         // Reads until the pipe is empty so the notifier does not fire again for
                         // bytes already seen.
                         while (::read(g_interruptPipe[0], bytes, sizeof bytes) > 0) {
                         }
                         interrupted_ = true;
                         if (onInterrupt) {
                             onInterrupt();
                         }
                     });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls the signal interrupts instead of having them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &d_->oldInt);
    ::sigaction(SIGTERM, &action, &d_->oldTerm);
    // A closed terminal or an ended ssh session: the write still stops at a word boundary.
    ::sigaction(SIGHUP, &action, &d_->oldHup);
}

InterruptWatch::~InterruptWatch() {
    // Handlers are restored only if this watch installed them; the pipe stays open for the next
    // watch.
    if (d_->notifier) {
        ::sigaction(SIGINT, &d_->oldInt, nullptr);
        ::sigaction(SIGTERM, &d_->oldTerm, nullptr);
        ::sigaction(SIGHUP, &d_->oldHup, nullptr);
    }
}

} // namespace zuvo
