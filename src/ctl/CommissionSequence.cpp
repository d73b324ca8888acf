/*
 * Runs one port's commissioning. A Sequence opens the port chosen by the plan's index and starts a
 * record with the recorder. It then runs backup, write, verify, the optional zero, sector-check,
 * test-data, the optional recording and report, stopping at the first step that does not pass.
 * Each step is timed and handed to ended, which appends it to the record, passes it to the
 * stepDone callback and turns a failure into the result's exit code and error. Steps share the
 * CtlSession and the backup, sector check and recording kept by earlier steps, so the order
 * matters. The record is finished whatever the outcome, and a run that passed every step but
 * cannot be recorded is refused.
 */
#include "ctl/CommissionSequence.h"

#include "ctl/CtlOutput.h"
#include "ctl/CtlRecording.h"
#include "ctl/CtlRecords.h"
#include "ctl/CtlSession.h"
#include "ctl/CtlSteps.h"
#include "params/ParameterComparison.h"
#include "params/ParameterValues.h"
#include "records/RunFields.h"
#include "records/RunOrigin.h"
#include "records/RunRecorder.h"
#include "records/WriteRecording.h"
#include "report/ReportContent.h"
#include "report/ReportPdf.h"
#include "session/BlockTransfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace zuvo {

namespace {

int codeOfOutcome(RunOutcome outcome) {
    // Skipped counts as done. NoAnswer, Incomplete and any value outside the switch give
    // ExitNoAnswer. This roughly reverses outcomeOfExitCode, but Skipped and Incomplete do not
    // come back from it.
    switch (outcome) {
    case RunOutcome::Passed:
    case RunOutcome::Skipped:
        return ExitDone;
    case RunOutcome::CheckFailed:
        return ExitCheckFailed;
    case RunOutcome::Refused:
        return ExitUsage;
    case RunOutcome::NoAnswer:
    case RunOutcome::Incomplete:
        break;
    }
    return ExitNoAnswer;
}

// How a step ended, before its name and time are added.
struct StepEnd {
    // A StepEnd passes unless the step says otherwise.
    RunOutcome outcome = RunOutcome::Passed;
    QString text;
    QJsonObject values = {};
};

StepEnd failed(const CtlFailure& failure) {
    // The outcome comes from the failure's exit code, so a usage failure is recorded as refused
    // and any unknown code as no answer.
    return {outcomeOfExitCode(failure.code), failure.text};
}

// A name for the report that no file in the folder has yet.
QString freeReportPath(const QString& folder, const QString& serial, const QDateTime& time) {
    const QString name = reportFileName(serial, time);
    QString path = QDir(folder).filePath(name);
    // Inserts -2, -3, ... before ".pdf" until the name is free; chopped(4) removes ".pdf". If
    // "A1_x.pdf" exists, "A1_x-2.pdf" is tried next.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = QDir(folder).filePath(name.chopped(4) + QStringLiteral("-%1.pdf").arg(n));
    }
    return path;
}

class Sequence {
public:
    // Holds references to the plan, the recorder and the stepDone callback, so it must not outlive
    // them; runCommissionSequence uses it only as a temporary.
    Sequence(const CommissionPlan& plan, int index, RunRecorder& recorder,
             const std::function<void(const RunStep&)>& stepDone)
        : plan_(plan), index_(index), recorder_(recorder), stepDone_(stepDone) {}

    CommissionResult run();

private:
    // Runs `body` as the step `name`; false when it did not pass (the run ends).
    template <typename Body> bool step(const QString& name, Body body) {
        // The start time is taken in UTC for the record, and the duration comes from a monotonic
        // clock, so a change of wall-clock time does not skew it.
        const QDateTime started = QDateTime::currentDateTimeUtc();
        QElapsedTimer clock;
        clock.start();
        StepEnd end = body();
        return ended({name, end.outcome, started, clock.elapsed(), end.text, end.values});
    }
    bool ended(const RunStep& step);

    StepEnd backup();
    bool writeAndVerify();
    StepEnd zero();
    StepEnd sectorCheck();
    StepEnd testData();
    StepEnd recording();
    StepEnd report();

