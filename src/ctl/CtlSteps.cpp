/*
 * Runs the controller steps that several zuvoctl commands share, on a session that is already
 * open. Each step asks through the session's exchange and packs what it found, or a CtlFailure,
 * into a small result struct instead of printing. Sensor words and status go through
 * CtlSession::ask, so they are retried up to kCtlAttempts times, while the test data and the zero
 * word go out once. setZeroPosition and sessionReport need the session to have read the block
 * first, and sectorCheckJson needs a reading whose check is set.
 */
#include "ctl/CtlSteps.h"

#include "device/RequestFrames.h"
#include "device/SectorStrip.h"
#include "device/Windows1252.h"
#include "params/EditorText.h"
#include "params/ParameterBlock.h"
#include "params/ParameterComparison.h"
#include "params/ParameterValues.h"
#include "report/ReportContent.h"
#include "serial/AdapterName.h"
#include "service/TestData.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace zuvo {

namespace {

// The rows of the sector table for scripts, in the table's order.
QJsonArray sectorRows(const SectorCheck& check) {
    static const char* const names[] = {"start",  "lead_1",    "overlap_1", "trail_1", "gap",
                                        "lead_2", "overlap_2", "trail_2",   "end"};
    // Stops the build when the sector array and the names differ in count, so names[i] never runs
    // past the end.
    static_assert(std::size(names) == std::tuple_size_v<decltype(check.sectors)>);
    QJsonArray rows;
    for (std::size_t i = 0; i < check.sectors.size(); ++i) {
        const std::int32_t degrees = check.sectors[i];
        // Each row gives the angle in whole degrees and compares it with kMinSectorDegrees: below
        // it the row is flagged, above it the row is passed.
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

SectorReading readSectorCheck(CtlSession& session) {
    SectorReading out;
    const LinkAnswer<SensorWordsReceived> sensor =
        session.ask([](Exchange& e) { return e.requestSensorWords(kCtlReplyWaitMs); });
    if (!sensor.value) {
        out.failure = session.noAnswer(sensor.result, QStringLiteral("sensor words"));
        return out;
    }
    // The edges go into the reading before the check, so a caller still has them when the check
    // turns out incomplete.
    edgesFromSensorWords(sensor.value->words, out.reed1, out.reed2);
    SectorCheck check = checkSectors(out.reed1, out.reed2);
    // An incomplete check is a failure with ExitNoAnswer even though the controller answered, and
    // out.check stays empty.
    if (!check.complete) {
        out.failure = CtlFailure{ExitNoAnswer,
                                 QStringLiteral("the controller has not measured every reed edge "
                                                "yet: let the cylinder turn a full revolution "
                                                "and run sector-check again")};
        return out;
    }
    out.check = std::move(check);
    return out;
}

QJsonObject sectorCheckJson(const SectorReading& reading) {
    // The check is dereferenced unguarded, so call this only with a reading whose failure is
    // empty.
    const SectorCheck& check = *reading.check;
    return {{"passed", check.passed},
            {"minimum_deg", kMinSectorDegrees},
            {"reed1_edges_deg", edgesJson(reading.reed1)},
            {"reed2_edges_deg", edgesJson(reading.reed2)},
            {"rows", sectorRows(check)}};
}

TestDataReading readTestData(CtlSession& session) {
    TestDataReading out;
    // Collected once, not through ask, and the header notes that reading the test data resets it.
    // Collection ends after kTestDataSilenceMs pass with no bytes.
    const LinkAnswer<std::vector<std::uint8_t>> text =
        session.exchange().collectUntilSilent(testDataFrame(), kTestDataSilenceMs);
    // Bytes that arrive but do not give lines fail the same way as no bytes, carrying the
    // collection's link result.
    out.lines = text.value ? testDataLines(*text.value) : std::nullopt;
    if (!out.lines) {
        out.failure = session.noAnswer(text.result, QStringLiteral("test data"));
    }
    return out;
}

ZeroDirection parseZeroDirection(const QString& text) {
    const QString direction = text.toLower();
    // An empty option keeps the block's direction: counterClockwise stays empty and ok stays true.
    if (direction.isEmpty()) {
        return {};
    }
    // Compared after toLower, so "CCW" and "Cw" are accepted; anything else gives ok false.
    if (direction != QLatin1String("cw") && direction != QLatin1String("ccw")) {
        return {std::nullopt, false};
    }
    return {direction == QLatin1String("ccw"), true};
}

ZeroSetting setZeroPosition(CtlSession& session, std::optional<bool> counterClockwise,
                            const std::function<void()>& beforeSending) {
    ZeroSetting out;
    // The angle the compass shows now, as the window takes it.
    const LinkAnswer<LiveStatus> status =
        session.ask([](Exchange& e) { return e.requestStatus(kCtlReplyWaitMs); });
    // A status that carries no sensor angle counts as no answer, just like a status that never
    // came.
    if (!status.value || !status.value->winkelDigit) {
        out.failure = session.noAnswer(status.result, QStringLiteral("sensor angle"));
        return out;
    }
    ParameterBlock block;
    block.storeReceivedWords(session.block().words);
    // With no direction given, the block's own is kept: a block marked clockwise gives
    // counterClockwise false.
    out.counterClockwise = counterClockwise.value_or(!receivedValues(block).clockwise);
    // The angle is capped at 1023, so a reported 1500 is written as 1023.
    out.angle = std::min<std::uint32_t>(*status.value->winkelDigit, 1023);
    out.word = zeroPositionWord(out.angle, out.counterClockwise);
    // Called once the word is computed and just before it is sent, while nothing has gone to the
    // controller yet.
    if (beforeSending) {
        beforeSending();
    }
    // The write is sent once, not retried through ask. Anything but an acknowledgement becomes the
    // failure, and a lost port gets its own message.
    const LinkResult sent =
        session.exchange().sendAndWaitForAck(writeWordFrame(kZeroWordIndex, out.word));
    if (sent != LinkResult::Acknowledged) {
        out.failure = CtlFailure{
            ExitNoAnswer,
            sent == LinkResult::PortLost
                ? QStringLiteral("the port %1 went away: the zero position may not be set; "
                                 "check the adapter and run zero again")
                      .arg(session.portName())
                : QStringLiteral("the controller did not acknowledge the zero position: "
                                 "check it with status and run zero again")};
    }
    return out;
}

QString zeroText(const ZeroSetting& zero) {
    return QStringLiteral("zero position set at angle %1 (%2)")
        .arg(zero.angle)
        .arg(zero.counterClockwise ? QStringLiteral("counter-clockwise")
                                   : QStringLiteral("clockwise"));
}

CommissioningReport sessionReport(const CtlSession& session, const ParameterBlockReply& block,
                                  const std::optional<SectorCheck>& sectorCheck) {
    CommissioningReport report;
    report.createdAt = QDateTime::currentDateTime();
    report.portName = session.portName();
    report.devicePath = session.devicePath();
    report.adapterName = adapterName(session.devicePath());
    report.sectorCheck = sectorCheck;
    // A version remembered from an earlier run says so.
    const KnownVersion version = session.knownVersion();
    // An announced version is shown by its caption, and a remembered one through
    // firmwareVersionText, which takes the whole KnownVersion. With no version known, the field
    // keeps its default.
    if (version.source == KnownVersion::Source::Announced) {
        report.firmwareVersion = QString::fromStdString(versionCaption(version.version));
    } else if (version.source == KnownVersion::Source::Remembered) {
        report.firmwareVersion = firmwareVersionText(version);
    }
    report.captionText = decodeWindows1252(session.caption());
    // Parameter values are formatted with the system's decimal separator.
    report.parameters = parameterRows(blockValues(block.words), systemDecimalSeparator());
    report.words = reportWords(block.words);
    report.calibration = ReportCalibration{block.kali4mA, block.kali10V};
    return report;
}

} // namespace zuvo
