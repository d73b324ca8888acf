// The link's rules on Link alone, without a window, against the simulated actuator: one exchange
// at a time, a silent tick and no re-arming while one runs, polling resumed at its end however
// it ends, and the results of its steps as values.

#include "session/Link.h"
#include "device/RequestFrames.h"
#include "serial/PortMap.h"
#include "session/EventWait.h"
#include "sim/Simulator.h"
#include "unit/ReceiveEngineReplay.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace zuvo;
using namespace std::chrono_literals;

namespace {

// Port number the fixture redirects through PortMap's override to the simulator's slave device, so
// opening it reaches the simulated line.
constexpr quint16 kCom = 37;

// Wraps waitUntil with a precise deadline ms milliseconds ahead, and callers treat its result as
// whether done became true in time.
bool runUntil(const std::function<bool()>& done, int ms) {
    return waitUntil(done, QDeadlineTimer(ms, Qt::PreciseTimer));
}

class LinkTest : public ::testing::Test {
protected:
    // The simulator is started first so its slave path exists, and the override is set before
    // openPort looks the number up. EXPECT is used because gtest's fatal assertions are not
    // allowed in a constructor.
    explicit LinkTest(sim::SimOptions options = standingStill()) : sim(std::move(options)) {
        sim.start();
        PortMap::global().setOverride(kCom, QString::fromStdString(sim.slavePath()));
        EXPECT_TRUE(link.openPort(kCom).opened);
    }
    // PortMap is global, so the override is cleared here or it would carry into the next test.
    ~LinkTest() override { PortMap::global().clearOverrides(); }

    static sim::SimOptions standingStill() {
        sim::SimOptions options;
        options.rpm = 0;
        return options;
    }

    void silence() {
        sim::FaultConfig faults;
        faults.silent = true;
        sim.setFault(faults);
    }

    // A status reply from the controller's side, not asked for.
    void sendStatus() { sim.sendRaw(replay::statusReply({.position = 77})); }

    bool polling() const { return link.snapshot().polling; }
    int pollInterval() const { return link.snapshot().pollIntervalMs; }

