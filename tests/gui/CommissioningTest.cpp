// The commissioning commands against the simulated controller: zero position, analog output
// calibration, relay tests and test data.

#include "app/service/Commissioning.h"
#include "app/AppStartup.h"
#include "app/PollCycle.h"
#include "app/TForm1.h"
#include "app/live/LiveDisplay.h"
#include "gui/SimulatedLink.h"
#include "widgets/CompassGauge.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace zuvo;
using namespace std::chrono_literals;
using zuvo::test::requestsStartingWith;
using zuvo::test::runUntil;
using zuvo::test::standingStill;

namespace {

// Exact status-bar text that tests compare against to tell whether a command was reported as
// unanswered by the controller.
const QString kNoResponse = QStringLiteral(" !!! No response from µC !!! ");

// Counts the logged requests that equal `request` exactly, on one copy of the simulator's log. A
// prefix does not match, so "SP" would not count "SP00FFE0".
long countOf(const sim::Simulator& sim, const std::string& request) {
    const std::vector<std::string> all = sim.requests();
    return std::count(all.begin(), all.end(), request);
}

// Member order matters: `link` is declared before `form`, so it is built first and destroyed after
// the form.
class CommissioningTest : public ::testing::Test {
protected:
    CommissioningTest() : link(standingStill()) {}

    // Each test starts from a started form whose port is open, whose parameter block has been read
    // and whose link has no reply outstanding. A click in the test therefore does not race an
    // earlier poll.
    void SetUp() override {
        form.parts().appStartup.FormCreate({});
        ASSERT_TRUE(seen().portOpen);
        form.link().resumePolling(10); // no two-second wait for the first poll
        // Once the block has been read, nothing overwrites the editor's values any more.
        ASSERT_TRUE(runUntil([this] { return !seen().state.ParamReadPending; }, 5000));
        // Waiting for the last reply as well keeps the first command of a test from meeting a poll
        // that is still open.
        ASSERT_TRUE(runUntil([this] { return !seen().state.ReplyPending; }, 2000));
    }

    // Each call takes a fresh snapshot, so conditions passed to runUntil read the current link
    // state every time they are checked.
    LinkSnapshot seen() const { return form.link().snapshot(); }

