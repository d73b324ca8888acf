#include "records/WriteRecording.h"

#include "records/RunFields.h"
#include "records/RunOrigin.h"

#include <QFileInfo>

#include <exception>

namespace zuvo {

namespace {

QVector<quint16> wordsOf(const std::optional<ParameterBlockReply>& block) {
    return block ? QVector<quint16>(block->words.begin(), block->words.end()) : QVector<quint16>{};
}

} // namespace

RunOutcome transferRunOutcome(const TransferResult& result) {
    switch (result.outcome) {
    case TransferOutcome::Verified:
    case TransferOutcome::Sent:
        return RunOutcome::Passed;
    case TransferOutcome::Differs:
        return RunOutcome::CheckFailed;
    case TransferOutcome::NotSent:
        // No backup: the folder, not the controller, stopped it.
        return result.backup.block && !result.backup.ok() ? RunOutcome::Refused
                                                          : RunOutcome::NoAnswer;
    case TransferOutcome::PartlySent:
    case TransferOutcome::NotVerified:
        break;
    }
    return RunOutcome::NoAnswer;
}

void finishTransferRecord(RunRecord& record, const TransferResult& result) {
    record.blockBefore = wordsOf(result.backup.block);
    record.blockAfter = wordsOf(result.readBack);
    record.backupPath = result.backup.path;
    finishSingleWrite(record, transferRunOutcome(result), result.text,
                      {{QStringLiteral("words_acknowledged"), result.sent.acknowledged}});
}

void setTargetFile(RunRecord& record, const QString& path) {
    record.targetFile = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    record.targetHash = fileHash(path);
}

RecordResult recordWrite(const QString& dbOption, RunRecord& record) {
    try {
        QString error;
        const auto recorder = RunRecorder::open(dbOption, &error);
        if (!recorder) {
            return {false, false, {}, QStringLiteral("Not recorded: ") + error};
        }
        return recorder->record(record);
    } catch (const std::exception& error) {
        return {false,
                false,
                {},
                QStringLiteral("Not recorded: ") + QString::fromLocal8Bit(error.what())};
    }
}

} // namespace zuvo
