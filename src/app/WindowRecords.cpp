#include "app/WindowRecords.h"

#include "app/PollCycle.h"
#include "records/RecordsLocation.h"
#include "records/RunOrigin.h"
#include "records/WriteRecording.h"
#include "session/Link.h"
#include "session/Settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusBar>
#include <QThreadPool>

#include <optional>

namespace zuvo {

// A run's store connection, opened by its beginning and used again by its end, on the records
// thread only.
struct WindowRun::Kept {
    std::optional<WriteRun> run;
};

namespace {

// One thread that never expires: a run's end follows its beginning on the same connection. A
// plant server that does not answer holds a connection for seconds; the window goes on meanwhile.
// The application owns it, so its last runs are kept while the database drivers are still there.
QThreadPool& recordsThread() {
    static QPointer<QThreadPool> thread;
    if (!thread) {
        thread = new QThreadPool(QCoreApplication::instance());
        thread->setMaxThreadCount(1);
        thread->setExpiryTimeout(-1);
    }
    return *thread;
}

} // namespace

RunRecord windowWriteRecord(const Link& link, const QString& kind) {
    const LinkSnapshot snapshot = link.snapshot();
    const std::uint8_t version = snapshot.state.FirmwareVersion;
    RunRecord record = newRunRecord(kind, QStringLiteral("zuvotool"), QStringLiteral(ZUVO_VERSION),
                                    snapshot.portNumber, link.devicePath(),
                                    version ? std::optional<std::uint8_t>(version) : std::nullopt);
    if (const auto block = link.blockOfThisOpening()) {
        record.blockBefore = runWords(block->words);
    }
    return record;
}

WindowRun beginWindowRecord(const RunRecord& record) {
    // Where it goes is settled now, as the settings and the environment say at the write.
    QString target = readRecordsDatabase();
    if (target.trimmed().isEmpty()) {
        target = defaultRecordsFile();
    }
    WindowRun begun;
    begun.kept_ = std::make_shared<WindowRun::Kept>();
    recordsThread().start([kept = begun.kept_, record, target] {
        RunRecord begin = record;
        kept->run.emplace(target, begin);
    });
    return begun;
}

void keepWindowRecord(WindowRun& run, const RunRecord& record, PollCycle& poll) {
    if (!run.kept_) {
        run = beginWindowRecord(record);
    }
    QPointer<QStatusBar> bar = poll.statusBar();
    recordsThread().start([kept = std::move(run.kept_), record, bar] {
        const RecordResult result = kept->run->finish(record);
        // The connection is closed on the thread that opened it.
        kept->run.reset();
        if (result.recorded && !result.pending) {
            return;
        }
        const QString text = QLatin1Char(' ') + result.text + QLatin1Char(' ');
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [bar, text] {
                if (bar) {
                    bar->showMessage(text);
                }
            },
            Qt::QueuedConnection);
    });
}

void waitForWindowRecords() {
    recordsThread().waitForDone();
}

} // namespace zuvo
