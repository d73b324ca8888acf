// Module replacement against the simulated controller: the memory position taken from the old
// module or typed in, and written into the new one.

#include "app/service/ModuleReplacement.h"
#include "app/AppStartup.h"
#include "app/PollCycle.h"
#include "app/TForm1.h"
#include "gui/SimulatedLink.h"
#include "service/PositionInput.h"
#include "widgets/ClickLabel.h"
#include "widgets/TColor.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace zuvo;
using zuvo::test::requestsStartingWith;
using zuvo::test::runUntil;
using zuvo::test::standingStill;

namespace {

const QString kNoResponse = QStringLiteral(" !!! No response from µC !!! ");

// Fixture for the memory-position feature: each test gets a fresh form on a simulated controller,
// with the input box and message box replaced by hooks so nothing modal opens and every call can
// be checked.
class ModuleReplacementTest : public ::testing::Test {
protected:
    // The link is built from standingStill(); being declared before form, it is constructed before
    // the form and destroyed after it.
    ModuleReplacementTest() : link(standingStill()) {}

    void SetUp() override {
        // The German locale is set before FormCreate so the form starts with a decimal comma,
        // which the box's preset "0,00" and every "Memory:" label below rely on; TearDown restores
        // the C locale so later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        form.parts().appStartup.FormCreate({});
        ASSERT_TRUE(form.link().snapshot().portOpen);
        form.link().resumePolling(10); // no two-second wait for the first poll
        // Once the block has been read, nothing overwrites the editor's values any more.
        ASSERT_TRUE(
            runUntil([this] { return !form.link().snapshot().state.ParamReadPending; }, 5000));
        // 1000 mm over 100 turns is 10 mm per turn; with 1024 counts per turn (see the SA test)
        // that is 102.4 counts per mm, the factor behind every count in these tests.
        setCylinder("1000", "100");
        // The hook records title, prompt and preset text of each box and returns the current
        // answer; an empty optional stands for Cancel.
        replacement().setInputBox(
            [this](const QString& title, const QString& prompt, const QString& text) {
                asked.push_back({title, prompt, text});
                return answer;
            });
        replacement().setMessageBox([this](const QString& text) { messages.push_back(text); });
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Looks a child up by object name; a missing one fails the current test, naming it, and yields
    // null.
    template <typename T> T* control(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ModuleReplacement& replacement() { return form.parts().moduleReplacement; }
    ClickLabel* memoryLabel() { return control<ClickLabel>("Label27"); }
    QColor panel1Colour() { return control<QWidget>("Panel1")->palette().color(QPalette::Window); }

    void setCylinder(const char* strokeMm, const char* turns) {
        control<QLineEdit>("Laenge")->setText(strokeMm);
        control<QLineEdit>("Turns")->setText(turns);
    }

    // The user types `text` into the box opened by a right-button press on the memory label.
    void type(const QString& text) {
        // The answer must be in place before the press, because the box hook runs inside the press
        // handler and returns it at once (the first test checks asked right after type()).
        answer = text;
        QTest::mousePress(memoryLabel(), Qt::RightButton);
    }

    void silence(bool on) {
        sim::FaultConfig faults;
        faults.silent = on;
        // Only the silent fault is set, every other fault stays at its default; silence(false)
        // clears it again.
        link.sim.setFault(faults);
    }

    void setPosition() { control<QAction>("SetPosiotn1")->trigger(); }

    struct Asked {
        QString title, prompt, text;
    };
    std::vector<Asked> asked;
    std::optional<QString> answer;
    std::vector<QString> messages;

    test::SimulatedLink link;
    TForm1 form;
};

TEST_F(ModuleReplacementTest, TypedPositionBecomesMemoryAndIsWrittenAsSa) {
    type("250");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Enter absolute Position");
    EXPECT_EQ(asked[0].prompt, "Position to set in zylinder [mm]: ");
    EXPECT_EQ(asked[0].text, "0,00");
    // 250 mm at 10 mm per turn is 25 turns; 25 × 1024 = 25600 counts.
    EXPECT_EQ(form.displayState().MemoryPositionCounts, 25600);
    EXPECT_EQ(memoryLabel()->text(), "Memory: 250mm");

    link.sim.clearLog();
    setPosition();
    // 25600 counts are 0 counts within a turn and 25 whole turns: three hex digits 000 for the
    // count within the turn, then four hex digits 0019 for the turns, 0x19 being 25.
    EXPECT_EQ(requestsStartingWith(link.sim, "SA"), (std::vector<std::string>{"SA0000019"}));
    const std::vector<std::uint8_t> wire = link.sim.receivedBytes();
    // On the wire the request must appear framed as STX, the nine characters, ETX and a zero byte;
    // std::search accepts that run anywhere among the received bytes.
    const std::vector<std::uint8_t> block{0x02, 'S', 'A', '0', '0',  '0',
                                          '0',  '0', '1', '9', 0x03, 0x00};
    EXPECT_NE(std::search(wire.begin(), wire.end(), block.begin(), block.end()), wire.end());
    EXPECT_EQ(link.sim.position(), 25600);
    // After an acknowledged write the panel is white, ReadParam is enabled again, polling runs at
    // kResumeMs and the no-response text is not shown.
    EXPECT_EQ(panel1Colour(), tcolor(tc::White));
    EXPECT_TRUE(control<QPushButton>("ReadParam")->isEnabled());
    EXPECT_EQ(form.link().snapshot().pollIntervalMs, ModuleReplacement::kResumeMs);
    EXPECT_TRUE(form.link().snapshot().polling);
    EXPECT_NE(form.statusBar()->currentMessage(), kNoResponse);
}

TEST_F(ModuleReplacementTest, SaFieldsAreTheCountWithinATurnAndTheWholeTurns) {
    const struct {
        std::int32_t counts;
        const char* frame;
    } cases[] = {{1023, "SA3FF0000"}, {1024, "SA0000001"}, {-1, "SA3FFFFFF"}, {0, "SA0000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // The memory is written directly, without the box, so only the frame encoding is under
        // test.
        form.displayState().MemoryPositionCounts = c.counts;
        link.sim.clearLog();
        setPosition();
        EXPECT_EQ(requestsStartingWith(link.sim, "SA"), (std::vector<std::string>{c.frame}));
        EXPECT_EQ(link.sim.position(), c.counts);
    }
}

// The fraction of a count is dropped toward zero: 12.34 × 102.4 = 1263.6 gives 1263, 12.345 ×
// 102.4 = 1264.1 gives 1264, and −0.5 × 102.4 = −51.2 gives −51, not −52.
TEST_F(ModuleReplacementTest, TypedDecimalsWithPointOrComma) {
    const struct {
        const char* typed;
        std::int32_t counts;
        const char* label;
    } cases[] = {
        {"250,00", 25600, "Memory: 250,00mm"},
        {"12.345", 1263, "Memory: 12,34mm"},  // a point keeps two decimals
        {"12,345", 1264, "Memory: 12,345mm"}, // a comma keeps them all
        {" 7.5 ", 768, "Memory: 7,5mm"},
        {"-0,5", -51, "Memory: -0,5mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(form.displayState().MemoryPositionCounts, c.counts);
        EXPECT_EQ(memoryLabel()->text(), c.label);
    }
}

TEST_F(ModuleReplacementTest, TypedPointInADecimalPointLocale) {
    // The default locale is changed only after SetUp created the form; neither the two-decimal
    // reading of a point nor the comma in the label changes with it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    type("12.345");
    EXPECT_EQ(form.displayState().MemoryPositionCounts, 1263);
    EXPECT_EQ(memoryLabel()->text(), "Memory: 12,34mm");
}

TEST_F(ModuleReplacementTest, BadInputChangesNothing) {
    type("250");
    const QString before = memoryLabel()->text();
    const char* bad[] = {
        "abc", "1234567890123456789012345678901234567890", "1.2.3", "1,2,3", "1,2.3", "", "12mm"};
    for (const char* typed : bad) {
        SCOPED_TRACE(typed);
        messages.clear();
        type(typed);
        // Each refusal gives exactly one message and leaves the 25600 counts and the label from
        // the first "250".
        EXPECT_EQ(messages, std::vector<QString>{" Wrong input format "});
        EXPECT_EQ(form.displayState().MemoryPositionCounts, 25600);
        EXPECT_EQ(memoryLabel()->text(), before);
    }

    // Cancelling the box and other buttons change nothing either.
    messages.clear();
    // An empty answer is Cancel: no message, nothing taken.
    answer.reset();
    QTest::mousePress(memoryLabel(), Qt::RightButton);
    const std::size_t boxes = asked.size();
    answer = QStringLiteral("100");
    // The left button opens no box, so asked does not grow although an answer is ready.
    QTest::mousePress(memoryLabel(), Qt::LeftButton);
    EXPECT_EQ(asked.size(), boxes);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.displayState().MemoryPositionCounts, 25600);
}

// Without a usable stroke and turns no millimetres can become counts: the label would claim a
// position that "Set Position" does not write. Nothing is taken, nothing is sent.
TEST_F(ModuleReplacementTest, UnusableStrokeOrTurnsRefuseThePositionAndSendNothing) {
    // Stroke zero, turns zero, turns empty and stroke empty, each with the other value usable.
    const char* cylinders[][2] = {{"0", "100"}, {"1000", "0"}, {"1000", ""}, {"", "100"}};
    for (const auto& cylinder : cylinders) {
        SCOPED_TRACE(std::string(cylinder[0]) + " mm, " + cylinder[1] + " turns");
        setCylinder(cylinder[0], cylinder[1]);
        messages.clear();
        type("250");
        EXPECT_EQ(messages, std::vector<QString>{kNoGeometryMessage});
        messages.clear();
        control<QAction>("GetPosition1")->trigger();
        EXPECT_EQ(messages, std::vector<QString>{kNoGeometryMessage});
        // Nothing was memorised in this fixture, so both refusals keep kNoMemoryPosition and the
        // label stays hidden.
        EXPECT_EQ(form.displayState().MemoryPositionCounts, kNoMemoryPosition);
        EXPECT_FALSE(memoryLabel()->isVisibleTo(&form));
        link.sim.clearLog();
        messages.clear();
        setPosition();
        EXPECT_TRUE(requestsStartingWith(link.sim, "SA").empty());
    }
    // A negative turns edit cannot even be typed; the label follows the position taken once
    // the cylinder is usable again.
    setCylinder("1000", "100");
    type("250");
    EXPECT_EQ(form.displayState().MemoryPositionCounts, 25600);
    EXPECT_EQ(memoryLabel()->text(), "Memory: 250mm");
}

// The memory is a count; when the cylinder changes, the label shows what that count now is in mm,
// which is what "Set Position" writes.
TEST_F(ModuleReplacementTest, TheLabelFollowsTheCylinderItIsShownFor) {
    type("250");
    // The memory stays at 25600 counts, 25 turns; at 5 mm per turn the label now shows 125 mm.
    setCylinder("500", "100");
    EXPECT_EQ(memoryLabel()->text(), "Memory: 125,00mm");
    setCylinder("", "100"); // while typing: the last usable cylinder stays
    EXPECT_EQ(memoryLabel()->text(), "Memory: 125,00mm");
    link.sim.clearLog();
    setPosition();
    // The count did not change, so neither does the frame.
    EXPECT_EQ(requestsStartingWith(link.sim, "SA"), (std::vector<std::string>{"SA0000019"}));
}

TEST_F(ModuleReplacementTest, MemoryPositionTakenFromTheOldModule) {
    // 25600 + 512 counts are 25.5 turns, 255 mm at 10 mm per turn; runUntil waits until the polls
    // have reported that position.
    link.sim.setPosition(25600 + 512);
    ASSERT_TRUE(runUntil(
        [this] { return form.link().snapshot().state.LastPositionCounts == 25600 + 512; }, 2000));
    // The label stays hidden until GetPosition takes the position into memory.
    EXPECT_FALSE(memoryLabel()->isVisibleTo(&form));
    control<QAction>("GetPosition1")->trigger();
    EXPECT_EQ(form.displayState().MemoryPositionCounts, 25600 + 512);
    EXPECT_EQ(memoryLabel()->text(), "Memory: 255,00mm");
    EXPECT_TRUE(memoryLabel()->isVisibleTo(&form));
}

TEST_F(ModuleReplacementTest, NothingMemorisedSendsNothing) {
    link.sim.clearLog();
    setPosition();
    EXPECT_EQ(messages, std::vector<QString>{noMemoryPositionMessage()});
    // The result is ignored: the wait only lets a few more requests pass so that a late SA would
    // still be caught.
    runUntil([this] { return link.sim.requestCount() > 3; }, 2000);
    EXPECT_TRUE(requestsStartingWith(link.sim, "SA").empty());
}

TEST_F(ModuleReplacementTest, NoAcknowledgeTurnsThePanelRed) {
    // 2048 counts are two whole turns, hence SA0000002.
    form.displayState().MemoryPositionCounts = 2048;
    silence(true);
    link.sim.clearLog();
    setPosition();
    EXPECT_EQ(requestsStartingWith(link.sim, "SA"), (std::vector<std::string>{"SA0000002"}));
    EXPECT_EQ(form.statusBar()->currentMessage(), kNoResponse);
    EXPECT_EQ(panel1Colour(), tcolor(tc::Red));
    // A failed write keeps the memory for another try and still restores ReadParam and polling.
    EXPECT_EQ(form.displayState().MemoryPositionCounts, 2048);
    EXPECT_TRUE(control<QPushButton>("ReadParam")->isEnabled());
    EXPECT_EQ(form.link().snapshot().pollIntervalMs, ModuleReplacement::kResumeMs);

    // Another try once the module answers: the panel is white again.
    silence(false);
    setPosition();
    EXPECT_EQ(panel1Colour(), tcolor(tc::White));
    EXPECT_EQ(link.sim.position(), 2048);
}

TEST_F(ModuleReplacementTest, OtherCommandsAreRefusedWhileTheWriteWaits) {
    form.displayState().MemoryPositionCounts = 5;
    silence(true);
    link.sim.clearLog();
    // The timer fires 300 ms later, while the first write waits for an acknowledgement that never
    // comes; the button clicks and the second Set Position issued then must send nothing.
    QTimer::singleShot(300, &form, [this] {
        for (const char* name : {"LMDButton1", "Kalibrierung", "Button10", "Button2"}) {
            control<QPushButton>(name)->click();
        }
        setPosition();
    });
    setPosition();
    // The silence is lifted only after the first write has returned.
    silence(false);
    ASSERT_TRUE(runUntil([this] { return link.sim.requestCount() > 4; }, 3000));
    std::vector<std::string> commands;
    for (const std::string& r : link.sim.requests()) {
        // Everything except the RV, RX, PV and PX requests is kept, so only commands remain to
        // compare.
        if (r != "RV" && r != "RX" && r != "PV" && r != "PX") {
            commands.push_back(r);
        }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"SA0050000"}));
}

} // namespace
