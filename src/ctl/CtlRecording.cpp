/*
 * Records the controller's position while polling. Lambdas on the link's status and connection
 * signals fill the result and set a failure. Between them, waitUntil runs the event loop until the
 * deadline or a stop condition. The lambdas capture locals by reference, so both connections are
 * cut before the function returns.
 */
#include "ctl/CtlRecording.h"

#include "ctl/CtlOutput.h"
#include "session/EventWait.h"

#include <QDeadlineTimer>

#include <chrono>

namespace zuvo {

CtlRecording recordPositions(CtlSession& session, int seconds, RecordSamples keep) {
    CtlRecording out;
    Link& link = session.link();
    // The recording view asks for a status reply on every tick, at the window's poll pace.
    link.setShownParts({.recordingView = true});
    SampleClock clock;
    // Reset by every reply that carries a position; it expires after kCtlSilenceMs without one.
    QDeadlineTimer silence(kCtlSilenceMs);
    PositionRecord& record = out.record;
    const QMetaObject::Connection onStatus =
        QObject::connect(&link, &Link::statusReceived, &link, [&](const LiveStatus& status) {
            // A reply without a position neither resets the silence nor adds to the record.
            if (!status.position) {
                return;
            }
            silence.setRemainingTime(kCtlSilenceMs);
            const double timeS = clock.secondsNow();
            if (keep == RecordSamples::Yes) {
                out.samples.push_back(chartSample(status, timeS));
            }
            record.take(status.position->counts, status.position->strokeFraction, ChartScale{},
                        clock.elapsedMs());
        });
    const QMetaObject::Connection onConnection =
        QObject::connect(&link, &Link::connectionChanged, &link, [&](Connection connection) {
            if (connection == Connection::Unplugged || connection == Connection::Lost) {
                out.failure =
                    session.noAnswer(LinkResult::PortLost, QStringLiteral("status replies"));
            }
        });
    InterruptWatch interrupt;
    const QDeadlineTimer end{std::chrono::seconds(seconds)};
    session.endExchange();
    link.startPolling();
    link.tick();
    // Without samples, recording stops one short of the record's capacity. With samples kept, only
    // time, silence, a signal or a lost port end it.
    waitUntil(
        [&] {
            return interrupt.interrupted() || out.failure || silence.hasExpired() ||
                   (keep == RecordSamples::No && record.count() + 1 >= PositionRecord::kCapacity);
        },
        end);
    link.shutDown(Link::kSettleMs);
    QObject::disconnect(onStatus);
    QObject::disconnect(onConnection);
    out.start = clock.start();
    // Not the record's count: with every reply kept as a sample it wraps to 0 after a full round.
    if (!out.failure && (silence.hasExpired() || !clock.started())) {
        out.failure = session.noAnswer(LinkResult::NoReply, QStringLiteral("status reply"));
    }
    out.interrupted = interrupt.interrupted();
    return out;
}

} // namespace zuvo
