#pragma once
// The record of a single write to a controller (send, restore, zero, calibration, module
// replacement, firmware update), the same for zuvoctl and the window: its blocks and backup
// from the block transfer, and keeping it without ever failing the write.

#include "records/RunRecorder.h"
#include "session/BlockTransfer.h"

#include <memory>

namespace zuvo {

// What a block transfer ended as, for the record.
RunOutcome transferRunOutcome(const TransferResult& result);

// Ends `record` with the transfer: the block before (the backup's), the block read back, the
// backup's path, the one step with the transfer's text and outcome.
void finishTransferRecord(RunRecord& record, const TransferResult& result);

// The backup made before the write: its block as the block before, and its path.
void setBackup(RunRecord& record, const BlockBackupResult& backup);

// The file sent with its SHA-256.
void setTargetFile(RunRecord& record, const QString& path);

// A single write on record from before its first byte to its end: kept as an incomplete run
// when it starts and whole when it is over, so a program that dies in between leaves its run
// marked incomplete. Use it on one thread. Never throws, and never blocks longer than the
// server's connection timeout.
class WriteRun {
public:
    // Opens the store named by `dbOption` (else the settings', else the user's file) and keeps
    // `record` as begun. A store that cannot be used does not stop the write: `finish` says so.
    WriteRun(const QString& dbOption, RunRecord& record);
    ~WriteRun();
    WriteRun(WriteRun&&) noexcept;
    WriteRun& operator=(WriteRun&&) noexcept;

    // Keeps the whole run as `record` holds it now; the result's text says how it went, also
    // when the store could not be opened ("Not recorded: ...").
    RecordResult finish(const RunRecord& record);

private:
    std::unique_ptr<RunRecorder> recorder_;
    QString id_;      // empty when the beginning could not be kept
    QString problem_; // why the store could not be opened
};

} // namespace zuvo
