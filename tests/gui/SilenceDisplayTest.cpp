// A controller that stops answering: the live values grey out and the status bar says since when
// nothing answered; the first reply brings them back. The lamp and its caption stay as the poll
// cycle sets them.

#include "SimulatedLink.h"
#include "app/AppStartup.h"
#include "app/TForm1.h"
#include "app/TimeOfDay.h"
#include "widgets/LedIndicator.h"

#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace zuvo;
using zuvo::test::runUntil;
using zuvo::test::SimulatedLink;

namespace {

TEST(SilenceDisplay, LiveValuesGreyWhileNothingAnswersAndReturnWithTheFirstReply) {
    SimulatedLink link;
    TForm1 form;
    form.parts().appStartup.FormCreate({});
    const auto named = [&form](const char* name) { return form.findChild<QWidget*>(name); };
    QLabel* const position = form.findChild<QLabel*>("APos");
    const auto note = [&form] { return form.findChild<QLabel*>(QStringLiteral("SilenceNote")); };
    const auto noteShown = [&note] {
        return note() != nullptr && note()->isVisibleTo(note()->parentWidget());
    };
    const QList<QWidget*> live = {position, named("Label18"), named("AbCompass1"), named("Reed1"),
                                  named("AbLED6")};

    // The lamp turns green with the first status reply.
    const LedIndicator* const lamp = form.findChild<LedIndicator*>("AbLED1");
    ASSERT_TRUE(runUntil([&] { return lamp->isChecked(); }, 5000));
    EXPECT_FALSE(noteShown());

    sim::FaultConfig silent;
    silent.silent = true;
    link.sim.setFault(silent);
    const QTime lastSeen = QTime::currentTime();
    ASSERT_TRUE(runUntil(noteShown, 4000));
    for (QWidget* widget : live) {
        EXPECT_NE(widget->graphicsEffect(), nullptr) << widget->objectName().toStdString();
    }
    const QString text = note()->text();
    EXPECT_TRUE(text.startsWith(" No answer from the controller since ")) << text.toStdString();
    // The time is the last reply's, within a moment of the silence beginning, as the clock shows
    // it.
    bool sinceLastReply = false;
    for (int s = -2; s <= 1; ++s) {
        sinceLastReply = sinceLastReply || text.contains(timeOfDayText(lastSeen.addSecs(s)) + ' ');
    }
    EXPECT_TRUE(sinceLastReply) << text.toStdString();

    link.sim.setFault({});
    ASSERT_TRUE(runUntil([&] { return !noteShown(); }, 4000));
    for (QWidget* widget : live) {
        EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget->objectName().toStdString();
    }
}

} // namespace
