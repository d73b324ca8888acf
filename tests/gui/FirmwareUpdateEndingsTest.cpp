// The firmware update's ways out: Cancel at every step, a bootloader that gives up or goes
// silent, the views locked meanwhile, and an unplug.

#include "gui/FirmwareUpdateFixture.h"

using namespace zuvo;
using namespace zuvo::test;

namespace {

// The window returns at once; the wait itself ends with its round, as a ready sign in that
// round still gets its EOT (see below).
TEST_F(FirmwareUpdateTest, CancelWhileWaitingReturnsAtOnce) {
    // The silent fault keeps the simulated bootloader from sending any ready sign, so the update
    // stays in its waiting rounds until the click on Button5 in the second round, shown by the
    // label text "Enter Flash-Mode..2".
    sim::FaultConfig silent;
    silent.silent = true;
    link.sim.setFault(silent);
    chooseImage(randomImage(128));
    QElapsedTimer clock;
    qint64 cancelledAt = 0;
    bool normalAtOnce = false;
    // The view is read inside the action, right after the click and before trigger returns, so
    // normalAtOnce proves the window went back to Normal without waiting for the update to unwind.
    onceWhen([this] { return labelIs("Enter Flash-Mode..2"); },
             [&] {
                 child<QPushButton>("Button5")->click();
                 cancelledAt = clock.elapsed();
                 normalAtOnce = form.views().current() == View::Normal;
             });
    // trigger runs the whole update inside its own event loop and returns only when the update
    // ends, so cancelledAt and the final elapsed() share this one clock.
    clock.start();
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    EXPECT_TRUE(normalAtOnce);
    // The gap between the click and trigger's return is bounded by 1300 ms, so the update must
    // leave within the round it was in rather than running the remaining waiting rounds.
    EXPECT_LT(clock.elapsed() - cancelledAt, 1300);
    // Nothing but FL went out, and no message is shown, unlike a cancel after blocks, which
    // reports the image as incomplete.
    EXPECT_TRUE(sentBlockNumbers(link.sim.receivedBytes()).empty());
    EXPECT_TRUE(messages.isEmpty());
    expectBackToNormal();
}

// With ten pages, the cancel lands while the label reads "Page: 2/", so exactly blocks 1 and 2 are
// sent, and the transfer is then closed with an EOT that the simulator counts as one completed
// update.
TEST_F(FirmwareUpdateTest, CancelDuringTransferEndsWithEot) {
    chooseImage(randomImage(10 * 128));
    onceWhen([this] { return labelStarts("Page: 2/"); },
             [this] { child<QPushButton>("Button5")->click(); });
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    const auto sent = link.sim.receivedBytes();
    EXPECT_EQ(sentBlockNumbers(sent), (std::vector<int>{1, 2}));
    // kFl is 4 bytes and two whole blocks follow it, so the byte at 4 + 2 * kXmodemBlockSize is
    // the first one after block 2 and must be the EOT.
    EXPECT_EQ(sent.at(sizeof kFl + 2 * kXmodemBlockSize), kXmodemEot);
    EXPECT_EQ(link.sim.completedUpdates(), 1);
    EXPECT_EQ(messages, incompleteMessage());
    expectBackToNormal();
}

// nakBlocks {{2, 1}} rejects block 2 once, so without the cancel block 2 would be sent again after
// the pause.
TEST_F(FirmwareUpdateTest, CancelDuringThePauseAfterARejectedBlockSendsItNoMore) {
    sim::FaultConfig faults;
    faults.nakBlocks = {{2, 1}};
    link.sim.setFault(faults);
    chooseImage(randomImage(4 * 128));
    // Cleared so the condition below matches only the text written during this run.
    child<QLabel>("Label26")->clear();
    // The fault label is written just before the 50 ms pause.
    onceWhen([this] { return child<QLabel>("Label26")->text() == "CRC 21"; },
             [this] { child<QPushButton>("Button5")->click(); });
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    const auto sent = link.sim.receivedBytes();
    EXPECT_EQ(sentBlockNumbers(sent), (std::vector<int>{1, 2}));
    // ASSERT because back() is read next; the exact size (FL, two blocks, one EOT byte) shows that
    // block 2 was not sent a second time.
    ASSERT_EQ(sent.size(), sizeof kFl + 2 * kXmodemBlockSize + 1);
    EXPECT_EQ(sent.back(), kXmodemEot);
    EXPECT_EQ(messages, incompleteMessage());
    expectBackToNormal();
}

// The cancel comes in the first waiting round, and a 'C' arrives 200 ms later in that same round;
// the program answers it with an EOT alone, not with a block.
TEST_F(FirmwareUpdateTest, CancelWhileWaitingThenAReadySignInTheSameRoundEndsWithEot) {
    sim::FaultConfig silent;
    silent.silent = true;
    link.sim.setFault(silent);
    chooseImage(randomImage(2 * 128));
    onceWhen([this] { return labelIs("Enter Flash-Mode..1"); },
             [this] {
                 child<QPushButton>("Button5")->click();
                 // The single shot is parented to the form, so it fires in the event loop that
                 // trigger keeps running during the update.
                 QTimer::singleShot(200, &form, [this] { link.sim.sendRaw({'C'}); });
             });
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    EXPECT_EQ(sentAfterFl(), std::vector<std::uint8_t>{kXmodemEot});
    EXPECT_EQ(messages, incompleteMessage());
    expectBackToNormal();
}

// restartAlwaysFrom = 1 makes the bootloader restart the transfer at every block, so block 1 is
// sent again each time until the program gives up after ten restarts.
TEST_F(FirmwareUpdateTest, ABootloaderThatRestartsOnEveryBlockIsGivenUp) {
    sim::FaultConfig faults;
    faults.restartAlwaysFrom = 1;
    link.sim.setFault(faults);
    chooseImage(randomImage(2 * 128));
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    EXPECT_EQ(messages, QStringList{restartGiveUpMessage(10)});
    // The literal pins the exact text produced by restartGiveUpMessage(10), including the count in
    // parentheses.
    EXPECT_EQ(messages.value(0),
              QString::fromUtf8(" µC restarts the transfer again and again (10) "));
    // Ten times the first block, and no EOT after the give-up.
    const auto sent = link.sim.receivedBytes();
    EXPECT_EQ(sentBlockNumbers(sent), std::vector<int>(10, 1));
    // The exact size, FL plus ten blocks, leaves no room for a trailing EOT byte.
    EXPECT_EQ(sent.size(), sizeof kFl + 10 * kXmodemBlockSize);
    expectBackToNormal();
}

TEST_F(FirmwareUpdateTest, NoViewChangeWhileTheUpdateRuns) {
    // With service mode on, the double-click at the end does open the recording view, so if it
    // still shows Update during the transfer, the update's lock held the view, not service mode.
    form.serviceMode().setOn(true); // the recording view opens only in service mode
    chooseImage(randomImage(4 * 128));
    View during = View::Normal;
    bool cancelShown = false;
    onceWhen([this] { return labelStarts("Page: 2/"); },
             [&] {
                 QTest::mouseDClick(child<QLabel>("APos"), Qt::LeftButton);
                 during = form.views().current();
                 // GroupBox2 stays visible in the Update view while the double-click is ignored.
                 cancelShown = !child<QWidget>("GroupBox2")->isHidden();
             });
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    EXPECT_EQ(during, View::Update);
    EXPECT_TRUE(cancelShown);
    // The update leaves service mode as it found it.
    EXPECT_TRUE(form.serviceMode().isOn());
    EXPECT_EQ(link.sim.completedUpdates(), 1);
    expectBackToNormal();
    // Afterwards the double-click works again.
    QTest::mouseDClick(child<QLabel>("APos"), Qt::LeftButton);
    EXPECT_EQ(form.views().current(), View::Recording);
}

// With the round limits shortened: each way of giving up says why and leaves without EOT.
TEST_F(FirmwareUpdateTest, GiveUpMessages) {
    // Block 1 of this image is built and its CRC computed here, since the "rejected every time"
    // case expects the PC-side CRC in its message, printed low byte first and then high byte.
    const auto image = randomImage(4 * 128);
    const std::uint16_t firstCrc = xmodemBlockCrc(
        xmodemBlock(1, std::span<const std::uint8_t>(image.data(), kXmodemPageSize)));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        const char* faultLabel;
    };
    const Case cases[] = {
        {"bootloader silent",
         [this] {
             sim::FaultConfig f;
             f.silent = true;
             link.sim.setFault(f);
         },
         QString::fromUtf8(" no response from µC (5) 0"), ""},
        {"first block silent",
         [this] {
             sim::FaultConfig f;
             f.silent = true;
             link.sim.setFault(f);
             onceWhen([this] { return labelIs("Enter Flash-Mode..1"); },
                      [this] { link.sim.sendRaw({'C'}); });
         },
         QString::fromUtf8(" No response from µC! (1) 0"), "No Response"},
        {"first block rejected every time",
         [this] {
             sim::FaultConfig f;
             f.nakBlocks = {{1, 100}};
             link.sim.setFault(f);
         },
         QString::fromUtf8(" CRC-µC: 21 0   PC :%1 %2").arg(firstCrc & 0xFF).arg(firstCrc >> 8),
         "CRC 21"},
        {"third block silent", [this] { silenceAfterSecondBlock(); },
         QString::fromUtf8(" No response from µC! (1) 0"), "No Response"},
    };
    // The shortened limits are set once for all cases, so each way of giving up comes after a few
    // rounds instead of the default count.
    update().setLimits({3, 2});
    chooseImage(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from no fault, an empty log, no messages and an empty Label26, so what
        // one case left behind cannot match the next.
        link.sim.setFault({});
        link.sim.clearLog();
        messages.clear();
        child<QLabel>("Label26")->clear();
        // An arrange step may register an onceWhen timer; it fires during this case's trigger,
        // since the update's event loop runs timers.
        c.arrange();
        form.findChild<QAction*>("FlashUpdate1")->trigger();
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(child<QLabel>("Label26")->text(), c.faultLabel);
        const auto sent = link.sim.receivedBytes();
        // FL and whole blocks, no EOT after them.
        EXPECT_EQ((sent.size() - sizeof kFl) % kXmodemBlockSize, 0u);
        expectBackToNormal();
    }
}

