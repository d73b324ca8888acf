#pragma once
// Every write of the window is recorded (send, restore, zero, calibration, set position,
// firmware update): a run of one step on the link's port, kept in the settings' store (else
// the user's file). A recording that fails is said on the status bar and never changes the
// write.

#include "records/RunRecord.h"

namespace zuvo {

class Link;
class PollCycle;

// A new run of `kind` on the link's port and controller, with the block of this opening as the
// block before when there is one.
RunRecord windowWriteRecord(const Link& link, const QString& kind);

// Keeps `record` without holding the window up; says on the status bar when it was not kept or
// kept only locally.
void keepWindowRecord(RunRecord& record, PollCycle& poll);

} // namespace zuvo
