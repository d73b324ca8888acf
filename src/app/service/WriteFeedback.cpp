#include "app/service/WriteFeedback.h"

#include "app/PollCycle.h"

namespace zuvo {

WriteFeedback::WriteFeedback(Link& link, PollCycle& pollCycle)
    : link_(link), pollCycle_(pollCycle) {
    // The connections end with this object, not with the window.
    QObject* const context = &acknowledgeTimer_;
    acknowledgeTimer_.setSingleShot(true);
    acknowledgeTimer_.setInterval(Link::kAckWaitMs);
    QObject::connect(&acknowledgeTimer_, &QTimer::timeout, context, [this] {
        if (acknowledge_) {
            show(*acknowledge_, FrameFate::NotAcknowledged);
            acknowledge_.reset();
        }
    });
    QObject::connect(&link, &Link::acknowledgeReceived, context, [this] { acknowledged(); });
    // Another command's acknowledge is not this frame's.
    QObject::connect(&link, &Link::exchangeStarted, context, [this] { dropAcknowledge(); });
    QObject::connect(&link, &Link::relayTestSent, context, [this](int relay) { relaySent(relay); });
    QObject::connect(&link, &Link::replyRecognised, context, [this] {
        if (relaySent_) {
            show(*relaySent_, FrameFate::Acknowledged);
            relaySent_.reset();
        }
    });
    QObject::connect(&link, &Link::connectionChanged, context,
                     [this](Connection connection) { connectionChanged(connection); });
}

void WriteFeedback::awaitAcknowledge(const QString& command, const Frame& frame) {
    acknowledge_ = Awaited{command, frame};
    show(*acknowledge_, FrameFate::Sent);
    acknowledgeTimer_.start();
}

void WriteFeedback::dropAcknowledge() {
    acknowledge_.reset();
    acknowledgeTimer_.stop();
}

void WriteFeedback::relayTestAsked(const QString& command, int relay, const Frame& frame) {
    const Awaited asked{command, frame, relay};
    // The tick drops a relay test while the port is closed: it reopens the port instead.
    if (!link_.snapshot().portOpen) {
        show(asked, FrameFate::NoPort);
        relayAsked_.reset();
        return;
    }
    relayAsked_ = asked;
    show(asked, FrameFate::Queued);
}

void WriteFeedback::show(const Awaited& awaited, FrameFate fate) {
    pollCycle_.showStatus(frameFeedbackText(awaited.command, awaited.frame, fate));
}

void WriteFeedback::acknowledged() {
    if (acknowledge_) {
        show(*acknowledge_, FrameFate::Acknowledged);
        dropAcknowledge();
    }
}

void WriteFeedback::relaySent(int relay) {
    if (!relayAsked_ || relayAsked_->relay != relay) {
        return;
    }
    relaySent_ = relayAsked_;
    relayAsked_.reset();
    show(*relaySent_, FrameFate::Sent);
}

void WriteFeedback::connectionChanged(Connection connection) {
    if (!relaySent_) {
        return;
    }
    switch (connection) {
    case Connection::Answering:
    case Connection::Silent:
        // The next poll goes out and no reply came for the relay test's (during the sensor
        // check the tick counts a lost reply as answered, so only the reply itself counts).
        show(*relaySent_, FrameFate::NotAcknowledged);
        break;
    case Connection::Reopened:
    case Connection::Unavailable:
    case Connection::Lost:
    case Connection::Unplugged:
        // The link says what happened to the port in its own words.
        break;
    }
    relaySent_.reset();
}

} // namespace zuvo