TEST_F(FirmwareUpdateTest, LaterBlockSaysNoResponseOnlyAfterSilentRoundsInARow) {
    // The limits are larger here so the third and fourth round on page 3 both come before the
    // give-up.
    update().setLimits({4, 3});
    chooseImage(randomImage(4 * 128));
    QStringList labelsSeen;
    // Cleared so an empty text at the first capture means nothing has been written to Label26 yet.
    child<QLabel>("Label26")->clear();
    silenceAfterSecondBlock();
    // The two captures watch the round counter after "Page: 3/4 : " and read Label26 when it
    // reaches 3 and when it reaches 4.
    onceWhen([this] { return labelIs("Page: 3/4 : 3"); },
             [&] { labelsSeen << child<QLabel>("Label26")->text(); });
    onceWhen([this] { return labelIs("Page: 3/4 : 4"); },
             [&] { labelsSeen << child<QLabel>("Label26")->text(); });
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    // Two silent rounds say nothing; the third in a row does.
    EXPECT_EQ(labelsSeen, (QStringList{"", "No Response"}));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(" No response from µC! (1) 0")});
    expectBackToNormal();
}

// hangUp drops the port while page 3 is on its way; the update must end in under 5 s and report
// the lost port, not a cancel.
TEST_F(FirmwareUpdateTest, UnplugDuringTransferEndsTheUpdate) {
    chooseImage(randomImage(6 * 128));
    onceWhen([this] { return labelStarts("Page: 3/"); }, [this] { link.sim.hangUp(); });
    QElapsedTimer clock;
    clock.start();
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(child<QStatusBar>("StatusBar1")->currentMessage(), "USB disconnected");
    EXPECT_EQ(messages, QStringList{QStringLiteral("Flash update stopped, the port was lost: the "
                                                   "image is incomplete, reconnect and run Flash "
                                                   "Update again before using the controller")});
    // Only the running flag, view and parity are checked here instead of calling
    // expectBackToNormal, which also requires polling to be on.
    EXPECT_FALSE(update().isRunning());
    EXPECT_EQ(form.views().current(), View::Normal);
    EXPECT_EQ(form.link().snapshot().parity, TParity::pNone);
}

} // namespace
