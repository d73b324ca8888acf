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

namespace zuvo {

RunRecord windowWriteRecord(const Link& link, const QString& kind) {
    const LinkSnapshot snapshot = link.snapshot();
    const std::uint8_t version = snapshot.state.FirmwareVersion;
    RunRecord record = newRunRecord(kind, QStringLiteral("zuvotool"), QStringLiteral(ZUVO_VERSION),
                                    snapshot.portNumber, link.devicePath(),
                                    version ? std::optional<std::uint8_t>(version) : std::nullopt);
    if (const auto block = link.blockOfThisOpening()) {
        record.blockBefore = QVector<quint16>(block->words.begin(), block->words.end());
    }
    return record;
}

void keepWindowRecord(RunRecord& record, PollCycle& poll) {
    // A plant server that does not answer holds a connection for seconds: the record is kept on
    // a worker while the window goes on, and the status bar hears when it was not kept whole.
    // The application waits for the workers before it ends, so no record is cut short.
    QPointer<QStatusBar> bar = poll.statusBar();
    // Where it goes is settled now, as the settings and the environment say at the write.
    QString target = readRecordsDatabase();
    if (target.trimmed().isEmpty()) {
        target = defaultRecordsFile();
    }
    QThreadPool::globalInstance()->start([record, bar, target]() mutable {
        const RecordResult result = recordWrite(target, record);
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

} // namespace zuvo
