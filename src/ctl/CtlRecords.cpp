/*
 * Makes the run record of a zuvoctl command from its session and keeps it in the database named by
 * --db. keepCtlRecord finishes the run and writes to stderr only when the record was not stored or
 * is still pending.
 */
#include "ctl/CtlRecords.h"

#include "ctl/CtlOutput.h"
#include "records/RunOrigin.h"

namespace zuvo {

RunRecord ctlWriteRecord(const CtlSession& session, const QString& kind) {
    // A session without a port number is recorded as port 0.
    return newRunRecord(kind, QStringLiteral("zuvoctl"), QStringLiteral(ZUVO_VERSION),
                        session.portNumber().value_or(0), session.devicePath(),
                        session.firmwareVersion());
}

WriteRun beginCtlRecord(const CtlArguments& arguments, RunRecord& record) {
    return WriteRun(arguments.value(QStringLiteral("--db")), record);
}

void keepCtlRecord(WriteRun& run, const RunRecord& record) {
    const RecordResult result = run.finish(record);
    // A run on record says nothing: stdout is the command's result.
    if (!result.recorded || result.pending) {
        print(stderr, QStringLiteral("zuvoctl: ") + oneLine(result.text) + QLatin1Char('\n'));
    }
}

} // namespace zuvo
