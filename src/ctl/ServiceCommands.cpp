// zuvoctl zero, test-data, sector-check and record: the service functions of the window.

#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "ctl/CtlRecording.h"
#include "ctl/CtlRecords.h"
#include "ctl/CtlSession.h"
#include "ctl/CtlSteps.h"
#include "params/FileNumber.h"
#include "params/FileReplace.h"
#include "params/OutputFileCheck.h"
#include "records/RunOrigin.h"
#include "service/PositionRecord.h"
#include "service/RecordingFile.h"
#include "service/SampleExport.h"
#include "session/EventWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

namespace zuvo {

// Sets the zero position after reading the block, keeps a run record of the write and prints the
// result. A direction that does not parse ends the command before any port is opened.
int runZero(const CtlArguments& arguments) {
    // The window takes the direction from its page; here it is named, or the block's stays.
    const ZeroDirection direction =
        parseZeroDirection(arguments.value(QStringLiteral("--direction")));
    if (!direction.ok) {
        return fail(ExitUsage, QStringLiteral("bad direction: %1 (give cw or ccw)")
                                   .arg(arguments.value(QStringLiteral("--direction"))));
    }
    CtlSession session;
    if (const auto failure = session.openAndReadBlock(arguments)) {
        return fail(*failure);
    }
    RunRecord record = ctlWriteRecord(session, QStringLiteral("zero"));
    // The record keeps the block's words as they were read before the zero is set.
    record.blockBefore = runWords(session.block().words);
    std::optional<WriteRun> run;
    // The run record is begun only from inside setZeroPosition, when it calls this callback. If it
    // never calls it, run stays empty and no record is finished or kept.
    const ZeroSetting zero = setZeroPosition(session, direction.counterClockwise, [&] {
        run.emplace(beginCtlRecord(arguments, record));
    });
    if (run) {
        // A failure marks the run NoAnswer with "not acknowledged", otherwise Passed. Either way,
        // angle and word are stored as ints in the details.
        finishSingleWrite(record, zero.failure ? RunOutcome::NoAnswer : RunOutcome::Passed,
                          zero.failure ? QStringLiteral("not acknowledged")
                                       : QStringLiteral("acknowledged"),
                          {{QStringLiteral("angle"), int(zero.angle)},
                           {QStringLiteral("counter_clockwise"), zero.counterClockwise},
                           {QStringLiteral("word"), int(zero.word)}});
        keepCtlRecord(*run, record);
    }
    // The record is kept before the failure is returned, so an unacknowledged zero still leaves a
    // run record.
    if (zero.failure) {
        return fail(*zero.failure);
    }
    print(stdout, zeroText(zero) + QLatin1Char('\n'));
    return ExitDone;
}

// Opens the port without reading the block and prints the controller's test data. Under --json it
// is one object with a lines array; otherwise it is plain lines.
int runTestData(const CtlArguments& arguments) {
    CtlSession session;
    if (const auto failure = session.open(arguments)) {
        return fail(*failure);
    }
    const TestDataReading text = readTestData(session);
    // An empty lines field is taken as a failure: that failure is returned and nothing is printed.
    if (!text.lines) {
        return fail(*text.failure);
    }
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonObject out = session.portJson();
        out.insert("lines", QJsonArray::fromStringList(*text.lines));
        printJson(out);
    } else {
        print(stdout, text.lines->join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    return ExitDone;
}

// Prints the sector check as a table or, with the port fields, as JSON. The exit status follows
// the verdict in both forms and is ExitCheckFailed when the check did not pass.
int runSectorCheck(const CtlArguments& arguments) {
    CtlSession session;
    if (const auto failure = session.open(arguments)) {
        return fail(*failure);
    }
    const SectorReading reading = readSectorCheck(session);
    if (!reading.check) {
        return fail(*reading.failure);
    }
    const SectorCheck& check = *reading.check;
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonObject out = session.portJson();
        insertFields(out, sectorCheckJson(reading));
        printJson(out);
    } else {
        // A copy of the table is changed, each tab becoming one space, so the check itself stays
        // as read.
        QStringList lines = check.table;
        for (QString& line : lines) {
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
        print(stdout, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        print(stdout, check.passed ? QStringLiteral("Verdict: passed\n")
                                   : QStringLiteral("Verdict: failed\n"));
    }
    return check.passed ? ExitDone : ExitCheckFailed;
}

namespace {

// The file `record` writes: the window's recording file, or every reply as samples.
QByteArray recordingContent(const CtlRecording& recording, const CtlSession& session, bool csv,
                            bool json) {
    // CSV is looked at first, and runRecord refuses --csv together with --json. Samples are timed
    // from recording.start. Without either flag the position record is written as text with the
    // file decimal separator.
    if (csv) {
        return sampleCsvText(recording.samples, recording.start);
    }
    if (json) {
        QJsonObject out = session.portJson();
        insertFields(out, samplesJson(recording.samples, recording.start));
        return QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n';
    }
    return recordingText(recording.record, fileDecimalSeparator());
}

} // namespace

// Every argument and the output path are checked before the port is opened. Whatever was recorded
// is written even if the controller stopped answering, and the exit status still reports that
// failure.
int runRecord(const CtlArguments& arguments) {
    const std::optional<int> seconds = parseSeconds(arguments.value(QStringLiteral("--seconds")));
    if (!seconds) {
        return fail(ExitUsage, QStringLiteral("record needs --seconds N (1 to 86400)"));
    }
    const bool csv = arguments.has(QStringLiteral("--csv"));
    const bool json = arguments.has(QStringLiteral("--json"));
    if (csv && json) {
        return fail(ExitUsage, QStringLiteral("record writes --csv or --json, not both"));
    }
    const bool samples = csv || json;
    // The default name carries the time of saving; its folder is known now. Samples go to
    // standard output unless -o names a file.
    const QString given = arguments.value(QStringLiteral("-o"));
    // With -o the given path is used as it is. Otherwise samples go to "-" and the position record
    // goes to a name built from the current time in the current folder.
    const auto outputPath = [&given, samples] {
        if (!given.isEmpty()) {
            return given;
        }
        return samples ? QStringLiteral("-")
                       : QDir::current().filePath(recordingFileName(QTime::currentTime()));
    };
    // Before the port and the recording: minutes of travel are not recorded for nothing.
    const QString planned = outputPath();
    // Standard output needs no writable file, so "-" skips the check.
    if (const OutputFileCheck output = checkOutputFile(planned);
        planned != QLatin1String("-") && !output.ok()) {
        return fail(ExitUsage, unwritableFileText(QStringLiteral("recording"), planned, output));
    }
    CtlSession session;
    if (const auto opened = session.openAndReadBlock(arguments)) {
        return fail(*opened);
    }
    const CtlRecording recording =
        recordPositions(session, *seconds, samples ? RecordSamples::Yes : RecordSamples::No);
    const PositionRecord& record = recording.record;
    const std::optional<CtlFailure>& failure = recording.failure;
    // An invalid start means no recording began, so its failure is returned and no file is
    // written.
    if (!recording.start.isValid()) {
        return fail(*failure);
    }

    // What was recorded is kept, also when the controller fell silent or the port went away.
    OutputTarget target(outputPath());
    const FileReplace written =
        target.ok() ? replaceFile(target.path(), recordingContent(recording, session, csv, json))
                    : FileReplace{FileReplace::Outcome::NotCreated,
                                  QStringLiteral("no temporary file for standard output")};
    if (!written.ok()) {
        return fail(ExitUsage, QStringLiteral("cannot write the recording %1: %2")
                                   .arg(QDir::toNativeSeparators(target.path()), written.error));
    }
    if (!target.finish()) {
        return fail(ExitUsage, QStringLiteral("cannot write the recording to standard output"));
    }
    // With samples, the span runs from the first to the last sample's time. Otherwise it is the
    // last record's time in ms divided by 1000; for example, 59800 ms is shown as 59.8 s.
    const double durationS = samples
                                 ? recording.samples.back().timeS - recording.samples.front().timeS
                                 : static_cast<double>(record.timeMs(record.count() - 1)) / 1000.0;
    const qsizetype count =
        samples ? static_cast<qsizetype>(recording.samples.size()) : record.count();
    // The line is marked as stopped early when the recording was interrupted or a failure came.
    print(target.messages(),
          QStringLiteral("%1 samples over %2 s written to %3%4\n")
              .arg(count)
              .arg(QString::number(durationS, 'f', 1))
              .arg(target.shownName())
              .arg(recording.interrupted || failure ? QStringLiteral(" (stopped early)")
                                                    : QString()));
    return failure ? fail(*failure) : ExitDone;
}

} // namespace zuvo
