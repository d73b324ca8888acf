#pragma once
// Every write of the window is recorded (send, restore, zero, calibration, set position,
// firmware update): a run of one step on the link's port, kept in the settings' store (else
// the user's file). The run is begun as the write starts, so a window that dies mid-write leaves
// it marked incomplete, and finished when the write is over. Both are kept by one records thread,
// in the order asked, while the window goes on. A recording that fails is said on the status bar
// and never changes the write.

#include "records/RunRecord.h"

#include <memory>

namespace zuvo {

class Link;
class PollCycle;

// A new run of `kind` on the link's port and controller, with the block of this opening as the
// block before when there is one.
RunRecord windowWriteRecord(const Link& link, const QString& kind);

// A run the records thread has been asked to begin.
class WindowRun {
public:
    struct Kept;

private:
    friend WindowRun beginWindowRecord(const RunRecord& record);
    friend void keepWindowRecord(WindowRun& run, const RunRecord& record, PollCycle& poll);
    std::shared_ptr<Kept> kept_;
};

// Keeps `record` as begun, in the store the settings name now; call it just before the write's
// first byte.
WindowRun beginWindowRecord(const RunRecord& record);

// Keeps the whole of `run` as `record` holds it; says on the status bar when it was not kept or
// kept only locally.
void keepWindowRecord(WindowRun& run, const RunRecord& record, PollCycle& poll);

// Waits until the records thread has kept every run it was given; the program ends after it.
void waitForWindowRecords();

} // namespace zuvo
