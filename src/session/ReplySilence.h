#pragma once
// Whether the live values still show the controller as it is. They go stale once two poll rounds
// in a row went unanswered, or at once when the port closes, and are fresh again with the first
// reply. Since when nothing answered is the time of the last reply, or of the first unanswered
// poll when no reply came at all.

#include <QDateTime>

namespace zuvo {

class ReplySilence {
public:
    static constexpr int kStaleAfterPolls = 2;

    enum class Change { None, WentStale, CameBack };

    // A reply was recognised.
    Change replied(const QDateTime& now);
    // A poll went out; `previousAnswered` says whether the link counts the one before it as
    // answered (which restarts the count of silent rounds).
    Change polled(bool previousAnswered, const QDateTime& now);
    // The port closed or could not be opened: nothing can answer.
    Change portClosed(const QDateTime& now);

    bool stale() const { return stale_; }
    QDateTime silentSince() const;

private:
    Change silentPoll(const QDateTime& now, int count);

    int unanswered_ = 0;
    bool stale_ = false;
    QDateTime lastReply_;
    QDateTime firstUnanswered_;
};

} // namespace zuvo