    const CommissionPlan& plan_;
    const int index_;
    RunRecorder& recorder_;
    const std::function<void(const RunStep&)>& stepDone_;
    CtlSession session_;
    CommissionResult result_;
    // Refers into result_. run() moves result_ out when it returns, so record_ must not be used
    // after that.
    RunRecord& record_ = result_.record;
    // Filled by earlier steps for later ones: backup_ by backup for the write, and sectorCheck_
    // and recording_ for the report.
    std::optional<BlockBackupResult> backup_;
    std::optional<SectorCheck> sectorCheck_;
    std::optional<CtlRecording> recording_;
};

bool Sequence::ended(const RunStep& step) {
    // Every step is recorded and reported, passed or not, before the run decides whether to go on.
    record_.steps << step;
    if (stepDone_) {
        stepDone_(step);
    }
    if (step.outcome == RunOutcome::Passed) {
        return true;
    }
    // Only the first failure reaches this point, because the run stops after it; its exit code and
    // error are the run's.
    result_.exitCode = codeOfOutcome(step.outcome);
    result_.error = QStringLiteral("%1 failed: %2").arg(step.name, oneLine(step.text));
    // Set only after the backup step saved its file, so an error after that point tells where the
    // block from before the run is.
    if (!record_.backupPath.isEmpty()) {
        result_.error += QStringLiteral(" The block from before the run is saved in %1.")
                             .arg(QDir::toNativeSeparators(record_.backupPath));
    }
    return false;
}

StepEnd Sequence::backup() {
    if (auto failure = session_.openChosen(QStringLiteral("commission"))) {
        return failed(*failure);
    }
    if (auto failure = session_.readBlock()) {
        return failed(*failure);
    }
    // The words read go into the record as blockBefore before the backup file is written, so they
    // are recorded even if the backup fails.
    const std::vector<std::uint16_t>& words = session_.block().words;
    record_.blockBefore = runWords(words);
    backup_ = backUpBlock(session_.exchange(), session_.block(), backupTargetOf(session_.link()));
    if (!backup_->ok()) {
        // The folder or the disk, not the controller: nothing was sent.
        return {RunOutcome::Refused,
                QStringLiteral("the block was read, but ") + oneLine(backup_->problem)};
    }
    record_.backupPath = backup_->path;
    return {RunOutcome::Passed,
            QStringLiteral("%1 words read and saved in %2")
                .arg(words.size())
                .arg(QDir::toNativeSeparators(backup_->path)),
            {{"words", static_cast<int>(words.size())}, {"path", backup_->path}}};
}

// The send and its read-back are one transfer; each is a step of its own, timed apart.
bool Sequence::writeAndVerify() {
    const WordsToSend send = blockSend(*plan_.target.sendBlock, session_.block().extraWordCount);
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QElapsedTimer clock;
    clock.start();
    qint64 lastAckMs = 0;
    TransferResult result;
    {
        // The InterruptWatch lives only for the transfer, and the stop callback asks it whether to
        // stop sending.
        InterruptWatch interrupt;
        result = sendBackedUp(session_.exchange(), *backup_, send,
                              {.verify = true,
                               .beforeFirstWord = {},
                               .stop = [&interrupt] { return interrupt.interrupted(); },
                               .wordAcknowledged = [&](int, int) { lastAckMs = clock.elapsed(); }});
    }
    const qint64 totalMs = clock.elapsed();
    const QString file = QFileInfo(plan_.target.path).fileName();
    // Any outcome other than NotSent or PartlySent means every word went out, even when the
    // read-back differs or fails; those cases show in the verify step instead.
    const bool allSent =
        result.outcome != TransferOutcome::NotSent && result.outcome != TransferOutcome::PartlySent;
    QString writeText = oneLine(result.text);
    if (result.outcome == TransferOutcome::PartlySent) {
        writeText += QStringLiteral(" Run zuvoctl restore %1 to put it back.")
                         .arg(QDir::toNativeSeparators(result.backup.path));
    }
    // When every word was sent, the write lasts until the last acknowledgement; otherwise the
    // whole transfer's time is the write's. With 2300 ms in all and the last ack at 2130 ms, the
    // write takes 2130 ms and the verify starts 2130 ms in and lasts 170 ms.
    const RunStep write{QStringLiteral("write"),
                        allSent ? RunOutcome::Passed : RunOutcome::NoAnswer,
                        started,
                        allSent ? lastAckMs : totalMs,
                        allSent ? QStringLiteral("%1 words of %2 sent, each acknowledged")
                                      .arg(result.sent.acknowledged)
                                      .arg(file)
                                : writeText,
                        {{"words", result.sent.acknowledged}, {"file", plan_.target.path}}};
    if (!ended(write)) {
        return false;
    }
    RunStep verify{QStringLiteral("verify"), RunOutcome::Passed, started.addMSecs(lastAckMs),
                   totalMs - lastAckMs,      QString(),          {}};
    switch (result.outcome) {
    case TransferOutcome::Verified:
        verify.text = QStringLiteral("the block read back holds the %1 words sent")
                          .arg(result.sent.acknowledged);
        break;
    case TransferOutcome::Differs:
        verify.outcome = RunOutcome::CheckFailed;
        verify.text = oneLine(differencesText(result.comparison));
        break;
    // Any other outcome means the read-back did not come through, so verify counts as no answer
    // and shows the transfer's own text.
    default:
        verify.outcome = RunOutcome::NoAnswer;
        verify.text = oneLine(result.text);
        break;
    }
    // The read-back is recorded as blockAfter even when it differs from what was sent.
    if (result.readBack) {
        record_.blockAfter = runWords(result.readBack->words);
        verify.values = {{"words", static_cast<int>(result.readBack->words.size())}};
        // The zero position, the recording and the report go by the block now on the controller.
        if (result.outcome == TransferOutcome::Verified) {
            session_.useBlock(*result.readBack);
        }
    }
    return ended(verify);
}

