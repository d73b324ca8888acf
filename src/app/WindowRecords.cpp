#include "app/WindowRecords.h"

#include "app/PollCycle.h"
#include "records/RunOrigin.h"
#include "records/WriteRecording.h"
#include "session/Link.h"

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
    const RecordResult result = recordWrite(QString(), record);
    if (!result.recorded || result.pending) {
        poll.showStatus(QLatin1Char(' ') + result.text + QLatin1Char(' '));
    }
}

} // namespace zuvo
