// Start-up and shut-down of the main window against the simulated actuator: the port chosen from
// the stored digit and the probe, the start values, the first poll, the last grace period.

#include "SimulatedLink.h"
#include "app/AppStartup.h"
#include "app/PollCycle.h"
#include "app/TComSelectForm.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/pages/ParameterFiles.h"
#include "device/RequestFrames.h"
#include "serial/PosixSerialDevice.h"
#include "session/Settings.h"
#include "sim/PtyEndpoint.h"
#include "widgets/LedIndicator.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace zuvo;
using zuvo::test::runUntil;
using zuvo::test::SimulatedLink;

namespace {

// The message the status bar shows at the moment of the call, empty when there is none.
QString statusOf(TForm1& form) {
    return form.findChild<QStatusBar*>("StatusBar1")->currentMessage();
}

LinkSnapshot seen(TForm1& form) {
    return form.link().snapshot();
}

// Points the port number at a path in the link's folder that is never created, so that port cannot
// open.
void mapToNothing(SimulatedLink& link, int number) {
    PortMap::global().setOverride(number, link.folder.filePath(QStringLiteral("gone")));
}

TEST(StartupTest, StartValuesAfterFormCreate) {
    SimulatedLink link;
    TForm1 form;
    form.parts().appStartup.FormCreate({"zuvotool"});

    const LinkSnapshot shown = seen(form);
    EXPECT_TRUE(shown.state.ReplyPending);
    EXPECT_TRUE(shown.state.ParamReadPending);
    EXPECT_TRUE(shown.state.SensorCheckPhase);
    EXPECT_TRUE(shown.state.AutoReadParams);
    EXPECT_EQ(shown.state.ExtraWordCount, 20);
    EXPECT_EQ(shown.state.ZoneIndex, 10);
    EXPECT_EQ(shown.state.LastPositionCounts, 0);
    // MemoryPositionCounts starts at -99999, while the link's LastPositionCounts starts at 0.
    EXPECT_EQ(form.displayState().MemoryPositionCounts, -99999);
    EXPECT_EQ(shown.bytesHeld, 0u);

    EXPECT_EQ(form.parts().appStartup.ComDigit(), '1');
    EXPECT_TRUE(shown.portOpen);
    EXPECT_EQ(shown.portNumber, 1);
    EXPECT_EQ(shown.baud, 9600);
    EXPECT_TRUE(shown.polling);
    EXPECT_EQ(shown.pollIntervalMs, 2000);
    EXPECT_TRUE(statusOf(form).isEmpty());
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(form.findChild<QWidget*>("TabSheet4"))));
}

TEST(StartupTest, TheFirstPollAsksForTheBlockTwoSecondsAfterStart) {
    SimulatedLink link;
    TForm1 form;
    form.parts().appStartup.FormCreate({});
    QElapsedTimer clock;
    clock.start();
    // The first request comes one poll interval, about two seconds, after FormCreate and asks for
    // "PV". The bounds of 1950 to 2300 ms leave room for timer jitter.
    ASSERT_TRUE(runUntil([&] { return link.sim.requestCount() > 0; }, 3000));
    EXPECT_GE(clock.elapsed(), 1950);
    EXPECT_LE(clock.elapsed(), 2300);
    EXPECT_EQ(link.sim.requests().front(), "PV");
}

// stored is what storeComPort writes before start-up (nullopt writes nothing), and com1Present
// false maps COM1 to nothing. The other fields are what start-up must show.
struct StoredCase {
    std::optional<QString> stored;
    bool com1Present;
    char digit;
    int number;
    bool open;
    const char* status;
};

TEST(StartupTest, StoredDigitAndProbeChooseThePort) {
    const StoredCase cases[] = {
        {std::nullopt, true, '1', 1, true, ""},
        {"1", true, '1', 1, true, ""},
        // COM3 is not there: the probe finds COM1.
        {"3", true, '1', 1, true, ""},
        // Only the first character counts.
        {"12", true, '1', 1, true, ""},
        {"x", true, '1', 1, true, ""},
        // No port at all: the stored port stays chosen and the poll cycle keeps trying it.
        {"3", false, '3', 3, false, "ComPort not available"},
        // Nothing to go by: port 1.
        {"x", false, 'x', 1, false, "ComPort not available"},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)").toStdString() + (c.com1Present ? "" : " no port"));
        SimulatedLink link;
        if (c.stored) {
            ASSERT_TRUE(storeComPort(*c.stored));
        }
        if (!c.com1Present) {
            mapToNothing(link, 1);
        }
        TForm1 form;
        form.parts().appStartup.FormCreate({});
        // When the probe finds COM1, the digit becomes '1'. Without any port the stored character
        // stays, even 'x', and the port number falls back to 1 when that character is not a digit.
        EXPECT_EQ(form.parts().appStartup.ComDigit(), c.digit);
        EXPECT_EQ(seen(form).portNumber, c.number);
        EXPECT_EQ(seen(form).portOpen, c.open);
        EXPECT_EQ(seen(form).baud, 9600);
        EXPECT_EQ(statusOf(form), c.status);
        EXPECT_TRUE(seen(form).polling);
    }
}

