// zuvoctl commission: the line's sequence on one cylinder, or on several at once (one process per
// port, see CommissionStation), every run recorded.

#include "ctl/CommissionOutput.h"
#include "ctl/CommissionPlan.h"
#include "ctl/CommissionSequence.h"
#include "ctl/CommissionStation.h"
#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "records/RunRecorder.h"

namespace zuvo {

int runCommission(const CtlArguments& arguments) {
    const CommissionPlanRead read = readCommissionPlan(arguments);
    if (!read.plan) {
        return fail(ExitUsage, read.error);
    }
    const CommissionPlan& plan = *read.plan;
    // A run that cannot be recorded does not start; a station finds out before its first port.
    QString why;
    std::unique_ptr<RunRecorder> recorder = RunRecorder::open(plan.database, &why);
    if (!recorder) {
        return fail(ExitUsage, QStringLiteral("the run is not started: ") + why);
    }
    if (plan.ports.size() > 1) {
        recorder.reset();
        return runStation(plan);
    }
    const bool forStation = qEnvironmentVariableIsSet(kStationChildVariable);
    // Progress goes where a script does not parse it when the result is JSON.
    FILE* progress = plan.json ? stderr : stdout;
    const CommissionResult result =
        runCommissionSequence(plan, 0, *recorder, [&](const RunStep& step) {
            if (forStation) {
                printJson({{QStringLiteral("step"), stepJson(step)}}, true);
            } else {
                print(progress, stepLine(step) + QLatin1Char('\n'));
            }
        });
    if (forStation) {
        printJson({{QStringLiteral("run"), runJson(result)}}, true);
    } else if (plan.json) {
        printJson(runJson(result));
    } else if (result.exitCode == ExitDone) {
        print(stdout, QStringLiteral("%1 commissioned on %2; %3\n")
                          .arg(result.record.unitSerial, result.record.port, result.recordedText));
    }
    // A passed run that was not recorded has said so in its error.
    if (!result.recorded && !result.recordedText.isEmpty() &&
        result.record.outcome != RunOutcome::Passed) {
        print(stderr, QStringLiteral("zuvoctl: ") + result.recordedText + QLatin1Char('\n'));
    }
    return result.exitCode == ExitDone ? ExitDone : fail(result.exitCode, result.error);
}

} // namespace zuvo
