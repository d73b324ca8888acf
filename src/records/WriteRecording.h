#pragma once
// The record of a single write to a controller (send, restore, zero, calibration, module
// replacement, firmware update), the same for zuvoctl and the window: its blocks and backup
// from the block transfer, and keeping it without ever failing the write.

#include "records/RunRecorder.h"
#include "session/BlockTransfer.h"

namespace zuvo {

// What a block transfer ended as, for the record.
RunOutcome transferRunOutcome(const TransferResult& result);

// Ends `record` with the transfer: the block before (the backup's), the block read back, the
// backup's path, the one step with the transfer's text and outcome.
void finishTransferRecord(RunRecord& record, const TransferResult& result);

// The file sent with its SHA-256.
void setTargetFile(RunRecord& record, const QString& path);

// Keeps `record` in the store named by `dbOption` (else the settings, else the user's file).
// Never throws and never blocks longer than the server's connection timeout; the result's text
// says how it went, also when the store could not be opened ("Not recorded: ...").
RecordResult recordWrite(const QString& dbOption, RunRecord& record);

} // namespace zuvo
