// What the COM-port dialog offers and takes: only port names can be typed, the list holds the
// ports that open (the usual eight and the higher numbers that are given a device), and the tie
// row shows the device each number reaches now and where that is set.

#include "ComPortDialogFixture.h"
#include "app/PortNameValidator.h"
#include "session/Settings.h"

#include <QLineEdit>
#include <QTest>

using namespace zuvo;
using test::ComPortDialogTest;
using test::ComPortDialogTieTest;

namespace {

TEST(PortNameValidator, TakesWhatNamesOnePortAndRefusesTheRest) {
    struct Case {
        const char* text;
        QValidator::State state;
    };
    const Case cases[] = {
        // Read as the dialog reads them.
        {"COM1", QValidator::Acceptable},
        {"com3", QValidator::Acceptable},
        {"COM 3", QValidator::Acceptable},
        {"COM12 ", QValidator::Acceptable},
        {"COM05", QValidator::Acceptable},
        {"COM99", QValidator::Acceptable},
        // On the way to one.
        {"", QValidator::Intermediate},
        {"c", QValidator::Intermediate},
        {"COM", QValidator::Intermediate},
        {"COM ", QValidator::Intermediate},
        {"COM0", QValidator::Intermediate},
        // Not a port name, or one that would be read as another port.
        {"COM123", QValidator::Invalid},
        {"COM 12", QValidator::Invalid},
        {"COM00", QValidator::Invalid},
        {"COM  ", QValidator::Invalid},
        {"COMx", QValidator::Invalid},
        {"COM+3", QValidator::Invalid},
        {"COM3x", QValidator::Invalid},
        {" COM3", QValidator::Invalid},
        {"PORT3", QValidator::Invalid},
        {"/dev/ttyUSB0", QValidator::Invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortNameValidator::check(QString::fromLatin1(c.text)), c.state) << c.text;
    }
}

TEST_F(ComPortDialogTest, TypingTakesOnlyWhatMakesAPortName) {
    showDialog();
    QLineEdit* edit = combo()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // A blank after the number is read as before; nothing may follow it.
    QTest::keyClicks(edit, "xCOM1y2 3");
    EXPECT_EQ(edit->text(), "COM12 ");
    edit->clear();
    QTest::keyClicks(edit, "/dev/ttyUSB0");
    EXPECT_EQ(edit->text(), "");
}

TEST_F(ComPortDialogTest, TheListOffersTheHigherNumbersGivenADevice) {
    const QString otherPath = QString::fromStdString(other.slavePath());
    PortMap::global().setOverride(12, otherPath, PortSource::Environment);
    showDialog();
    QStringList items;
    for (int i = 0; i < combo()->count(); ++i) {
        items << combo()->itemText(i);
    }
    // The usual eight that open, then the higher ones; the simulator-less numbers do not open.
    EXPECT_EQ(items, QStringList({"COM1", "COM3", "COM5", "COM12"}));
    // Each entry tells which device it is.
    EXPECT_EQ(combo()->itemData(0, Qt::ToolTipRole).toString(),
              QString::fromStdString(link.sim.slavePath()));
    EXPECT_EQ(combo()->itemData(3, Qt::ToolTipRole).toString(), otherPath);

    // A number the edit text cannot name is not probed.
    PortMap::global().setOverride(100, otherPath, PortSource::Environment);
    EXPECT_FALSE(TForm2::portsToProbe().contains(100));
}

TEST_F(ComPortDialogTieTest, TheTieRowShowsTheDeviceInForceAndWhereItIsSet) {
    QFile settings(link.folder.filePath("ZUVO.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Ports]\n4=/dev/ttyACM0\n6=" + byId.toUtf8() + "\n");
    settings.close();
    PortMap::global().removeOverride(7);
    applyPortSettings(PortMap::global(), "2=/dev/pts/77,8=" + byId);
    showDialog();

    struct Case {
        int number;
        QString shown;
        QString device; // the choice's device; empty for the default
    };
    const QString simulator = QString::fromStdString(link.sim.slavePath());
    const Case cases[] = {
        {7, "its default, ttyUSB6", ""},
        {4, "ttyACM0, from the settings file", "/dev/ttyACM0"},
        {2, "pts/77, from ZUVO_PORTS", "/dev/pts/77"},
        {6, "ttyUSB0  FTDI FT232R, from the settings file", byId},
        {8, "ttyUSB0  FTDI FT232R, from ZUVO_PORTS", byId},
        {1, simulator.mid(5) + ", set for this run", simulator},
    };
    for (const Case& c : cases) {
        combo()->setCurrentText(QStringLiteral("COM%1").arg(c.number));
        EXPECT_EQ(tieLabel()->text(), QStringLiteral("Tie COM%1 to:").arg(c.number));
        EXPECT_EQ(adapters()->currentText(), c.shown) << c.number;
        EXPECT_EQ(adapters()->currentData().toString(), c.device) << c.number;
    }
    // The default stays the first choice, whatever is in force.
    EXPECT_EQ(adapters()->itemText(0), "its default, ttyUSB0");
}

} // namespace

namespace {

// A device server's address typed into the tie row ties the number to it; text that is neither
// an entry nor an address ties nothing and says what is taken.
TEST_F(ComPortDialogTieTest, ATypedNetworkAddressIsTiedAndABadOneIsRefused) {
    showDialog();
    combo()->setCurrentText(QStringLiteral("COM4"));
    adapters()->setCurrentText(QStringLiteral(" rfc2217://plant-gw:2001 "));
    tie()->click();
    EXPECT_EQ(PortMap::global().resolve(4).path, "rfc2217://plant-gw:2001");
    EXPECT_EQ(PortMap::global().resolve(4).source, PortSource::Settings);
    EXPECT_TRUE(settingsText().contains("4=rfc2217://plant-gw:2001"))
        << settingsText().toStdString();
    EXPECT_EQ(tieNote()->text(), "COM4 now always reaches rfc2217://plant-gw:2001.");
    EXPECT_EQ(adapters()->currentText(), "rfc2217://plant-gw:2001, from the settings file");

    const QString before = PortMap::global().resolve(7).path;
    for (const char* typed : {"tcp://plant-gw", "ttyUSB9"}) {
        combo()->setCurrentText(QStringLiteral("COM7"));
        adapters()->setCurrentText(QString::fromLatin1(typed));
        tie()->click();
        EXPECT_EQ(PortMap::global().resolve(7).path, before) << typed;
        EXPECT_TRUE(tieNote()->text().contains("rfc2217://HOST:PORT")) << typed;
    }
    EXPECT_FALSE(settingsText().contains("7=")) << settingsText().toStdString();
}

} // namespace
