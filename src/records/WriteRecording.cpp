/*
 * Maps a block transfer's result onto a run record and keeps each write on record through a
 * RunRecorder. WriteRun opens the store and begins the run in its constructor, and `finish` keeps
 * the completed record under the id that `begin` returned. A store that cannot be opened reports
 * why through `problem_`, and exceptions derived from std::exception are caught. Both become a
 * RecordResult whose text starts with "Not recorded: ", so the write itself goes on.
 */
#include "records/WriteRecording.h"

#include "records/RunFields.h"
#include "records/RunOrigin.h"

#include <QFileInfo>

#include <exception>

namespace zuvo {

namespace {

// An absent block gives an empty word list, so the record shows no block rather than failing.
QVector<quint16> wordsOf(const std::optional<ParameterBlockReply>& block) {
    return block ? runWords(block->words) : QVector<quint16>{};
}

QString notRecorded(const QString& why) {
    return QStringLiteral("Not recorded: ") + why;
}

} // namespace

RunOutcome transferRunOutcome(const TransferResult& result) {
    switch (result.outcome) {
    case TransferOutcome::Verified:
    case TransferOutcome::Sent:
        return RunOutcome::Passed;
    case TransferOutcome::Differs:
        return RunOutcome::CheckFailed;
    // Only a backup that read a block and then failed makes this Refused; a missing block counts
    // as no answer.
    case TransferOutcome::NotSent:
        // No backup: the folder, not the controller, stopped it.
        return result.backup.block && !result.backup.ok() ? RunOutcome::Refused
                                                          : RunOutcome::NoAnswer;
    // Partly sent and not verified fall through to NoAnswer below, as does any outcome not listed.
    case TransferOutcome::PartlySent:
    case TransferOutcome::NotVerified:
        break;
    }
    return RunOutcome::NoAnswer;
}

// The single step gets the outcome from transferRunOutcome and an extra field, words_acknowledged,
// taken from the transfer's sent count.
void finishTransferRecord(RunRecord& record, const TransferResult& result) {
    setBackup(record, result.backup);
    record.blockAfter = wordsOf(result.readBack);
    finishSingleWrite(record, transferRunOutcome(result), result.text,
                      {{QStringLiteral("words_acknowledged"), result.sent.acknowledged}});
}

void setBackup(RunRecord& record, const BlockBackupResult& backup) {
    record.blockBefore = wordsOf(backup.block);
    record.backupPath = backup.path;
}

void setTargetFile(RunRecord& record, const QString& path) {
    // An empty path is stored as it is; others are made absolute, so the record does not depend on
    // the working directory.
    record.targetFile = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    record.targetHash = fileHash(path);
}

// `open` reports its own failure through `problem_`; an exception clears `recorder_`, so `finish`
// takes the not-recorded path.
WriteRun::WriteRun(const QString& dbOption, RunRecord& record) {
    try {
        recorder_ = RunRecorder::open(dbOption, &problem_);
        if (recorder_) {
            // A beginning that cannot be kept leaves the whole run to `finish`.
            id_ = recorder_->begin(record);
        }
    } catch (const std::exception& error) {
        recorder_.reset();
        problem_ = QString::fromLocal8Bit(error.what());
    }
}

WriteRun::~WriteRun() = default;
WriteRun::WriteRun(WriteRun&&) noexcept = default;
WriteRun& WriteRun::operator=(WriteRun&&) noexcept = default;

// Without a recorder the result has no id and carries `problem_`; when the recorder throws, the
// result still carries `id_`.
RecordResult WriteRun::finish(const RunRecord& record) {
    if (!recorder_) {
        return {false, false, {}, notRecorded(problem_)};
    }
    try {
        return recorder_->finish(id_, record);
    } catch (const std::exception& error) {
        return {false, false, id_, notRecorded(QString::fromLocal8Bit(error.what()))};
    }
}

} // namespace zuvo
