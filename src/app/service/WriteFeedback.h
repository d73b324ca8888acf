#pragma once
// The status bar's word on the commands that write one frame and wait for nothing: what they
// sent and whether the controller took it. "Set Zero Position" hears the controller's
// acknowledge after its exchange has ended; a relay test counts as taken when a reply comes
// before the next poll goes out. The link's own texts ("USB disconnected") are left standing.

#include "device/FrameBytes.h"
#include "service/CommandFeedback.h"
#include "session/Link.h"

#include <QString>
#include <QTimer>

#include <optional>

namespace zuvo {

class PollCycle;

class WriteFeedback {
public:
    WriteFeedback(Link& link, PollCycle& pollCycle);

    // `frame` of `command` went out: the next acknowledge within Link::kAckWaitMs is its own,
    // unless another exchange starts first.
    void awaitAcknowledge(const QString& command, const Frame& frame);

    // Relay test `relay` of `command` was asked for: it goes out with the next poll.
    void relayTestAsked(const QString& command, int relay, const Frame& frame);

private:
    struct Awaited {
        QString command;
        Frame frame;
        int relay = 0;
    };

    void show(const Awaited& awaited, FrameFate fate);
    void dropAcknowledge();
    void acknowledged();
    void relaySent(int relay);
    void connectionChanged(Connection connection);

    Link& link_;
    PollCycle& pollCycle_;
    std::optional<Awaited> acknowledge_;
    QTimer acknowledgeTimer_;
    std::optional<Awaited> relayAsked_;
    std::optional<Awaited> relaySent_;
};

} // namespace zuvo
