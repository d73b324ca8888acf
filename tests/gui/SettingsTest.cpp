/*
 * Tests the settings functions: how the environment picks the settings files, how the COM digit
 * and the [Ports] entries are read, and how storing a COM port or a port device changes only its
 * own entry. Reading goes through a list of files in which the first file holding a key wins, so a
 * user file overrides a preset key by key. Storing creates missing folders and reports failure.
 * Each test writes into its own temporary folder through put and passes its paths explicitly.
 */
#include "session/Settings.h"
#include "common/ScratchFile.h"
#include "serial/PortMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using zuvo::SettingsPaths;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // The old value is remembered only when the variable is set, so the destructor either restores
    // it or unsets the variable again.
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) {
            old_ = qgetenv(name);
        }
        set(value);
    }
    ~ScopedEnv() { set(old_); }

private:
    // nullopt unsets the variable; any value, including an empty one, sets it.
    void set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name_, *value);
        } else {
            qunsetenv(name_);
        }
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

class SettingsTest : public ::testing::Test {
protected:
    QString put(const QString& name, const QByteArray& content) const {
        return zuvo::test::writeScratchFile(dir_.filePath(name), content);
    }
    // The path is both the write target and the only file read.
    SettingsPaths only(const QString& path) const { return {path, {path}}; }

    QTemporaryDir dir_;
};

TEST_F(SettingsTest, ComDigitIsTheFirstStoredCharacterOrOne) {
    QByteArray garbage;
    // 131 is odd, so (i*131+7)%256 runs through all 256 byte values in every 256 steps.
    for (int i = 0; i < 3000; ++i) {
        garbage.append(static_cast<char>((i * 131 + 7) % 256));
    }
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // nullopt: no file
        QChar expected;
    } cases[] = {
        {"missing", std::nullopt, u'1'},
        {"empty file", QByteArray(), u'1'},
        {"empty value", "[Software\\ZUVO]\nComPort=\n", u'1'},
        {"three", "[Software\\ZUVO]\nComPort=3\n", u'3'},
        {"leading zero", "[Software\\ZUVO]\nComPort=05\n", u'0'},
        {"two digits", "[Software\\ZUVO]\r\nComPort=12\r\n", u'1'},
        {"not a digit", "[Software\\ZUVO]\nComPort=x\n", u'x'},
        {"very long", "[Software\\ZUVO]\nComPort=7" + QByteArray(100000, '9') + "\n", u'7'},
        {"any case", "[software\\zuvo]\nCOMPORT=4\n", u'4'},
        {"other section", "[Software]\nComPort=5\n", u'1'},
        {"garbage", garbage, u'1'},
        {"garbage around it", garbage + "\n[Software\\ZUVO]\nComPort=6\n" + garbage, u'6'},
    };
    // The result is the first character of ComPort in the [Software\ZUVO] section, with names
    // matched regardless of case. A missing file, section or value gives '1'. The character is not
    // checked to be a digit, as 'x' and the '0' of "05" show.
    for (const Case& c : cases) {
        // In the missing case only the path is made; nothing is written there.
        const QString path = dir_.filePath(QString::fromLatin1(c.name));
        if (c.content) {
            put(QString::fromLatin1(c.name), *c.content);
        }
        EXPECT_EQ(zuvo::readComDigit(only(path)), c.expected) << c.name;
    }
    // A folder where a file is expected reads like a missing file.
    EXPECT_EQ(zuvo::readComDigit(only(dir_.path())), QChar(u'1')) << "a directory";
}

TEST_F(SettingsTest, DigitsNamePortsAndNothingElseDoes) {
    EXPECT_EQ(zuvo::portNumberOfDigit(u'0'), 0);
    EXPECT_EQ(zuvo::portNumberOfDigit(u'1'), 1);
    EXPECT_EQ(zuvo::portNumberOfDigit(u'9'), 9);
    // '/' and ':' sit just below and just above the ASCII digits, and U+0663 is a digit in
    // Unicode; none of them names a port.
    for (QChar c : {QChar(u'x'), QChar(u' '), QChar(u'/'), QChar(u':'),
                    QChar(0x0663) /* Arabic-Indic three */}) {
        EXPECT_EQ(zuvo::portNumberOfDigit(c), std::nullopt) << int(c.unicode());
    }
}

