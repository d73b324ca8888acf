#pragma once
// What zuvoctl says: results on stdout, one-line errors on stderr, the progress of long
// commands (a bar on a terminal, plain lines otherwise), and Ctrl-C, SIGTERM and SIGHUP turned
// into an event the waits wake on.

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

namespace zuvo {

void print(FILE* to, const QString& text);
// `object` on stdout: indented, or on one line (JSON Lines) when `oneLine`.
void printJson(const QJsonObject& object, bool oneLine = false);

// Adds every field of `fields` to `into`.
void insertFields(QJsonObject& into, const QJsonObject& fields);
// "zuvoctl: <text>" on stderr; returns `code`.
int fail(int code, const QString& text);
// Several lines made one, for stderr.
QString oneLine(const QString& text);

bool isTerminal(FILE* stream);

// Where a command writes its file: the path given with -o, or standard output for "-". The
// file's writers write to path(), a temporary file for standard output, and finish() copies that
// out; messages then go to stderr, so that stdout holds the file alone.
class OutputTarget {
public:
    explicit OutputTarget(const QString& given);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    bool toStdout() const { return toStdout_; }
    // False when the temporary folder for standard output cannot be made.
    bool ok() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }
    // "standard output" or the path as the user's system writes it.
    QString shownName() const;
    // Where the command's messages go.
    FILE* messages() const { return toStdout_ ? stderr : stdout; }
    // Copies the written file to standard output; true when there is nothing to copy.
    bool finish();

private:
    bool toStdout_ = false;
    QString path_;
    QString folder_; // the temporary folder for standard output
};

// Progress of a count towards a maximum: a bar redrawn in place on a terminal, otherwise a line
// at every tenth and at the end.
class ProgressOutput {
public:
    explicit ProgressOutput(FILE* to);
    void update(std::uint64_t value, std::uint64_t maximum, const QString& unit);
    // A line of its own, the bar drawn again below it.
    void line(const QString& text);
    // Ends the bar's line.
    void finish();

private:
    FILE* to_;
    bool terminal_;
    bool barShown_ = false;
    int lastTenth_ = -1;
};

// SIGINT, SIGTERM and SIGHUP while it lives: the handler only writes a byte to a pipe; the event
// loop (every wait of the link runs one) then calls `onInterrupt` once per signal.
class InterruptWatch {
public:
    explicit InterruptWatch(std::function<void()> onInterrupt = {});
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const { return interrupted_; }

private:
    struct Private;
    std::unique_ptr<Private> d_;
    bool interrupted_ = false;
};

} // namespace zuvo
