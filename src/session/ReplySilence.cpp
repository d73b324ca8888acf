#include "session/ReplySilence.h"

#include <algorithm>

namespace zuvo {

ReplySilence::Change ReplySilence::replied(const QDateTime& now) {
    lastReply_ = now;
    unanswered_ = 0;
    firstUnanswered_ = QDateTime();
    if (!stale_) {
        return Change::None;
    }
    stale_ = false;
    return Change::CameBack;
}

ReplySilence::Change ReplySilence::polled(bool previousAnswered, const QDateTime& now) {
    if (previousAnswered) {
        // The link lets one lost reply pass as answered while it checks the sensor; only a reply
        // itself moves the time or ends a silence.
        unanswered_ = 0;
        return Change::None;
    }
    return silentPoll(now, 1);
}

ReplySilence::Change ReplySilence::portClosed(const QDateTime& now) {
    return silentPoll(now, kStaleAfterPolls);
}

ReplySilence::Change ReplySilence::silentPoll(const QDateTime& now, int count) {
    if (!firstUnanswered_.isValid()) {
        firstUnanswered_ = now;
    }
    unanswered_ = std::min(unanswered_ + count, kStaleAfterPolls);
    if (stale_ || unanswered_ < kStaleAfterPolls) {
        return Change::None;
    }
    stale_ = true;
    return Change::WentStale;
}

QDateTime ReplySilence::silentSince() const {
    return lastReply_.isValid() ? lastReply_ : firstUnanswered_;
}

} // namespace zuvo