TEST_F(SettingsTest, PathsFollowTheEnvironment) {
    {
        // A set ZUVO_SETTINGS wins over XDG_CONFIG_HOME and is the only file read.
        ScopedEnv own("ZUVO_SETTINGS", QByteArray("/x/own.conf"));
        ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray("/x/config"));
        const SettingsPaths p = zuvo::settingsPaths();
        EXPECT_EQ(p.write, "/x/own.conf");
        EXPECT_EQ(p.read, QStringList{"/x/own.conf"});
    }
    {
        ScopedEnv own("ZUVO_SETTINGS", std::nullopt);
        ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray("/x/config"));
        // Without it, the user file lies under XDG_CONFIG_HOME, and the system file under /etc/xdg
        // is read after it.
        const SettingsPaths p = zuvo::settingsPaths();
        EXPECT_EQ(p.write, "/x/config/ZUVO/ZUVO.conf");
        EXPECT_EQ(p.read, (QStringList{"/x/config/ZUVO/ZUVO.conf", "/etc/xdg/ZUVO/ZUVO.conf"}));
    }
    // An empty ZUVO_SETTINGS counts as unset, and an empty or relative XDG_CONFIG_HOME falls back
    // to ~/.config under the home folder.
    for (const char* unusable : {"", "relative/config"}) {
        ScopedEnv own("ZUVO_SETTINGS", QByteArray(""));
        ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray(unusable));
        EXPECT_EQ(zuvo::settingsPaths().write, QDir::homePath() + "/.config/ZUVO/ZUVO.conf")
            << unusable;
    }
}

TEST_F(SettingsTest, UserFileWinsAndThePresetFillsIn) {
    const QString preset = put("preset.conf", "[Software\\ZUVO]\nComPort=4\n[Ports]\n1=/dev/a\n"
                                              "2=/dev/b\n");
    const QString user = dir_.filePath("user.conf");
    // The user file is read first and the preset second.
    const SettingsPaths paths{user, {user, preset}};
    EXPECT_EQ(zuvo::readComDigit(paths), QChar(u'4'));

    // The user file has no ComPort, so the preset's 4 still applies. [Ports] merges key by key,
    // with the user's 2 replacing the preset's.
    put("user.conf", "[Ports]\n2=/dev/user\n");
    EXPECT_EQ(zuvo::readComDigit(paths), QChar(u'4'));
    EXPECT_EQ(zuvo::readPortSettings(paths), (QMap<int, QString>{{1, "/dev/a"}, {2, "/dev/user"}}));

    put("user.conf", "[Software\\ZUVO]\nComPort=\n");
    EXPECT_EQ(zuvo::readComDigit(paths), QChar(u'1'))
        << "an empty stored value is the user's choice";
}

TEST_F(SettingsTest, StoringCreatesFoldersAndKeepsTheRestOfTheFile) {
    const QString path = dir_.filePath("deep/er/ZUVO.conf");
    // The folders deep/er are created. "05" is stored whole and read back as its first character.
    ASSERT_TRUE(zuvo::storeComPort("05", only(path)));
    EXPECT_EQ(zuvo::readComDigit(only(path)), QChar(u'0'));

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("; my adapter\n[Ports]\n3=/dev/ttyACM0\n");
    }
    // The second store replaces the value in place and keeps the appended comment and section byte
    // for byte.
    ASSERT_TRUE(zuvo::storeComPort("12", only(path)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Software\\ZUVO]\nComPort=12\n; my adapter\n[Ports]\n"
                                      "3=/dev/ttyACM0\n"));
}

