// Which device and adapter every COM number reaches now, on a fake system tree.
#include "FakeSystemTree.h"
#include "serial/PortListing.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zuvo;
using zuvo::test::FakeSystemTree;

namespace {

// Two USB adapters sit on the fake tree. COM3 is tied to the second adapter by its by-id link,
// COM4 to a by-id link no adapter in the tree has, and COM12 to a plain device path.
class SerialPortListing : public ::testing::Test {
protected:
    void SetUp() override {
        // The by-id name set here is what the listing reports as the stable name of whatever
        // number reaches /dev/ttyUSB0.
        tree.usbAdapter("ttyUSB0", "usb-FTDI_FT232R_A50285BI-if00-port0", "FTDI", "FT232R");
        tree.usbAdapter("ttyUSB1", "usb-Prolific_PL2303-if00-port0", "Prolific", "PL2303");
        // Through the link, COM3 reaches /dev/ttyUSB1, the same device COM2 reaches by default.
        map.setOverride(3, "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");
        // No adapter carries this id, so the entry is not present and its device path stays the
        // configured link.
        map.setOverride(4, "/dev/serial/by-id/usb-Gone_Adapter-if00");
        // A plain device path: the expected entry below counts it as not tied, unlike the by-id
        // overrides of 3 and 4.
        map.setOverride(12, "/dev/ttyUSB0");
    }

    FakeSystemTree tree;
    PortMap map;
};

TEST_F(SerialPortListing, EveryNumberWithItsDeviceAdapterAndStableName) {
    // Numbers 1 to 4 are listed, plus any higher number the map names (12 here), in ascending
    // order.
    const std::vector<PortListEntry> entries = listPorts(map, 4, tree.root());
    struct Expected {
        int number;
        const char* device;
        const char* byId;
        const char* adapter;
        bool present;
        bool tied;
    };
    // Defaults map number n to /dev/ttyUSB(n-1), so COM1 is ttyUSB0 and COM2 is ttyUSB1. Only 3
    // and 4 are tied.
    const Expected expected[] = {
        {1, "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0", "FTDI FT232R",
         true, false},
        {2, "/dev/ttyUSB1", "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0", "Prolific PL2303",
         true, false},
        {3, "/dev/ttyUSB1", "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0", "Prolific PL2303",
         true, true},
        {4, "/dev/serial/by-id/usb-Gone_Adapter-if00", "/dev/serial/by-id/usb-Gone_Adapter-if00",
         "", false, true},
        // Beyond the highest number only because the map names it.
        {12, "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0", "FTDI FT232R",
         true, false},
    };
    // The sizes are checked first so that the indexed loop below cannot run past either array.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PortListEntry& e = entries[i];
        const Expected& x = expected[i];
        EXPECT_EQ(e.number, x.number);
        EXPECT_EQ(e.devicePath, x.device) << x.number;
        EXPECT_EQ(e.byIdPath, x.byId) << x.number;
        EXPECT_EQ(e.adapterName, x.adapter) << x.number;
        EXPECT_EQ(e.present, x.present) << x.number;
        EXPECT_EQ(isTied(e), x.tied) << x.number;
    }
    // configuredPath keeps the link as it was set, while devicePath is where that link leads.
    EXPECT_EQ(entries[2].configuredPath, "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");
}

// Each column is as wide as its longest entry plus two spaces: the device column is 41 characters,
// from COM4's 39-character link. A missing by-id name shows as "-". Every line ends in a newline,
// hence the trailing empty string.
TEST_F(SerialPortListing, FormatsAlignedColumns) {
    const QString byId = "/dev/serial/by-id/";
    EXPECT_EQ(formatPortListing(listPorts(map, 5, tree.root())).split('\n'),
              QStringList({
                  "COM1   /dev/ttyUSB0                             FTDI FT232R      " + byId +
                      "usb-FTDI_FT232R_A50285BI-if00-port0",
                  "COM2   /dev/ttyUSB1                             Prolific PL2303  " + byId +
                      "usb-Prolific_PL2303-if00-port0",
                  "COM3   /dev/ttyUSB1                             Prolific PL2303  " + byId +
                      "usb-Prolific_PL2303-if00-port0       (tied)",
                  "COM4   " + byId + "usb-Gone_Adapter-if00  not present      " + byId +
                      "usb-Gone_Adapter-if00                (tied)",
                  "COM5   /dev/ttyUSB4                             not present      -",
                  "COM12  /dev/ttyUSB0                             FTDI FT232R      " + byId +
                      "usb-FTDI_FT232R_A50285BI-if00-port0",
                  "",
              }));
    // An empty listing formats to nothing, not to a lone newline.
    EXPECT_EQ(formatPortListing({}), "");
}

// Without a tree root the real system is read, and with no overrides the range ends at the default
// of 8 numbers.
TEST(SerialPortListingDefaults, TheRealSystemIsListedFromCom1ToCom8) {
    PortMap map;
    const std::vector<PortListEntry> entries = listPorts(map);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries.front().number, 1);
    EXPECT_EQ(entries.back().number, 8);
}

} // namespace

// Network ports are listed by their address and kind, without connecting to them.
TEST_F(SerialPortListing, NetworkPortsShowTheirAddressAndKind) {
    // Network addresses go into the same map as device paths.
    map.setOverride(9, "rfc2217://plant-gw:2001");
    map.setOverride(10, "tcp://[::1]:4001");
    // An address that cannot be parsed is still listed, with its problem in place of an adapter
    // name.
    map.setOverride(11, "tcp://bad address:1");
    const std::vector<PortListEntry> entries = listPorts(map, 4, tree.root());
    const struct {
        int number;
        const char* adapter;
    } expected[] = {{9, "device server, RFC 2217"},
                    {10, "device server, raw TCP"},
                    {11, "not a usable address"}};
    for (const auto& e : expected) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const PortListEntry& p) { return p.number == e.number; });
        ASSERT_NE(it, entries.end()) << e.number;
        EXPECT_TRUE(it->network);
        // Network entries are not counted as present, since listing does not connect.
        EXPECT_FALSE(it->present);
        // The address stands in both path fields, so the device column shows it as configured.
        EXPECT_EQ(it->devicePath, it->configuredPath);
        EXPECT_EQ(it->adapterName, e.adapter);
    }
    // The by-id column of a network port shows "-".
    EXPECT_TRUE(formatPortListing(entries).contains(
        QRegularExpression("COM9 +rfc2217://plant-gw:2001 +device server, RFC 2217 +-\n")));
}
