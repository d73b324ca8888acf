// When the live values count as old: two unanswered poll rounds or a closed port make them stale,
// the first reply makes them fresh, and "since when" is the last reply (or the first silent poll
// when nothing ever answered).

#include "session/ReplySilence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zuvo;

namespace {

// Reply feeds replied(), Answered and Silent feed polled() with true or false, and Closed feeds
// portClosed().
enum class Event { Reply, Answered, Silent, Closed };

struct Step {
    Event event;
    // Seconds after the fixed start at which the event happens.
    int second;
};

TEST(ReplySilence, GoesStaleAfterTwoSilentRoundsAndComesBackWithAReply) {
    using C = ReplySilence::Change;
    // Each case replays its steps on a fresh ReplySilence and checks every returned change, then
    // the final stale flag and silentSince. In the second case the answered poll at 3 resets the
    // silent count, but silentSince stays at the reply at 1. In the last case nothing replied, so
    // the time is the first silent poll at 4, and the poll at 5 makes it stale.
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<C> changes;
        bool stale;
        int sinceSecond; // -1: no time
    } cases[] = {
        {"answering", {{Event::Reply, 1}, {Event::Answered, 2}}, {C::None, C::None}, false, 1},
        {"a poll counted as answered restarts the count but not the time",
         {{Event::Reply, 1}, {Event::Silent, 2}, {Event::Answered, 3}, {Event::Silent, 4}},
         {C::None, C::None, C::None, C::None},
         false,
         1},
        {"two silent rounds",
         {{Event::Reply, 1}, {Event::Silent, 2}, {Event::Silent, 3}, {Event::Silent, 4}},
         {C::None, C::None, C::WentStale, C::None},
         true,
         1},
        {"the count starts over after a reply",
         {{Event::Silent, 1}, {Event::Reply, 2}, {Event::Silent, 3}},
         {C::None, C::None, C::None},
         false,
         2},
        {"a closed port at once",
         {{Event::Reply, 1}, {Event::Closed, 5}},
         {C::None, C::WentStale},
         true,
         1},
        {"back with the first reply",
         {{Event::Reply, 1}, {Event::Closed, 2}, {Event::Silent, 3}, {Event::Reply, 9}},
         {C::None, C::WentStale, C::None, C::CameBack},
         false,
         9},
        {"nothing ever answered",
         {{Event::Silent, 4}, {Event::Silent, 5}},
         {C::None, C::WentStale},
         true,
         4},
    };
    // A fixed start keeps each instant exact, so silentSince compares equal.
    const QDateTime start(QDate(2026, 12, 11), QTime(10, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplySilence silence;
        std::vector<C> changes;
        for (const Step& step : c.steps) {
            // Each event's time is start plus its second, built the same way as the expected
            // silentSince.
            const QDateTime at = start.addSecs(step.second);
            switch (step.event) {
            case Event::Reply:
                changes.push_back(silence.replied(at));
                break;
            case Event::Answered:
            case Event::Silent:
                changes.push_back(silence.polled(step.event == Event::Answered, at));
                break;
            case Event::Closed:
                // A closed port turns stale on this first call without waiting for silent rounds,
                // as the fifth case shows.
                changes.push_back(silence.portClosed(at));
                break;
            }
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(silence.stale(), c.stale);
        EXPECT_EQ(silence.silentSince(), start.addSecs(c.sinceSecond));
    }
}

} // namespace
