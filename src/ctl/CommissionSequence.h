#pragma once
// The line's sequence on one cylinder: the block read and backed up, the target file written and
// read back, the zero position (when asked), the sector check, the test data, a recording (when
// asked) and the commissioning report. Each step ends with a RunStep; the first that fails ends
// the run. The run is recorded: begun before the first step, finished after the last.

#include "ctl/CommissionPlan.h"
#include "records/RunRecord.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace zuvo {

class RunRecorder;

struct CommissionResult {
    RunRecord record;
    int exitCode = ExitDone;
    QString error;    // the one line of a run that did not pass; empty when it passed
    QJsonObject port; // "port" and "device", as every command's JSON has them
    bool recorded = false;
    QString runId;        // the record's id; empty when it was not kept
    QString recordedText; // how keeping the run went
};

// The outcome a run's exit status stands for: 0 passed, 3 check-failed, 2 refused, else no-answer.
RunOutcome outcomeOfExitCode(int code);

// Runs the sequence on the plan's port `index` with its serial number; `stepDone` hears each
// step as it ends. Needs a QGuiApplication (the report's fonts).
CommissionResult runCommissionSequence(const CommissionPlan& plan, int index, RunRecorder& recorder,
                                       const std::function<void(const RunStep&)>& stepDone);

} // namespace zuvo
