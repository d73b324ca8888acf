#pragma once
// Every write of zuvoctl is recorded: the run of one step, kept in the store of --db (else the
// settings', else the user's file), begun before the first byte goes out so that a zuvoctl
// killed mid-write leaves its run marked incomplete. A recording that fails is said on stderr
// and never changes the command's outcome.

#include "ctl/CtlArguments.h"
#include "ctl/CtlSession.h"
#include "records/RunRecord.h"
#include "records/WriteRecording.h"

namespace zuvo {

// A new run of `kind` on the session's port and controller.
RunRecord ctlWriteRecord(const CtlSession& session, const QString& kind);

// Keeps `record` as begun, before the write's first byte.
WriteRun beginCtlRecord(const CtlArguments& arguments, RunRecord& record);

// Keeps the whole of `run` as `record` holds it; says on stderr when it was not kept, or kept
// only locally.
void keepCtlRecord(WriteRun& run, const RunRecord& record);

} // namespace zuvo
