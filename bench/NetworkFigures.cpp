// The same measurements through a real ser2net on the loopback interface, each against the
// local pseudo-terminal's figure taken in the same run.
#include "BenchFigure.h"
#include "PortVariants.h"
#include "RelayLatency.h"
#include "UpdateImage.h"

#include "tests/common/Ser2netServer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zuvo::bench {

namespace {

// A server for each measurement: it serves the device the measurement makes, for as long as
// the measurement runs.
struct ThroughServer {
    std::unique_ptr<test::Ser2netServer> server;
    std::optional<QString> operator()(const QString& device) {
        server = std::make_unique<test::Ser2netServer>(device);
        if (!server->ready()) {
            std::printf("  ser2net: %s\n", qPrintable(server->problem()));
            return std::nullopt;
        }
        return server->rfc2217();
    }
};

// Adds `more` to `all`; false when the measurement failed.
bool gather(std::vector<double>& all, const std::vector<double>& more) {
    all.insert(all.end(), more.begin(), more.end());
    return !more.empty();
}

void networkReplyToDisplay() {
    // In rounds, each taking its turn: what the machine does meanwhile weighs on all alike.
    constexpr int Rounds = 5;
    std::vector<double> near, far, relay, hop;
    for (int round = 0; round < Rounds; ++round) {
        ThroughServer through;
        bool measured = gather(near, replyToDisplayLatencies(localPort, Replies / Rounds)) &&
                        gather(far, replyToDisplayLatencies(std::ref(through), Replies / Rounds));
        through.server.reset();
        measured = measured && gather(relay, relayLatencies(Replies / Rounds)) &&
                   gather(hop, ptyLatencies(Replies / Rounds));
        if (!measured) {
            return;
        }
    }
    for (auto* values : {&near, &far, &relay, &hop}) {
        std::sort(values->begin(), values->end());
    }
    std::printf("  p50 %.3f ms local, %.3f ms through ser2net; p99 %.3f ms, %.3f ms\n",
                quantile(near, 0.5), quantile(far, 0.5), quantile(near, 0.99), quantile(far, 0.99));
    // The device server's own hop is in every network figure, whatever the client does; it
    // stands in for the local hop from the pseudo-terminal to its reader. Both are measured
    // with plain readers in the same run: the floor is the local figure plus their difference.
    const double added = quantile(relay, 0.5) - quantile(hop, 0.5);
    std::printf("  ser2net's relay to a plain socket: p50 %.3f ms; the pseudo-terminal to a plain "
                "reader: p50 %.3f ms; (local alone: ratio %.2f)\n",
                quantile(relay, 0.5), quantile(hop, 0.5), quantile(far, 0.5) / quantile(near, 0.5));
    printFloorFigure("rfc2217 reply to display p50", quantile(far, 0.5),
                     quantile(near, 0.5) + added, 1.05);
}

void networkPacedSend() {
    const double near = pacedSendMeanMs(localPort);
    ThroughServer through;
    const double far = pacedSendMeanMs(std::ref(through));
    if (near <= 0 || far <= 0) {
        return;
    }
    std::printf("  36 words and the read-back at 9600 baud: %.1f ms local, %.1f ms through "
                "ser2net\n",
                near, far);
    printFloorFigure("rfc2217 paced send", far, near, 1.05);
}

void networkPacedUpdate() {
    ThroughServer through;
    const double ms = pacedUpdateMs(std::ref(through));
    if (ms <= 0) {
        return;
    }
    const double floor = PauseFloorMs + UpdateWireMs;
    std::printf("  floor: pauses and wire %.0f ms (%d pages)\n", floor, Pages);
    printFloorFigure("rfc2217 paced update", ms, floor, 1.03);
}

RegisterFigure replyFigure{"rfc2217-reply-to-display",
                           "reply to display through ser2net (RFC 2217) against a local "
                           "pseudo-terminal plus what ser2net's relay adds to a plain reader, p50",
                           networkReplyToDisplay};
RegisterFigure sendFigure{"rfc2217-send-paced",
                          "paced send of 36 words with read-back through ser2net against a local "
                          "pseudo-terminal",
                          networkPacedSend};
RegisterFigure updateFigure{"rfc2217-update-64k-paced",
                            "paced firmware update of 64 KiB through ser2net against its floor",
                            networkPacedUpdate};

} // namespace

} // namespace zuvo::bench
