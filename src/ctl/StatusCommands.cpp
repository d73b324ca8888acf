// zuvoctl ports, status and status --watch.

#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "ctl/CtlSession.h"
#include "ctl/StatusReport.h"
#include "serial/PortListing.h"
#include "serial/PortMap.h"
#include "service/SampleExport.h"
#include "session/EventWait.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace zuvo {

namespace {

// One status reply; with --watch each carries the time it came, so that a log of them reads on
// its own.
void printStatus(const LiveStatus& status, const CtlSession& session, bool json, bool watching) {
    // One timestamp serves both forms: JSON gets it in UTC as ISO text with milliseconds, and the
    // text form converts it to local time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (json) {
        QJsonObject out = session.portJson();
        out.insert("time", now.toString(Qt::ISODateWithMs));
        insertFields(out, statusJson(status));
        insertFirmwareVersion(out, session.knownVersion());
        printJson(out, watching);
        return;
    }
    // The first character of the system locale's decimal point is used, with '.' when the locale
    // gives none.
    const QString point = QLocale().decimalPoint();
    // A negative field width left-aligns the name in 18 characters, so "Time" is followed by 14
    // spaces and then the two-space gap. The time line appears only while watching.
    QString text = watching ? QStringLiteral("%1  %2\n")
                                  .arg(QStringLiteral("Time"), -18)
                                  .arg(now.toLocalTime().toString(Qt::ISODateWithMs))
                            : QString();
    text += statusText(status, point.isEmpty() ? QLatin1Char('.') : point[0]);
    print(stdout, text + QStringLiteral("%1  %2\n")
                             .arg(QStringLiteral("Firmware version"), -18)
                             .arg(firmwareVersionText(session.knownVersion())));
}

// The samples' CSV a reply at a time: the comment and the header before the first row, the time
// counted from the first reply on the monotonic clock.
class CsvRows {
public:
    void print(const LiveStatus& status) {
        // started() is read before secondsNow(), which starts the clock on first use. This way the
        // comment and header print once per CsvRows object, before its first row.
        const bool first = !clock_.started();
        const double timeS = clock_.secondsNow();
        if (first) {
            zuvo::print(stdout, sampleCsvComment(clock_.start()) + QLatin1Char('\n') +
                                    sampleCsvHeader() + QLatin1Char('\n'));
        }
        zuvo::print(stdout, sampleCsvRow(chartSample(status, timeS), 0.0) + QLatin1Char('\n'));
    }

private:
    SampleClock clock_;
};

enum class StatusFormat { Text, Json, Csv };

// Status replies at the poll pace of the window until interrupted: the link polls on its own.
int watch(CtlSession& session, StatusFormat format) {
    // Prints every status reply brought by the link's own polling until the wait is ended by an
    // interrupt, a lost port, or kCtlSilenceMs without a reply.
    const bool json = format == StatusFormat::Json;
    CsvRows csv;
    Link& link = session.link();
    std::optional<CtlFailure> failure;
    bool first = true;
    // The silence deadline runs from now, so the first reply must also come within kCtlSilenceMs.
    // Each reply below resets it to the full time.
    QDeadlineTimer silence(kCtlSilenceMs);
    QObject::connect(&link, &Link::statusReceived, &link, [&](const LiveStatus& status) {
        silence.setRemainingTime(kCtlSilenceMs);
        if (format == StatusFormat::Csv) {
            csv.print(status);
            return;
        }
        // One JSON object per line (JSON Lines); text blocks apart by a blank line.
        if (!json && !first) {
            print(stdout, QStringLiteral("\n"));
        }
        printStatus(status, session, json, true);
        first = false;
    });
    QObject::connect(&link, &Link::connectionChanged, &link, [&](Connection connection) {
        // Only an unplug or a lost connection ends the watch; other connection changes are
        // ignored.
        if (connection == Connection::Unplugged || connection == Connection::Lost) {
            failure = session.noAnswer(LinkResult::PortLost, QStringLiteral("status replies"));
        }
    });
    InterruptWatch interrupt;
    session.endExchange();
    link.startPolling();
    link.tick();
    // No other deadline applies, so one of the three conditions must end the wait.
    waitUntil([&] { return interrupt.interrupted() || failure || silence.hasExpired(); },
              QDeadlineTimer(QDeadlineTimer::Forever));
    link.shutDown(Link::kSettleMs);
    // A lost port is checked before the interrupt, so if both happen the command still exits with
    // the failure.
    if (failure) {
        return fail(*failure);
    }
    // With neither a failure nor an interrupt, the silence deadline must have expired, and this is
    // reported as no reply.
    if (!interrupt.interrupted()) {
        const CtlFailure silent =
            session.noAnswer(LinkResult::NoReply, QStringLiteral("status reply"));
        return fail(silent);
    }
    return ExitDone;
}

} // namespace

// Lists the ports of the global port map as text or, with --json, as a ports array. In the array,
// an empty adapter name or by-id path becomes null.
int runPorts(const CtlArguments& arguments) {
    const std::vector<PortListEntry> entries = listPorts(PortMap::global());
    if (!arguments.has(QStringLiteral("--json"))) {
        print(stdout, formatPortListing(entries));
        return ExitDone;
    }
    const auto textOrNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue() : QJsonValue(text);
    };
    QJsonArray ports;
    for (const PortListEntry& entry : entries) {
        ports.append(QJsonObject{{"port", entry.number},
                                 {"device", entry.devicePath},
                                 {"present", entry.present},
                                 {"network", entry.network},
                                 {"adapter", textOrNull(entry.adapterName)},
                                 {"by_id", textOrNull(entry.byIdPath)},
                                 {"tied", isTied(entry)}});
    }
    printJson(QJsonObject{{"ports", ports}});
    return ExitDone;
}

int runStatus(const CtlArguments& arguments) {
    // Both flags are refused before any port is opened.
    if (arguments.has(QStringLiteral("--csv")) && arguments.has(QStringLiteral("--json"))) {
        return fail(ExitUsage, QStringLiteral("status prints --csv or --json, not both"));
    }
    CtlSession session;
    if (const auto failure = session.openAndReadBlock(arguments)) {
        return fail(*failure);
    }
    const bool json = arguments.has(QStringLiteral("--json"));
    const StatusFormat format = arguments.has(QStringLiteral("--csv")) ? StatusFormat::Csv
                                : json                                 ? StatusFormat::Json
                                                                       : StatusFormat::Text;
    if (arguments.has(QStringLiteral("--watch"))) {
        return watch(session, format);
    }
    // Without --watch, one status request waits up to kCtlReplyWaitMs. A missing reply is reported
    // through noAnswer with the link's result.
    const LinkAnswer<LiveStatus> status =
        session.ask([](Exchange& e) { return e.requestStatus(kCtlReplyWaitMs); });
    if (!status.value) {
        const CtlFailure none = session.noAnswer(status.result, QStringLiteral("status reply"));
        return fail(none);
    }
    if (format == StatusFormat::Csv) {
        // A fresh CsvRows prints the comment, the header and one row for this single reply.
        CsvRows().print(*status.value);
    } else {
        printStatus(*status.value, session, json, false);
    }
    return ExitDone;
}

} // namespace zuvo
