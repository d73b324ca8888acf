// zuvoctl zero, test-data, sector-check and record: the service functions of the window.

#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "ctl/CtlRecording.h"
#include "ctl/CtlSession.h"
#include "device/RequestFrames.h"
#include "device/SectorCheck.h"
#include "device/SectorStrip.h"
#include "params/FileNumber.h"
#include "params/FileReplace.h"
#include "params/OutputFileCheck.h"
#include "params/ParameterBlock.h"
#include "params/ParameterValues.h"
#include "service/PositionRecord.h"
#include "service/RecordingFile.h"
#include "service/SampleExport.h"
#include "service/TestData.h"
#include "session/EventWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace zuvo {

namespace {

// The rows of the sector table for scripts, in the table's order.
QJsonArray sectorRows(const SectorCheck& check) {
    static const char* const names[] = {"start",  "lead_1",    "overlap_1", "trail_1", "gap",
                                        "lead_2", "overlap_2", "trail_2",   "end"};
    static_assert(std::size(names) == std::tuple_size_v<decltype(check.sectors)>);
    QJsonArray rows;
    for (std::size_t i = 0; i < check.sectors.size(); ++i) {
        const std::int32_t degrees = check.sectors[i];
        rows.append(QJsonObject{{"sector", names[i]},
                                {"angle_deg", degrees},
                                {"flagged", degrees < kMinSectorDegrees},
                                {"passed", degrees > kMinSectorDegrees}});
    }
    return rows;
}

QJsonArray edgesJson(const EdgeTable& edges) {
    QJsonArray out;
    for (const std::int32_t degrees : edges) {
        out.append(degrees);
    }
    return out;
}

} // namespace

int runZero(const CtlArguments& arguments) {
    // The window takes the direction from its page; here it is named, or the block's stays.
    const QString direction = arguments.value(QStringLiteral("--direction")).toLower();
    if (!direction.isEmpty() && direction != QLatin1String("cw") &&
        direction != QLatin1String("ccw")) {
        return fail(ExitUsage, QStringLiteral("bad direction: %1 (give cw or ccw)")
                                   .arg(arguments.value(QStringLiteral("--direction"))));
    }
    CtlSession session;
    if (const auto failure = session.openAndReadBlock(arguments)) {
        return fail(*failure);
    }
    Exchange& exchange = session.exchange();
    // The angle the compass shows now, as the window takes it.
    const LinkAnswer<LiveStatus> status =
        session.ask([](Exchange& e) { return e.requestStatus(kCtlReplyWaitMs); });
    if (!status.value || !status.value->winkelDigit) {
        const CtlFailure none = session.noAnswer(status.result, QStringLiteral("sensor angle"));
        return fail(none);
    }
    ParameterBlock block;
    block.storeReceivedWords(session.block().words);
    const bool counterClockwise =
        direction.isEmpty() ? !receivedValues(block).clockwise : direction == QLatin1String("ccw");
    const std::uint32_t angle = std::min<std::uint32_t>(*status.value->winkelDigit, 1023);
    const std::uint16_t word = zeroPositionWord(angle, counterClockwise);
    const LinkResult sent = exchange.sendAndWaitForAck(writeWordFrame(kZeroWordIndex, word));
    if (sent != LinkResult::Acknowledged) {
        return fail(ExitNoAnswer,
                    sent == LinkResult::PortLost
                        ? QStringLiteral("the port %1 went away: the zero position may not be set; "
                                         "check the adapter and run zero again")
                              .arg(session.portName())
                        : QStringLiteral("the controller did not acknowledge the zero position: "
                                         "check it with status and run zero again"));
    }
    print(stdout, QStringLiteral("zero position set at angle %1 (%2)\n")
                      .arg(angle)
                      .arg(counterClockwise ? QStringLiteral("counter-clockwise")
                                            : QStringLiteral("clockwise")));
    return ExitDone;
}

int runTestData(const CtlArguments& arguments) {
    CtlSession session;
    if (const auto failure = session.open(arguments)) {
        return fail(*failure);
    }
    const LinkAnswer<std::vector<std::uint8_t>> text =
        session.exchange().collectUntilSilent(testDataFrame(), kTestDataSilenceMs);
    const std::optional<QStringList> lines = text.value ? testDataLines(*text.value) : std::nullopt;
    if (!lines) {
        const CtlFailure none = session.noAnswer(text.result, QStringLiteral("test data"));
        return fail(none);
    }
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonObject out = session.portJson();
        out.insert("lines", QJsonArray::fromStringList(*lines));
        printJson(out);
    } else {
        print(stdout, lines->join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    return ExitDone;
}

int runSectorCheck(const CtlArguments& arguments) {
    CtlSession session;
    if (const auto failure = session.open(arguments)) {
        return fail(*failure);
    }
    const LinkAnswer<SensorWordsReceived> sensor =
        session.ask([](Exchange& e) { return e.requestSensorWords(kCtlReplyWaitMs); });
    if (!sensor.value) {
        const CtlFailure none = session.noAnswer(sensor.result, QStringLiteral("sensor words"));
        return fail(none);
    }
    EdgeTable reed1{};
    EdgeTable reed2{};
    edgesFromSensorWords(sensor.value->words, reed1, reed2);
    const SectorCheck check = checkSectors(reed1, reed2);
    if (!check.complete) {
        return fail(ExitNoAnswer, QStringLiteral("the controller has not measured every reed edge "
                                                 "yet: let the cylinder turn a full revolution "
                                                 "and run sector-check again"));
    }
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonObject out = session.portJson();
        out.insert("passed", check.passed);
        out.insert("minimum_deg", kMinSectorDegrees);
        out.insert("reed1_edges_deg", edgesJson(reed1));
        out.insert("reed2_edges_deg", edgesJson(reed2));
        out.insert("rows", sectorRows(check));
        printJson(out);
    } else {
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
    if (csv) {
        return sampleCsvText(recording.samples, recording.start);
    }
    if (json) {
        QJsonObject out = session.portJson();
        const QJsonObject samples = samplesJson(recording.samples, recording.start);
        for (auto field = samples.begin(); field != samples.end(); ++field) {
            out.insert(field.key(), field.value());
        }
        return QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n';
    }
    return recordingText(recording.record, fileDecimalSeparator());
}

} // namespace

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
    const auto outputPath = [&given, samples] {
        if (!given.isEmpty()) {
            return given;
        }
        return samples ? QStringLiteral("-")
                       : QDir::current().filePath(recordingFileName(QTime::currentTime()));
    };
    // Before the port and the recording: minutes of travel are not recorded for nothing.
    const QString planned = outputPath();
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
    if (record.count() == 0) {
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
    const double durationS = samples
                                 ? recording.samples.back().timeS - recording.samples.front().timeS
                                 : static_cast<double>(record.timeMs(record.count() - 1)) / 1000.0;
    const qsizetype count =
        samples ? static_cast<qsizetype>(recording.samples.size()) : record.count();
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