    sim::Simulator sim;
    Link link;
};

TEST_F(LinkTest, ATokenExcludesASecondUntilItEnds) {
    std::optional<Exchange> first = link.begin("Send Parameter-Block");
    ASSERT_TRUE(first);
    EXPECT_TRUE(link.exchangeRunning());
    EXPECT_EQ(link.runningExchange(), "Send Parameter-Block");
    EXPECT_FALSE(link.begin("Set Zero Position"));
    EXPECT_EQ(link.runningExchange(), "Send Parameter-Block");

    // Moving the token keeps the exchange; only the last holder ends it.
    std::optional<Exchange> moved(std::move(*first));
    // Destroying the moved-from token must not end the exchange. Only destroying the moved-to one
    // does, and after that a new begin succeeds.
    first.reset();
    EXPECT_TRUE(link.exchangeRunning());
    moved.reset();
    EXPECT_FALSE(link.exchangeRunning());
    EXPECT_TRUE(link.runningExchange().isEmpty());
    EXPECT_TRUE(link.begin("Set Zero Position"));
}

TEST_F(LinkTest, TheTickIsSilentWhileATokenIsHeld) {
    QSignalSpy ticked(&link, &Link::ticked);
    {
        std::optional<Exchange> exchange = link.begin("test");
        // The log is cleared after begin, so any request counted below was sent by the ticks while
        // the token was held.
        sim.clearLog();
        link.tick();
        link.tick();
        EXPECT_FALSE(polling());
        EXPECT_EQ(ticked.count(), 0);
        // The pause leaves 150 ms for a stray poll to reach the simulator, and a count of zero
        // shows the ticks sent none.
        exchange->pause(150);
        EXPECT_EQ(sim.requestCount(), 0u);
    }
    link.tick();
    EXPECT_EQ(ticked.count(), 1);
    EXPECT_TRUE(sim.waitUntil([this] { return sim.requestCount() == 1; }, 2s));
}

TEST_F(LinkTest, ALateReplyDuringAnExchangeDoesNotRearmPolling) {
    QSignalSpy statuses(&link, &Link::statusReceived);
    std::optional<Exchange> exchange = link.begin("test");
    exchange->resumeWith(1500);
    sendStatus();
    ASSERT_TRUE(runUntil([&] { return statuses.count() == 1; }, 2000));
    EXPECT_FALSE(polling()) << "the reply is decoded but polls nothing";

    // The token's end resumes polling with its interval; a reply after it re-arms as always.
    exchange.reset();
    // Ending the token restarts polling at 1500 ms. The reply that follows then re-arms the timer
    // at kStatusPollMs, which replaces that interval.
    EXPECT_TRUE(polling());
    EXPECT_EQ(pollInterval(), 1500);
    sendStatus();
    ASSERT_TRUE(runUntil([&] { return statuses.count() == 2; }, 2000));
    EXPECT_TRUE(polling());
    EXPECT_EQ(pollInterval(), Link::kStatusPollMs);
}

TEST_F(LinkTest, WithoutAnIntervalTheTimerIsLeftAsTheExchangeFoundIt) {
    // A temporary token begun and dropped without resumeWith leaves the stopped timer stopped.
    link.begin("test").reset();
    EXPECT_FALSE(polling());
    link.startPolling();
    {
        std::optional<Exchange> exchange = link.begin("test");
        EXPECT_FALSE(polling());
    }
    EXPECT_TRUE(polling());
    // 2000 is the interval the timer had from startPolling before the exchange stopped it, and
    // ending the token restores it.
    EXPECT_EQ(pollInterval(), 2000);
}

TEST_F(LinkTest, AHolderThatThrowsStillEndsTheExchange) {
    try {
        std::optional<Exchange> exchange = link.begin("test");
        exchange->resumeWith(200);
        // The throw unwinds the try block and destroys the token, so the exchange ends and the 200
        // ms resume take effect during the unwinding.
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(link.exchangeRunning());
    EXPECT_TRUE(polling());
    EXPECT_EQ(pollInterval(), 200);
}

TEST_F(LinkTest, StepsReportTheirResults) {
    std::optional<Exchange> exchange = link.begin("test");
    EXPECT_EQ(exchange->sendAndWaitForAck(writeWordFrame(5, 0x00C8)), LinkResult::Acknowledged);
    EXPECT_EQ(sim.parameterWord(5), 0x00C8);

    const LinkAnswer<LiveStatus> status = exchange->requestStatus(2000);
    ASSERT_EQ(status.result, LinkResult::Replied);
    ASSERT_TRUE(status.value && status.value->position);
    EXPECT_EQ(status.value->position->counts, sim.position());

    const LinkAnswer<ParameterBlockReply> block = exchange->readBlock(2000);
    ASSERT_EQ(block.result, LinkResult::Replied);
    ASSERT_TRUE(block.value);
    EXPECT_EQ(block.value->words.at(5), 0x00C8);

    silence();
    // Once the simulator is silent, the acknowledge and reply waits run out and report this as
    // values. send only writes, so it still reports Sent.
    EXPECT_EQ(exchange->sendAndWaitForAck(writeWordFrame(6, 1)), LinkResult::NoAcknowledge);
    EXPECT_EQ(exchange->requestStatus(300).result, LinkResult::NoReply);
    EXPECT_EQ(exchange->send(testDataFrame()), LinkResult::Sent);
}

TEST_F(LinkTest, TestDataAreCollectedUntilSilenceWithTheirTextLines) {
    std::optional<Exchange> exchange = link.begin("test");
    QSignalSpy captions(&link, &Link::captionReceived);
    const LinkAnswer<std::vector<std::uint8_t>> text =
        exchange->collectUntilSilent(testDataFrame(), 300);
    ASSERT_EQ(text.result, LinkResult::Replied);
    ASSERT_TRUE(text.value);
    EXPECT_GT(std::count(text.value->begin(), text.value->end(), '\r'), 1);
    EXPECT_EQ(captions.count(), 0) << "the lines are test data, not captions";
}

TEST_F(LinkTest, RawModeCollectsBytesAndItsEndDropsThem) {
    QSignalSpy statuses(&link, &Link::statusReceived);
    QSignalSpy arrived(&link, &Link::bytesArrived);
    {
        std::optional<Exchange> exchange = link.begin("update");
        // In raw mode the incoming bytes collect in received() undecoded, so neither
        // statusReceived nor bytesArrived fires.
        exchange->setReceiveMode(ReceiveMode::Raw);
        const replay::Bytes status = replay::statusReply({.position = 1});
        sim.sendRaw(status);
        ASSERT_TRUE(
            exchange->waitFor(2000, [&] { return exchange->received().size() == status.size(); }));
        EXPECT_EQ(statuses.count(), 0);
        EXPECT_EQ(arrived.count(), 0);
        EXPECT_TRUE(std::equal(status.begin(), status.end(), exchange->received().begin()));
    }
    // Ending the token drops the held bytes and brings decoding back, which the next status shows
    // by reaching statusReceived.
    EXPECT_EQ(link.bytesHeld(), 0u);
    sendStatus();
    EXPECT_TRUE(runUntil([&] { return statuses.count() == 1; }, 2000));
}

TEST_F(LinkTest, PortLostEndsTheStepWithThatResult) {
    silence();
    link.startPolling();
    std::optional<Exchange> exchange = link.begin("test");
    sim.hangUp();
    EXPECT_EQ(exchange->sendAndWaitForAck(writeWordFrame(1, 1)), LinkResult::PortLost);
    EXPECT_TRUE(exchange->portGone());
    exchange.reset();
    EXPECT_FALSE(link.exchangeRunning());
    EXPECT_TRUE(polling());
}

TEST_F(LinkTest, ShutDownStopsPollingForGood) {
    link.startPolling();
    // After shutDown the port is closed, and neither a new exchange's end nor resumePolling
    // restarts the timer; only startPolling does.
    link.shutDown(50);
    EXPECT_FALSE(link.snapshot().portOpen);
    EXPECT_FALSE(polling());
    link.begin("late command").reset();
    link.resumePolling(10);
    EXPECT_FALSE(polling());
    link.startPolling();
    EXPECT_TRUE(polling());
}

TEST_F(LinkTest, AStatusReplyEndsTheShutdownGraceEarly) {
    // A grace far longer than any reply takes, so a loaded machine cannot blur the answer.
    constexpr int kGraceMs = 10000;
    // The token is a temporary, so it ends at the end of this statement, before shutDown, with the
    // poll already sent.
    ASSERT_EQ(link.begin("poll")->send(pollFrame('R', 'V')), LinkResult::Sent);
    QElapsedTimer clock;
    clock.start();
    link.shutDown(kGraceMs);
    // The simulator answers the poll, so shutDown returns long before its grace ends, and half the
    // grace is the bound.
    EXPECT_LT(clock.elapsed(), kGraceMs / 2);
    EXPECT_FALSE(link.snapshot().portOpen);
}

} // namespace