TEST_F(SettingsTest, StoringReportsFailure) {
    const QString file = put("plain", "x");
    const QString folder = dir_.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A folder, a path below a plain file and an empty path all fail, and the folder is not
    // replaced by a file.
    for (const QString& path : {folder, file + "/below/ZUVO.conf", QString()}) {
        EXPECT_FALSE(zuvo::storeComPort("3", only(path))) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(SettingsTest, PortEntriesGoToThePortMapAndTheEnvironmentWins) {
    // Entries 1, 2 and 5 are kept, with spaces trimmed around key and value. Key x, 0 and -3 are
    // dropped, and so is 4, whose value is empty.
    const QString path = put("ports.conf", "[Ports]\n1=/dev/pts/7\n2=/dev/ttyACM0\nx=/dev/bad\n"
                                           "0=/dev/zero\n-3=/dev/neg\n4=\n 5 = /dev/ttyUSB9 \n");
    EXPECT_EQ(zuvo::readPortSettings(only(path)),
              (QMap<int, QString>{{1, "/dev/pts/7"}, {2, "/dev/ttyACM0"}, {5, "/dev/ttyUSB9"}}));

    zuvo::PortMap map;
    // The string is parsed like the file's entries and wins for 2. Port 3 has no entry, so it gets
    // the map's default, which here is /dev/ttyUSB2.
    zuvo::applyPortSettings(map, "2=/dev/pts/9", only(path));
    EXPECT_EQ(map.devicePath(1), "/dev/pts/7");
    EXPECT_EQ(map.devicePath(2), "/dev/pts/9");
    EXPECT_EQ(map.devicePath(3), "/dev/ttyUSB2");
    EXPECT_EQ(map.devicePath(5), "/dev/ttyUSB9");
}

TEST_F(SettingsTest, PortEntriesThatAreNoPathsAreReportedAndLeftInTheFile) {
    // COM3 and ttyUSB0 are not device paths and "three" is not a number. The rfc2217 entry with
    // host and port is kept, while the tcp one is reported. Each problem line starts with the
    // file's path.
    const QByteArray text = "[Ports]\n1=COM3\n2=/dev/ttyACM0\nthree=/dev/ttyUSB2\n4=ttyUSB0\n"
                            "5=rfc2217://plant-gw:2001\n6=tcp://plant-gw\n";
    const QString path = put("ports.conf", text);
    EXPECT_EQ(zuvo::readPortSettings(only(path)),
              (QMap<int, QString>{{2, "/dev/ttyACM0"}, {5, "rfc2217://plant-gw:2001"}}));
    EXPECT_EQ(zuvo::portSettingsProblems(only(path)),
              (QStringList{path + ": [Ports] 1=COM3 is not a device path; it is ignored.",
                           path + ": [Ports] three=/dev/ttyUSB2 is not a port number; it is "
                                  "ignored.",
                           path + ": [Ports] 4=ttyUSB0 is not a device path; it is ignored.",
                           path + ": [Ports] 6=tcp://plant-gw is not a usable network address; "
                                  "it is ignored."}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text); // reading never rewrites it
}

TEST_F(SettingsTest, TyingAPortWritesItsEntryAndAnEmptyOneUntiesIt) {
    const QString preset = put("preset.conf", "[Ports]\n1=/dev/ttyS0\n");
    const QString user = put("user.conf", "; mine\n[Software\\ZUVO]\nComPort=3\n");
    const SettingsPaths paths{user, {user, preset}};
    const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // Adds 3 to a [Ports] section written after the user file's existing lines; the preset's 1
    // still shows through.
    ASSERT_TRUE(zuvo::storePortDevice(3, byId, paths));
    EXPECT_EQ(zuvo::readPortSettings(paths), (QMap<int, QString>{{1, "/dev/ttyS0"}, {3, byId}}));
    // Back to the default, also over the preset's entry.
    ASSERT_TRUE(zuvo::storePortDevice(3, QString(), paths));
    ASSERT_TRUE(zuvo::storePortDevice(1, QString(), paths));
    EXPECT_TRUE(zuvo::readPortSettings(paths).isEmpty());
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; mine\n[Software\\ZUVO]\nComPort=3\n[Ports]\n3=\n1=\n"));
    EXPECT_EQ(zuvo::readComDigit(paths), QChar(u'3'));

    // Port 0 is refused, and so is a user file that cannot be created.
    EXPECT_FALSE(zuvo::storePortDevice(0, byId, paths));
    EXPECT_FALSE(zuvo::storePortDevice(2, byId, only(put("plain", "x") + "/below/ZUVO.conf")));
}

} // namespace