    // Looks a widget up by object name and type. A missing or differently typed widget is reported
    // with its name as a non-fatal failure, and null is returned.
    template <typename T> T* control(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Replaces the whole fault configuration, so any other fault set before is cleared as well.
    // With `on` set, the simulator stops answering.
    void silence(bool on) {
        sim::FaultConfig faults;
        faults.silent = on;
        link.sim.setFault(faults);
    }

    // The test-data tests need the test values tab shown.
    void showTestValuesTab() { form.parts().liveDisplay.setTestValuesTabShown(true); }

    // Sends `bytes` from the controller's side as soon as the next RE has arrived there.
    std::jthread answerNextTestDataRequest(std::vector<std::uint8_t> bytes) {
        // The count is taken before the caller clicks, so only an RE caused by the click raises
        // it. The returned jthread joins when the caller's scope ends. If no RE arrives within 10
        // s, nothing is sent.
        const long before = countOf(link.sim, "RE");
        return std::jthread([this, before, bytes = std::move(bytes)] {
            if (link.sim.waitUntil([&] { return countOf(link.sim, "RE") > before; }, 10s)) {
                link.sim.sendRaw(bytes);
            }
        });
    }

    test::SimulatedLink link;
    TForm1 form;
};

// The expected frames carry the angle shifted left by five bits: 1023 * 32 = 0x7FE0. The
// counter-clockwise direction adds 0x8000, giving 0xFFE0.
TEST_F(CommissioningTest, ZeroPositionCarriesAngleAndShownCounterClockwiseDirection) {
    link.sim.setPosition(1023); // the angle field is the position's low ten bits
    // The gauge and the frame can only carry 1023 once a poll has reported that position.
    ASSERT_TRUE(runUntil([this] { return seen().state.LastPositionCounts == 1023; }, 2000));
    struct Case {
        bool counterClockwise;
        bool directionHidden;
        const char* frame;
    };
    const Case cases[] = {
        {true, false, "SP00FFE0"},
        {false, false, "SP007FE0"},
        {true, true, "SP007FE0"}, // a hidden direction button does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The hidden case leaves BT checked but invisible, and its frame must match the clockwise
        // one.
        control<QRadioButton>("BT")->setVisible(!c.directionHidden);
        (c.counterClockwise ? control<QRadioButton>("BT") : control<QRadioButton>("TB"))
            ->setChecked(true);
        EXPECT_EQ(control<CompassGauge>("Winkel")->value(), 1023.0);
        // Clearing the log makes the counts below cover only this click.
        link.sim.clearLog();
        control<QPushButton>("LMDButton1")->click();
        // Right after the click, polling is running again at a 100 ms interval.
        EXPECT_EQ(seen().pollIntervalMs, 100);
        EXPECT_TRUE(seen().polling);
        EXPECT_TRUE(runUntil([&] { return countOf(link.sim, c.frame) == 1; }, 2000));
        // The frame is sent exactly once, and no other SP frame went out with it.
        EXPECT_EQ(requestsStartingWith(link.sim, "SP").size(), 1u);
    }
}

// The controller is silenced, so any wait for an acknowledge would run to its full time.
TEST_F(CommissioningTest, ZeroPositionAwaitsNoAcknowledge) {
    silence(true);
    link.sim.clearLog();
    QElapsedTimer clock;
    clock.start();
    control<QPushButton>("LMDButton1")->click();
    // The click returns before the acknowledge timeout would have run out, so sending the zero
    // frame does not block.
    EXPECT_LT(clock.elapsed(), Link::kAckWaitMs);
    EXPECT_TRUE(
        runUntil([this] { return requestsStartingWith(link.sim, "SP00").size() == 1; }, 2000));
    EXPECT_NE(control<QStatusBar>("StatusBar1")->currentMessage(), kNoResponse);
}

// The zero frame waits for nothing, but the status bar tells what went out and, once the
// acknowledge came or its time ran out, whether the controller took it.
TEST_F(CommissioningTest, ZeroPositionSaysWhatItSentAndWhetherItWasAcknowledged) {
    const struct {
        bool silent;
        const char* ending;
    } cases[] = {{false, " sent and acknowledged "}, {true, " sent, not acknowledged "}};
    QStatusBar* status = control<QStatusBar>("StatusBar1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        silence(c.silent);
        link.sim.clearLog();
        control<QPushButton>("LMDButton1")->click();
        ASSERT_TRUE(
            runUntil([this] { return requestsStartingWith(link.sim, "SP00").size() == 1; }, 2000));
        const QString sent =
            QStringLiteral(" Set Zero Position: %1")
                .arg(QString::fromStdString(requestsStartingWith(link.sim, "SP00").front()));
        // Either message is accepted here, because the acknowledge may already have been handled
        // by the time the click returns.
        EXPECT_TRUE(status->currentMessage() == sent + " sent, waiting for the controller " ||
                    status->currentMessage() == sent + c.ending)
            << status->currentMessage().toStdString();
        // The ack wait plus one second of margin covers the silent case, where the result appears
        // only after the wait runs out.
        EXPECT_TRUE(runUntil([&] { return status->currentMessage() == sent + c.ending; },
                             Link::kAckWaitMs + 1000))
            << status->currentMessage().toStdString();
        // Answering is restored, and the link is given time to go idle, so a silent case does not
        // carry over into the next one.
        silence(false);
        ASSERT_TRUE(runUntil([this] { return !seen().state.ReplyPending; }, 2000));
    }
}

// A relay test counts as taken when the poll it replaced was answered.
TEST_F(CommissioningTest, RelayTestSaysWhatWentOutAndWhetherItsPollWasAnswered) {
    const struct {
        const char* button;
        bool silent;
        const char* last;
    } cases[] = {{"Button2", false, " Relais1: QS01 sent and acknowledged "},
                 {"Button3", true, " Relais2: QS02 sent, not acknowledged "}};
    QStatusBar* status = control<QStatusBar>("StatusBar1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        silence(c.silent);
        control<QPushButton>(c.button)->click();
        // At click time the relay test is only queued. The message says that it rides on the next
        // poll.
        EXPECT_TRUE(status->currentMessage().endsWith(" goes out with the next poll "))
            << status->currentMessage().toStdString();
        EXPECT_TRUE(runUntil([&] { return status->currentMessage() == c.last; }, 3000))
            << status->currentMessage().toStdString();
        silence(false);
        ASSERT_TRUE(runUntil([this] { return !seen().state.ReplyPending; }, 2000));
    }
    // Without an open port the tick drops the test: said at once.
    ASSERT_TRUE(form.link().closePort());
    control<QPushButton>("Button2")->click();
    EXPECT_EQ(status->currentMessage(), " Relais1: QS01 not sent, no port is open ");
}

// The label checks come first, before any slider is moved.
TEST_F(CommissioningTest, CalibrationSendsBothPointsEachAcknowledged) {
    // The labels show the track bars' positions from the start, not only after a move.
    EXPECT_EQ(control<QLabel>("K1")->text(),
              QString::number(control<QSlider>("Kali_4mA")->value()));
    EXPECT_EQ(control<QLabel>("K2")->text(),
              QString::number(control<QSlider>("Kali_10V")->value()));
    // Each slider is first moved away from its target. A slider already at its target would then
    // still emit a change and update its label.
    control<QSlider>("Kali_10V")->setValue(999);
    control<QSlider>("Kali_4mA")->setValue(5);
    control<QSlider>("Kali_4mA")->setValue(0);
    control<QSlider>("Kali_10V")->setValue(1000);
    EXPECT_EQ(control<QLabel>("K1")->text(), "0");
    EXPECT_EQ(control<QLabel>("K2")->text(), "1000");

    link.sim.clearLog();
    control<QPushButton>("Kalibrierung")->click();
    // Both frames are already logged when click() returns: the 10 V point 1000 (0x03E8) first,
    // then the 4 mA point 0.
    EXPECT_EQ(requestsStartingWith(link.sim, "SP3"),
              (std::vector<std::string>{"SP3203E8", "SP330000"}));
    EXPECT_TRUE(control<QPushButton>("ReadParam")->isEnabled());
    EXPECT_EQ(seen().pollIntervalMs, 1500);
    EXPECT_TRUE(seen().polling);
    EXPECT_NE(control<QStatusBar>("StatusBar1")->currentMessage(), kNoResponse);
}

// Only the 10 V slider is set here. The test then checks that the 4 mA frame never follows.
TEST_F(CommissioningTest, CalibrationStopsWhenTheFirstPointIsNotAcknowledged) {
    control<QSlider>("Kali_10V")->setValue(1000);
    silence(true);
    link.sim.clearLog();
    bool readParamEnabledWhileWaiting = true;
    // The timer fires while click() is still waiting for the acknowledge. It records whether
    // ReadParam was disabled during that wait.
    QTimer::singleShot(1000, &form, [&] {
        readParamEnabledWhileWaiting = control<QPushButton>("ReadParam")->isEnabled();
    });
    control<QPushButton>("Kalibrierung")->click();
    EXPECT_FALSE(readParamEnabledWhileWaiting);
    EXPECT_EQ(control<QStatusBar>("StatusBar1")->currentMessage(), kNoResponse);
    EXPECT_TRUE(control<QPushButton>("ReadParam")->isEnabled());
    EXPECT_EQ(seen().pollIntervalMs, 1500);
    // The wait gives any late second frame the time to reach the log.
    runUntil([] { return false; }, 300); // a late second frame would arrive by now
    // Only the unacknowledged first frame ever went out.
    EXPECT_EQ(requestsStartingWith(link.sim, "SP3"), (std::vector<std::string>{"SP3203E8"}));
}

TEST_F(CommissioningTest, RelayButtonsSendOneRelayFrameWithTheNextTick) {
    const struct {
        QPushButton* button;
        const char* frame;
    } cases[] = {{control<QPushButton>("Button2"), "QS01"},
                 {control<QPushButton>("Button3"), "QS02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        link.sim.clearLog();
        // The button is clicked twice before the next tick. Only one relay frame may result.
        c.button->click();
        c.button->click();
        // Two polls after the relay frame show that it was sent once only.
        ASSERT_TRUE(runUntil(
            [&] {
                const std::vector<std::string> all = link.sim.requests();
                const auto relay = std::find(all.begin(), all.end(), c.frame);
                // At least two more requests must follow the relay frame in the log. Polls sent
                // after it prove that it was not sent a second time.
                return relay != all.end() && all.end() - relay > 2;
            },
            3000));
        EXPECT_EQ(countOf(link.sim, c.frame), 1);
        // After the relay frame, the poll selector is back to 0.
        EXPECT_EQ(seen().state.PollSelector, 0);
    }
}

TEST_F(CommissioningTest, TestDataShowsTheControllersLines) {
    showTestValuesTab();
    control<QPushButton>("Button10")->click();
    const QStringList lines =
        control<QPlainTextEdit>("Memo4")->toPlainText().split(QLatin1Char('\n'));
    // The simulator's answer yields exactly four lines. The first is "STRK " plus two characters,
    // seven in all.
    ASSERT_EQ(lines.size(), 4) << control<QPlainTextEdit>("Memo4")->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].startsWith("STRK ")) << lines[0].toStdString();
    EXPECT_EQ(lines[0].size(), 7);
    EXPECT_EQ(lines.mid(1), (QStringList{"OVLD 00", "TMAX 41", "ZUVO SIM"}));
    // After reading test data, polling runs at 200 ms.
    EXPECT_EQ(seen().pollIntervalMs, 200);
    EXPECT_TRUE(seen().polling);
}

TEST_F(CommissioningTest, TestDataLineRulesAndASilentSecondReading) {
    showTestValuesTab();
    silence(true);
    // Of these lines, only the six-character one changes: a space is put after its fourth
    // character. The text "B" has no closing CR and is not shown.
    const std::string sent = "123456\r12345\r1234567\rA\r"
                             "a line far longer than nineteen characters\rB";
    {
        auto answer = answerNextTestDataRequest({sent.begin(), sent.end()});
        control<QPushButton>("Button10")->click();
    }
    const QString shown = "1234 56\n12345\n1234567\nA\na line far longer than nineteen characters";
    EXPECT_EQ(control<QPlainTextEdit>("Memo4")->toPlainText(), shown);

    // Nothing comes: the lines of the first reading stay.
    link.sim.clearLog();
    control<QPushButton>("Button10")->click();
    // The second reading sends one RE. Since nothing comes back, the memo keeps the lines of the
    // first reading.
    EXPECT_EQ(countOf(link.sim, "RE"), 1);
    EXPECT_EQ(control<QPlainTextEdit>("Memo4")->toPlainText(), shown);
}

TEST_F(CommissioningTest, TestDataStreamOfMegabytesWithoutCarriageReturnEnds) {
    showTestValuesTab();
    control<QPlainTextEdit>("Memo4")->setPlainText("old line");
    silence(true);
    {
        // 2 << 20 is 2 MiB of 'x' with no CR in it.
        auto answer = answerNextTestDataRequest(std::vector<std::uint8_t>(2 << 20, 'x'));
        control<QPushButton>("Button10")->click();
    }
    // Something came, but no finished line: nothing of it is shown.
    EXPECT_EQ(control<QPlainTextEdit>("Memo4")->toPlainText(), "");
    // The receive buffer holds no more than kRxBufferSize bytes after the flood.
    EXPECT_LE(form.link().bytesHeld(), kRxBufferSize);

    // The link is usable again: status replies are decoded.
    silence(false);
    // A new position that shows up in the state proves that status replies are decoded after the
    // flood.
    link.sim.setPosition(4321);
    EXPECT_TRUE(runUntil([this] { return seen().state.LastPositionCounts == 4321; }, 5000));
}

} // namespace
