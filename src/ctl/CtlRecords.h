#pragma once
// Every write of zuvoctl is recorded: the run of one step, kept in the store of --db (else the
// settings', else the user's file). A recording that fails is said on stderr and never changes
// the command's outcome.

#include "ctl/CtlArguments.h"
#include "ctl/CtlSession.h"
#include "records/RunRecord.h"

namespace zuvo {

// A new run of `kind` on the session's port and controller.
RunRecord ctlWriteRecord(const CtlSession& session, const QString& kind);

// Keeps `record`; says on stderr when it was not kept, or kept only locally.
void keepCtlRecord(const CtlArguments& arguments, RunRecord& record);

} // namespace zuvo
