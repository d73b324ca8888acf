// The window on a controller behind a real ser2net: COM1 tied to an RFC 2217 address reads the
// block and polls as on a local port; a server that dies is told in network terms and taken
// again by the ticks once it is back; a raw TCP port refuses the firmware update before a file
// is asked for.

#include "SimulatedLink.h"
#include "app/AppStartup.h"
#include "app/TForm1.h"
#include "app/service/FirmwareUpdate.h"
#include "common/Ser2netServer.h"
#include "serial/PortMap.h"
#include "widgets/LedIndicator.h"

#include <QAction>
#include <QLineEdit>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace zuvo;

namespace {

class NetworkPortWindowTest : public ::testing::Test {
protected:
    // The server is built from the simulator's slave path; link is declared first, so it already
    // exists when server is constructed.
    NetworkPortWindowTest() : link(test::standingStill()), server(simPath()) {}
    // Polling is parked before the members are destroyed.
    void TearDown() override { test::parkPolling(form.link()); }

    QString simPath() const { return QString::fromStdString(link.sim.slavePath()); }
    // Local wait with a precise deadline of ms milliseconds.
    bool runUntil(const std::function<bool()>& done, int ms) {
        return waitUntil(done, QDeadlineTimer(ms, Qt::PreciseTimer));
    }
    QString status() { return form.findChild<QStatusBar*>("StatusBar1")->currentMessage(); }
    // The window answers once the parameter block has been read and the lamp is lit.
    bool answering() { return !form.link().snapshot().state.ParamReadPending && lamp->isChecked(); }

    test::SimulatedLink link;
    test::Ser2netServer server;
    TForm1 form;
    // Initialised after form because it is declared after it.
    LedIndicator* const lamp = form.findChild<LedIndicator*>("AbLED1");
};

TEST_F(NetworkPortWindowTest, ADeviceServerThatDiesIsToldInNetworkTermsAndTakenAgain) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    // COM1 is mapped to the server's RFC 2217 address before the form opens its port.
    PortMap::global().setOverride(1, server.rfc2217());
    link.sim.setParameterWord(1, 750);
    form.parts().appStartup.FormCreate({});
    ASSERT_TRUE(runUntil([&] { return answering(); }, 8000));
    EXPECT_EQ(form.findChild<QLineEdit*>("Laenge")->text(), "750") << "the block came through";
    EXPECT_EQ(lamp->caption(), "COM1 Connected");

    // The address without its scheme, as the status messages name it.
    const QString where = server.rfc2217().mid(QStringLiteral("rfc2217://").size());
    server.kill();
    ASSERT_TRUE(runUntil([&] { return !form.link().snapshot().portOpen; }, 3000));
    // A killed server closes the port, names the address in the status bar and turns the lamp off.
    EXPECT_EQ(status(), "Connection to " + where + " lost");
    EXPECT_FALSE(lamp->isChecked());

    ASSERT_TRUE(server.start()) << server.problem().toStdString();
    ASSERT_TRUE(runUntil([&] { return form.link().snapshot().portOpen; }, 5000));
    // The periodic attempts reopen the port once the server runs again.
    EXPECT_EQ(status(), "Connected again to " + where);
    EXPECT_TRUE(runUntil([&] { return lamp->isChecked(); }, 5000)) << "polls answered again";
}

TEST_F(NetworkPortWindowTest, ARawTcpPortRefusesTheUpdateBeforeAFileIsChosen) {
    ASSERT_TRUE(server.ready()) << server.problem().toStdString();
    // COM1 is mapped to the server's raw TCP port this time.
    PortMap::global().setOverride(1, server.raw());
    form.parts().appStartup.FormCreate({});
    ASSERT_TRUE(runUntil([&] { return answering(); }, 8000)) << "raw TCP polls as any port";

    int filesAsked = 0;
    QStringList messages;
    FirmwareUpdate::Hooks hooks;
    hooks.confirm = [](const QString&) { return true; };
    // Counts calls to the file chooser; zero calls proves the refusal comes before any file is
    // asked for.
    hooks.chooseFile = [&] {
        ++filesAsked;
        return QString();
    };
    hooks.message = [&](const QString& text) { messages << text; };
    form.parts().firmwareUpdate.setHooks(hooks);
    form.serviceMode().setOn(true);
    link.sim.clearLog();
    form.findChild<QAction*>("FlashUpdate1")->trigger();
    EXPECT_EQ(filesAsked, 0);
    ASSERT_EQ(messages.size(), 1);
    // The single message names the address and states that nothing was sent.
    EXPECT_TRUE(messages[0].contains("rfc2217://127.0.0.1:")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Nothing was sent")) << messages[0].toStdString();
    EXPECT_FALSE(link.sim.inBootloader());
    // No request may start with FL, and the simulator never enters its bootloader.
    for (const std::string& request : link.sim.requests()) {
        EXPECT_NE(request.substr(0, 2), "FL") << "no bootloader request";
    }
}

} // namespace
