// Port numbers to device paths, and adapter names from sysfs.
#include "serial/AdapterName.h"
#include "serial/PortMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zuvo;

// Number n defaults to /dev/ttyUSB(n-1): 1 gives ttyUSB0 and 50 gives ttyUSB49. Zero and negative
// numbers give an empty path. clearOverrides brings the defaults back.
TEST(SerialPortMap, DefaultsAndOverrides) {
    PortMap map;
    EXPECT_EQ(map.devicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.devicePath(50), "/dev/ttyUSB49");
    EXPECT_EQ(map.devicePath(0), "");
    EXPECT_EQ(map.devicePath(-3), "");
    map.setOverride(2, "/dev/pts/7");
    EXPECT_EQ(map.devicePath(2), "/dev/pts/7");
    map.clearOverrides();
    EXPECT_EQ(map.devicePath(2), "/dev/ttyUSB1");
}

// The one answer every opener and view uses: the device and where it is set, the environment
// over the settings, as at start-up; taking an override away brings the default back.
TEST(SerialPortMap, ResolveSaysWhereTheDeviceComesFrom) {
    PortMap map;
    EXPECT_EQ(map.resolve(1), (PortTie{"/dev/ttyUSB0", PortSource::Default}));
    // Number 0 resolves to an empty tie, with no path and the default-constructed source.
    EXPECT_EQ(map.resolve(0), PortTie{});
    map.setOverride(1, "/dev/ttyACM0", PortSource::Settings);
    map.setOverride(2, "/dev/ttyACM1", PortSource::Settings);
    map.setOverride(3, "/dev/pts/9"); // the program's own, for this run
    // loadOverrides marks its entries as coming from the environment, and that entry wins over the
    // settings entry for 2.
    map.loadOverrides("2=/dev/pts/7");
    EXPECT_EQ(map.resolve(1), (PortTie{"/dev/ttyACM0", PortSource::Settings}));
    EXPECT_EQ(map.resolve(2), (PortTie{"/dev/pts/7", PortSource::Environment}));
    // setOverride without a source records the override as the program's own.
    EXPECT_EQ(map.resolve(3), (PortTie{"/dev/pts/9", PortSource::Program}));
    // devicePath gives the same path as resolve, so either can be used for opening.
    EXPECT_EQ(map.devicePath(2), "/dev/pts/7");
    // A default is no override: nothing changes.
    map.setOverride(1, "/dev/ttyS0", PortSource::Default);
    EXPECT_EQ(map.resolve(1).path, "/dev/ttyACM0");
    // Removing 2 takes away both its settings and its environment entries, since the default comes
    // back.
    map.removeOverride(2);
    EXPECT_EQ(map.resolve(2), (PortTie{"/dev/ttyUSB1", PortSource::Default}));
}

// Entries are split at commas, and spaces around numbers and paths are dropped. Empty entries and
// entries with a non-number, zero, negative or 70000 number, an empty path or no "=" are skipped.
// A repeated number keeps its last path, and only the first "=" splits an entry.
TEST(SerialPortMap, OverrideListsSkipBadEntries) {
    const struct {
        const char* list;
        QMap<int, QString> expected;
    } cases[] = {
        {"1=/dev/pts/7,2=/dev/ttyACM0", {{1, "/dev/pts/7"}, {2, "/dev/ttyACM0"}}},
        {" 3 = /dev/ttyS0 ,", {{3, "/dev/ttyS0"}}},
        {"", {}},
        {",,,", {}},
        {"x=/dev/a,0=/dev/b,-1=/dev/c,70000=/dev/d,4=,=/dev/e,5", {}},
        {"1=/dev/a,1=/dev/b", {{1, "/dev/b"}}},
        {"6=/dev/with=equals", {{6, "/dev/with=equals"}}},
    };
    for (const auto& c : cases) {
        PortMap map;
        map.loadOverrides(QString::fromLatin1(c.list));
        // overrides() holds only the accepted entries, so a fully bad list leaves it empty.
        EXPECT_EQ(map.overrides(), c.expected) << c.list;
    }
}

// A fake sysfs: a USB device with vendor, product and name files, whose interface holds ttyUSB7,
// linked from class/tty. ttyS0's device links to a platform directory with no USB attributes.
class SerialAdapterName : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/sys";
        const QString usbDevice = root + "/devices/pci0000:00/usb1/1-2";
        const QString port = usbDevice + "/1-2:1.0/ttyUSB7";
        ASSERT_TRUE(QDir().mkpath(port));
        write(usbDevice + "/idVendor", "0403\n");
        write(usbDevice + "/idProduct", "6001\n");
        write(usbDevice + "/manufacturer", "FTDI\n");
        write(usbDevice + "/product", "FT232R USB UART\n");
        ASSERT_TRUE(QDir().mkpath(root + "/class/tty/ttyUSB7"));
        // adapterName has to follow this link and walk up past the interface to the directory that
        // holds idVendor.
        ASSERT_TRUE(QFile::link(port, root + "/class/tty/ttyUSB7/device"));
        // A tty whose device has no USB parent (a built-in UART).
        ASSERT_TRUE(QDir().mkpath(root + "/devices/platform/serial8250/tty/ttyS0"));
        ASSERT_TRUE(QDir().mkpath(root + "/class/tty/ttyS0"));
        ASSERT_TRUE(
            QFile::link(root + "/devices/platform/serial8250", root + "/class/tty/ttyS0/device"));
    }
    // A small helper that writes one attribute file, failing the set-up if the file cannot be
    // opened.
    static void write(const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(SerialAdapterName, ReadsTheUsbDeviceBehindTheTty) {
    // The manufacturer and product names are joined by one space.
    EXPECT_EQ(adapterName("/dev/ttyUSB7", root), "FTDI FT232R USB UART");
    // A link such as /dev/serial/by-id/... names the same tty.
    QFile(dir.path() + "/ttyUSB7").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(dir.path() + "/ttyUSB7", dir.path() + "/usb-FTDI-if00"));
    EXPECT_EQ(adapterName(dir.path() + "/usb-FTDI-if00", root), "FTDI FT232R USB UART");

    QFile::remove(root + "/devices/pci0000:00/usb1/1-2/manufacturer");
    QFile::remove(root + "/devices/pci0000:00/usb1/1-2/product");
    // Without the name files, the name falls back to vendor:product from idVendor and idProduct.
    EXPECT_EQ(adapterName("/dev/ttyUSB7", root), "0403:6001");
}

TEST_F(SerialAdapterName, EmptyWithoutAUsbDevice) {
    // ttyS0 has no USB parent, ttyUSB3 is not in the tree, the empty path names nothing, and a
    // missing root has no tree. All of them give an empty name.
    EXPECT_EQ(adapterName("/dev/ttyS0", root), "");
    EXPECT_EQ(adapterName("/dev/ttyUSB3", root), "");
    EXPECT_EQ(adapterName("", root), "");
    EXPECT_EQ(adapterName("/dev/ttyUSB7", dir.path() + "/missing"), "");
}