StepEnd Sequence::zero() {
    // This step runs only when --zero was given, and the direction is the one the plan holds.
    const ZeroSetting zero = setZeroPosition(session_, plan_.zeroCounterClockwise);
    if (zero.failure) {
        return failed(*zero.failure);
    }
    return {RunOutcome::Passed,
            zeroText(zero),
            {{"angle_counts", static_cast<int>(zero.angle)},
             {"direction", zero.counterClockwise ? "ccw" : "cw"},
             {"word", zero.word}}};
}

StepEnd Sequence::sectorCheck() {
    const SectorReading reading = readSectorCheck(session_);
    if (!reading.check) {
        return failed(*reading.failure);
    }
    sectorCheck_ = reading.check;
    const auto& sectors = reading.check->sectors;
    // The smallest sector is taken over every sector except the first and the last.
    const std::int32_t smallest = *std::min_element(sectors.begin() + 1, sectors.end() - 1);
    return {reading.check->passed ? RunOutcome::Passed : RunOutcome::CheckFailed,
            QStringLiteral("%1: the smallest sector is %2 degrees (more than %3 wanted)")
                .arg(reading.check->passed ? QStringLiteral("passed") : QStringLiteral("failed"))
                .arg(smallest)
                .arg(kMinSectorDegrees),
            sectorCheckJson(reading)};
}

StepEnd Sequence::testData() {
    const TestDataReading text = readTestData(session_);
    if (!text.lines) {
        return failed(*text.failure);
    }
    return {RunOutcome::Passed,
            QStringLiteral("%1 lines read").arg(text.lines->size()),
            {{"lines", QJsonArray::fromStringList(*text.lines)}}};
}

StepEnd Sequence::recording() {
    // Samples are kept even when the recording fails, so the values always give the count and the
    // time of the last sample. A last sample at 59875 ms gives 59.875 s, shown as "59.9 s".
    recording_ = recordPositions(session_, *plan_.recordSeconds);
    const PositionRecord& samples = recording_->record;
    const double seconds = samples.count() > 0
                               ? static_cast<double>(samples.timeMs(samples.count() - 1)) / 1000.0
                               : 0.0;
    const QJsonObject values{{"samples", samples.count()}, {"seconds", seconds}};
    if (recording_->failure) {
        return {outcomeOfExitCode(recording_->failure->code), recording_->failure->text, values};
    }
    return {RunOutcome::Passed,
            QStringLiteral("%1 samples over %2 s")
                .arg(samples.count())
                .arg(QString::number(seconds, 'f', 1)),
            values};
}