// A second copy started with "/r" while the first holds the port: its port does not open, and
// its lamp says so instead of "Connected", at start and on every tick that tries again, until
// the port opens.
TEST(StartupTest, TheLampOfACopyWithoutItsPortDoesNotSayConnected) {
    SimulatedLink link;
    auto first = std::make_unique<TForm1>();
    first->parts().appStartup.FormCreate({});
    ASSERT_TRUE(seen(*first).portOpen);

    TForm1 second;
    second.parts().appStartup.FormCreate({"zuvotool", "/r"});
    ASSERT_FALSE(seen(second).portOpen);
    EXPECT_EQ(statusOf(second), "ComPort not available");
    auto* const lamp = second.findChild<LedIndicator*>("AbLED1");
    // On both ticks the caption stays "COM1 not available", since the link tries again while the
    // first copy still holds the port.
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_FALSE(lamp->isChecked());
        EXPECT_EQ(lamp->caption(), "COM1 not available") << "tick " << tick;
        second.link().tick();
    }

    first.reset(); // the first copy ends and frees the port
    // One tick after the port is freed is enough to open it and change the caption.
    second.link().tick();
    ASSERT_TRUE(seen(second).portOpen);
    EXPECT_EQ(lamp->caption(), "COM1 Connected");
}

// The real device, except that the port at `refusedPath` does not take the start-up rate.
class RateRefusingDevice : public SerialDevice {
public:
    explicit RateRefusingDevice(QString refusedPath) : refusedPath_(std::move(refusedPath)) {}
    void open(const QString& path) override {
        path_ = path;
        device_.open(path);
    }
    void close() override { device_.close(); }
    bool isOpen() const override { return device_.isOpen(); }
    int fd() const override { return device_.fd(); }
    int setModemLines(bool dtr, bool rts) override { return device_.setModemLines(dtr, rts); }
    int applyLine(const LineSettings& settings) override {
        // Only the refused path at kProbeBaud fails, returning EINVAL as the error code; every
        // other call goes to the real device.
        if (path_ == refusedPath_ && settings.baud == Link::kProbeBaud) {
            return EINVAL;
        }
        return device_.applyLine(settings);
    }
    int unsentBytes() override { return device_.unsentBytes(); }
    void flush(bool input, bool output) override { device_.flush(input, output); }
    ssize_t read(void* buf, size_t len) override { return device_.read(buf, len); }
    ssize_t write(const void* buf, size_t len) override { return device_.write(buf, len); }
    bool lineCounts(LineCounts& out) override { return device_.lineCounts(out); }

private:
    PosixSerialDevice device_;
    QString refusedPath_;
    QString path_;
};

// COM2 is stored and exists, but because it refuses kProbeBaud the probe passes it over and ends
// on COM1, and the digit becomes '1'.
TEST(StartupTest, APortThatCannotRunAtTheProbeRateDoesNotCount) {
    SimulatedLink link;
    sim::PtyEndpoint slowPort;
    const QString slowPath = QString::fromStdString(slowPort.slavePath());
    PortMap::global().setOverride(2, slowPath);
    ASSERT_TRUE(storeComPort("2"));
    TForm1 form;
    form.link().setDeviceFactory(
        [slowPath] { return std::make_unique<RateRefusingDevice>(slowPath); });
    form.parts().appStartup.FormCreate({});
    EXPECT_EQ(form.parts().appStartup.ComDigit(), '1');
    EXPECT_EQ(seen(form).portNumber, 1);
    EXPECT_TRUE(seen(form).portOpen);
}

// Answers the port-selection dialog whenever it comes up; counts how often it was asked.
class DialogAnswer {
public:
    // Checks every 20 ms for a port-selection dialog as the active modal widget. The timer also
    // fires while a modal dialog runs its own event loop, so it can answer while start-up waits on
    // the dialog.
    explicit DialogAnswer(bool accept) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, accept] {
            auto* dialog = qobject_cast<TComSelectForm*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            ++asked;
            if (accept) {
                // Selects the entry whose text starts with "COM1".
                dialog->PortsComboBox->setCurrentIndex(
                    dialog->PortsComboBox->findText(QStringLiteral("COM1"), Qt::MatchStartsWith));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        timer_.start();
    }
    int asked = 0;

private:
    QTimer timer_;
};

// A stored "05" starts with '0', which makes start-up ask the user.
TEST(StartupTest, StoredZeroAsksTheUserForThePort) {
    {
        SCOPED_TRACE("COM1 chosen: asked again for the working port");
        SimulatedLink link;
        ASSERT_TRUE(storeComPort("05"));
        TForm1 form;
        DialogAnswer answer(true);
        form.parts().appStartup.FormCreate({});
        // Accepting COM1 still led to a second question, and the digit stays '0' while COM1 is
        // open.
        EXPECT_EQ(answer.asked, 2);
        EXPECT_EQ(form.parts().appStartup.ComDigit(), '0');
        EXPECT_TRUE(seen(form).portOpen);
        EXPECT_EQ(seen(form).portNumber, 1);
    }
    {
        SCOPED_TRACE("cancelled: the probe finds COM1");
        SimulatedLink link;
        ASSERT_TRUE(storeComPort("05"));
        TForm1 form;
        DialogAnswer answer(false);
        form.parts().appStartup.FormCreate({});
        // Cancelling asks once; the probe then finds COM1 and the digit becomes '1'.
        EXPECT_EQ(answer.asked, 1);
        EXPECT_EQ(form.parts().appStartup.ComDigit(), '1');
        EXPECT_TRUE(seen(form).portOpen);
        EXPECT_EQ(seen(form).portNumber, 1);
    }
}

TEST(StartupTest, FirstShowPointsTheDialogAtTheStartPort) {
    SimulatedLink link;
    // COM2 reaches the simulator and COM1 leads nowhere, so start-up opens COM2 from the stored
    // digit.
    PortMap::global().setOverride(2, QString::fromStdString(link.sim.slavePath()));
    mapToNothing(link, 1);
    ASSERT_TRUE(storeComPort("2"));
    TForm1 form;
    TForm2 form2(form.comPortDialogHost(), &form);
    form.parts().appStartup.setForm2(&form2);
    form.parts().appStartup.FormCreate({});
    ASSERT_TRUE(seen(form).portOpen);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Showing the main window sets the dialog's list to COM2 without showing the dialog.
    EXPECT_EQ(form2.findChild<QComboBox*>("ComboBox1")->currentText(), "COM2");
    EXPECT_FALSE(form2.isVisible());
}

TEST(StartupTest, ClosingTheWindowStopsPollingAndClosesThePort) {
    // A silent simulator never answers, so closing waits out the whole grace period.
    sim::SimOptions silent;
    silent.faults.silent = true;
    SimulatedLink link(silent);
    TForm1 form;
    form.parts().appStartup.FormCreate({});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(seen(form).portOpen);
    QElapsedTimer clock;
    clock.start();
    form.close();
    // Nobody answers, so the whole grace period passes.
    EXPECT_GE(clock.elapsed(), AppStartup::kShutdownGraceMs - 5);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(seen(form).portOpen);
    EXPECT_FALSE(seen(form).polling);
}

TEST(StartupTest, AStatusReplyWhileClosingRestartsNothing) {
    // How soon the reply ends the grace is the link's own test; here the window must stay shut.
    SimulatedLink link;
    TForm1 form;
    form.parts().appStartup.FormCreate({});
    ASSERT_TRUE(seen(form).portOpen);
    // A status poll just went out when the window closes.
    form.link().stopAskingForBlock();
    ASSERT_TRUE(seen(form).state.ReplyPending);
    // Sends an 'R','V' poll just before FormDestroy, so a reply can arrive during the grace
    // period.
    ASSERT_EQ(form.link().begin(QStringLiteral("poll"))->send(pollFrame('R', 'V')),
              LinkResult::Sent);
    form.parts().appStartup.FormDestroy();
    EXPECT_FALSE(seen(form).portOpen);
    EXPECT_FALSE(seen(form).polling) << "nothing restarts polling once the window closes";
}

TEST(StartupTest, AParameterFileNamedAsTheFirstArgumentIsLoaded) {
    SimulatedLink link;
    const QString file = link.folder.filePath("start.ZDF");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A minimal parameter file: one key in section ZYLINDER, with CRLF line ends.
        out.write("[ZYLINDER]\r\nLENGTH=500\r\n");
    }
    {
        TForm1 form;
        form.parts().appStartup.FormCreate({"zuvotool", file});
        EXPECT_FALSE(seen(form).state.ParamReadPending)
            << "the device's block must not overwrite it";
        EXPECT_FALSE(seen(form).state.AutoReadParams);
        EXPECT_TRUE(seen(form).portOpen);
    }
    // A file that cannot be used is named with its reason (a pipe or a device is not opened);
    // the program runs on and reads the block from the device. "/r" names no file.
    const QString pipe = link.folder.filePath("pipe.ZDF");
    // mkfifo creates a named pipe at that path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString notRegular = QStringLiteral(": it is not a regular file (a pipe or a device)");
    const struct {
        QString argument;
        QString says;
    } cases[] = {
        {link.folder.path(), link.folder.path() + ": it is a folder"},
        {link.folder.filePath("missing.ZDF"),
         link.folder.filePath("missing.ZDF") + ": no such file"},
        {pipe, pipe + notRegular},
        {"/dev/zero", "/dev/zero" + notRegular},
        {"/r", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        TForm1 form;
        QStringList messages;
        // Messages are collected instead of shown, so the test can read their text.
        form.prompts().message = [&messages](const QString& text) { messages << text; };
        form.parts().appStartup.FormCreate({"zuvotool", c.argument});
        if (c.says.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            // The message pads the path and reason with two spaces on each side.
            EXPECT_EQ(messages, QStringList{"  Cannot read the parameter file " + c.says + "  "});
        }
        // After any unusable argument, the block is still read from the device and the port is
        // open.
        EXPECT_TRUE(seen(form).state.ParamReadPending);
        EXPECT_TRUE(seen(form).state.AutoReadParams);
        EXPECT_TRUE(seen(form).portOpen);
    }
}

} // namespace