StepEnd Sequence::report() {
    const ParameterBlockReply& block = session_.block();
    // Uses the session's current block, which after a verified write is the block read back.
    CommissioningReport report = sessionReport(session_, block, sectorCheck_);
    report.lastBackupFile = QFileInfo(record_.backupPath).fileName();
    report.site = plan_.site;
    report.cylinderSerial = record_.unitSerial;
    report.technician = record_.operatorName;
    if (recording_) {
        // The recording joins the report only when the block's values give a geometry; otherwise
        // the report has none.
        if (const std::optional<Geometry> geometry = valuesGeometry(blockValues(block.words))) {
            report.recording = reportSamples(recording_->record, *geometry);
        }
    }
    // The file is named by the report's own creation time.
    const QString path = freeReportPath(plan_.reportFolder, record_.unitSerial, report.createdAt);
    const ReportWriteResult written = writeReportPdf(report, path);
    if (!written.ok) {
        return {RunOutcome::Refused, written.error};
    }
    record_.reportPath = path;
    // The hash is taken from the file as written and kept in the record.
    record_.reportHash = fileHash(path);
    return {RunOutcome::Passed,
            QStringLiteral("written to %1").arg(QDir::toNativeSeparators(path)),
            {{"path", path}, {"sha256", record_.reportHash}}};
}

CommissionResult Sequence::run() {
    const StationPort& port = plan_.ports[index_];
    CtlArguments arguments;
    arguments.command = QStringLiteral("commission");
    // An empty option leaves the choice to the stored port.
    if (!port.option.isEmpty()) {
        arguments.values[port.option] = port.value;
    }
    // A port that cannot be chosen ends the run before any record is begun, so such a run leaves
    // no record.
    if (auto failure = session_.choosePort(arguments)) {
        result_.exitCode = failure->code;
        result_.error = failure->text;
        return std::move(result_);
    }
    result_.port = session_.portJson();
    record_ = ctlWriteRecord(session_, QStringLiteral("commission"));
    record_.port = session_.portName();
    record_.unitSerial = plan_.serials[index_];
    // An empty --operator keeps whatever operator name ctlWriteRecord filled in.
    if (!plan_.operatorName.isEmpty()) {
        record_.operatorName = plan_.operatorName;
    }
    record_.site = plan_.site;
    record_.order = plan_.order;
    setTargetFile(record_, plan_.target.path);
    QString why;
    // The run only starts when begin returns an id, so nothing is sent to a controller whose run
    // cannot be recorded.
    const QString id = recorder_.begin(record_, &why);
    if (id.isEmpty()) {
        result_.exitCode = ExitUsage;
        result_.error =
            QStringLiteral("the run is not started: it cannot be recorded: %1").arg(why);
        return std::move(result_);
    }
    // Each step runs only when every one before it passed.
    const bool passed =
        step(QStringLiteral("backup"), [this] { return backup(); }) && writeAndVerify() &&
        (!plan_.zeroCounterClockwise || step(QStringLiteral("zero"), [this] { return zero(); })) &&
        step(QStringLiteral("sector-check"), [this] { return sectorCheck(); }) &&
        step(QStringLiteral("test-data"), [this] { return testData(); }) &&
        (!plan_.recordSeconds ||
         step(QStringLiteral("recording"), [this] { return recording(); })) &&
        step(QStringLiteral("report"), [this] { return report(); });
    // The firmware version and end time are taken after the last step that ran, whether the run
    // passed or not.
    record_.firmwareVersion = session_.firmwareVersion();
    record_.endedUtc = QDateTime::currentDateTimeUtc();
    // A failed run's outcome comes from its exit code, so Skipped and Incomplete never reach the
    // record here.
    record_.outcome = passed ? RunOutcome::Passed : outcomeOfExitCode(result_.exitCode);
    const RecordResult recorded = recorder_.finish(id, record_);
    result_.recorded = recorded.recorded;
    result_.runId = recorded.runId;
    result_.recordedText = recorded.text;
    // A cylinder must not leave the line without its record.
    if (!recorded.recorded && passed) {
        result_.exitCode = ExitUsage;
        result_.error = QStringLiteral("every step passed, but the run could not be recorded: ") +
                        recorded.text;
    }
    return std::move(result_);
}

} // namespace

// Any code other than the three named here is read as no answer.
RunOutcome outcomeOfExitCode(int code) {
    switch (code) {
    case ExitDone:
        return RunOutcome::Passed;
    case ExitCheckFailed:
        return RunOutcome::CheckFailed;
    case ExitUsage:
        return RunOutcome::Refused;
    default:
        return RunOutcome::NoAnswer;
    }
}

CommissionResult runCommissionSequence(const CommissionPlan& plan, int index, RunRecorder& recorder,
                                       const std::function<void(const RunStep&)>& stepDone) {
    // index must be a valid position in both ports and serials, which readCommissionPlan keeps at
    // the same length.
    return Sequence(plan, index, recorder, stepDone).run();
}

} // namespace zuvo
