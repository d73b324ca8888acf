// The controller's firmware version in zuvoctl: announced in front of the first reply by a
// controller that has just started, remembered for the port, used and shown with its source.

#include "ZuvoctlFixture.h"
#include "params/BackupFile.h"
#include "params/IniFile.h"
#include "params/ZdfContent.h"
#include "session/Settings.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace zuvo;
using zuvo::test::CtlRun;
using zuvo::test::ZuvoctlTest;

namespace {

// A fresh controller that glues its version frame (V61) to its first reply, whatever was asked.
class ZuvoctlJustStartedTest : public ZuvoctlTest {
protected:
    // The block gives counter-clockwise, 750 mm and 150 turns, and the position is 2304 counts:
    // two turns and 256 counts.
    ZuvoctlJustStartedTest() : ZuvoctlTest(justStarted()) {
        sim.setParameterWord(0, 0x8000); // counter-clockwise
        sim.setParameterWord(1, 750);    // stroke 750 mm
        sim.setParameterWord(2, 1500);   // 150 turns
        sim.setPosition(2 * 1024 + 256);
    }
    // Starts from a controller standing still, running firmware 61, that sends its version ahead
    // of the first reply.
    static sim::SimOptions justStarted() {
        sim::SimOptions options = standingStill();
        options.version = 61;
        options.justStarted = true;
        return options;
    }
    // One settings file in the test folder serves as both the file written and the only file read.
    SettingsPaths settings() const {
        const QString file = folder.filePath("ZUVO.conf");
        return {file, {file}};
    }
};

TEST_F(ZuvoctlJustStartedTest, StatusShowsTheRepliesValuesAndTheAnnouncedVersion) {
    // An older memory of this port gives way to the announcement.
    const QString key = firmwareMemoryKey(1, simPath());
    // A memory of version 50 is stored first for the same port and device.
    ASSERT_TRUE(storeRememberedVersion(
        key, {50, QDateTime::fromString("2020-01-01T00:00:00Z", Qt::ISODate)}, settings()));

    const CtlRun run = zuvoctl({"status", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject status = run.json();
    EXPECT_EQ(status["reply_bytes"].toInt(), 24);
    // The values come from the reply behind the version frame: 2304 × 750 / (150 × 1024) = 11.25
    // mm.
    EXPECT_EQ(status["position_counts"].toInt(), 2 * 1024 + 256);
    EXPECT_EQ(status["angle_counts"].toInt(), 256);
    EXPECT_DOUBLE_EQ(status["position_mm"].toDouble(), 2304.0 * 750 / (150 * 1024));
    EXPECT_EQ(status["firmware_version"].toInt(), 61);
    EXPECT_EQ(status["firmware_version_source"].toString(), "announced");

    // The announcement replaces the stored 50 with 61, dated within a minute of now.
    const std::optional<RememberedVersion> remembered = readRememberedVersion(key, settings());
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->version, 61);
    EXPECT_LT(std::abs(remembered->announcedAt.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(ZuvoctlJustStartedTest, ZeroTakesTheAngleAndTheBlocksDirection) {
    const CtlRun run = zuvoctl({"zero"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("angle 256 (counter-clockwise)")) << run.out.toStdString();
    // Zero keeps bit 15 (0x8000) and writes the angle shifted left five bits: 256 << 5 = 0x2000,
    // so word 0 becomes 0xA000.
    EXPECT_EQ(sim.parameterWord(0), 0x8000 | 256 << 5);
}

TEST_F(ZuvoctlJustStartedTest, ReadStoresTheBlockAndTheVersion) {
    const QString path = folder.filePath("fresh.ZDF");
    const CtlRun run = zuvoctl({"read", "-o", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const IniFile ini(path);
    const ZdfContent content = readZdf(ini);
    EXPECT_EQ(content.strokeMm, 750);
    EXPECT_EQ(content.turns, 150);
    const BlockSectionRead block = readBlockSection(ini);
    ASSERT_TRUE(block) << block.problem.toStdString();
    // The backup holds all 36 words, with word 0 as the block had it and the announced version
    // stored beside them.
    ASSERT_EQ(block.backup->words.size(), 36u);
    EXPECT_EQ(block.backup->words[0], 0x8000);
    EXPECT_EQ(block.backup->firmwareVersion, 61);
}

// A moving controller that announced V61 when it started, in the first run only.
class ZuvoctlRememberedVersionTest : public ZuvoctlTest {
protected:
    ZuvoctlRememberedVersionTest() : ZuvoctlTest(announcingOnce()) {}
    // The simulated controller turns at 60 RPM and announces version 61 once, so only the first
    // zuvoctl run sees the frame.
    static sim::SimOptions announcingOnce() {
        sim::SimOptions options;
        options.rpm = 60;
        options.version = 61;
        options.justStarted = true;
        return options;
    }
};

TEST_F(ZuvoctlRememberedVersionTest, ALaterRunUsesAndShowsTheVersionThePortLastAnnounced) {
    const CtlRun first = zuvoctl({"status", "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.json()["firmware_version_source"].toString(), "announced");

    // The second run sees no announcement and falls back to what the first run stored for the
    // port.
    const CtlRun later = zuvoctl({"status", "--json"});
    ASSERT_EQ(later.exitCode, 0) << later.err.toStdString();
    const QJsonObject status = later.json();
    EXPECT_EQ(status["firmware_version"].toInt(), 61);
    EXPECT_EQ(status["firmware_version_source"].toString(), "remembered");
    EXPECT_TRUE(
        QDateTime::fromString(status["firmware_version_announced_at"].toString(), Qt::ISODate)
            .isValid())
        << later.out.toStdString();
    // The speed in the unit of version 61 (without it, the older unit: 996 RPM).
    EXPECT_EQ(status["speed_rpm"].toInt(), first.json()["speed_rpm"].toInt());
    // Both runs read the same speed, and staying under 100 tells the version-61 unit from the
    // older one.
    EXPECT_LT(status["speed_rpm"].toInt(), 100);

    const CtlRun text = zuvoctl({"status"});
    // The text form names the version and when it was remembered, and says it was not announced in
    // this run.
    EXPECT_TRUE(text.out.contains(QRegularExpression(
        "^Firmware version +V61 \\(remembered from [0-9-]+ [0-9:]+, not announced in this run\\)$",
        QRegularExpression::MultilineOption)))
        << text.out.toStdString();

    // A backup records it too.
    const QString path = folder.filePath("later.ZDF");
    ASSERT_EQ(zuvoctl({"read", "-o", path}).exitCode, 0);
    // The remembered version also reaches a backup read in a later run.
    const BlockSectionRead block = readBlockSection(IniFile(path));
    ASSERT_TRUE(block) << block.problem.toStdString();
    EXPECT_EQ(block.backup->firmwareVersion, 61);
}

TEST_F(ZuvoctlTest, AVersionNeverAnnouncedIsNotKnown) {
    const CtlRun json = zuvoctl({"status", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // With neither an announcement nor a memory, the source is "unknown" and the version key is
    // left out of the JSON altogether.
    EXPECT_EQ(json.json()["firmware_version_source"].toString(), "unknown");
    EXPECT_FALSE(json.json().contains("firmware_version"));
    const CtlRun text = zuvoctl({"status"});
    EXPECT_TRUE(text.out.contains(
        QRegularExpression("^Firmware version +not known$", QRegularExpression::MultilineOption)))
        << text.out.toStdString();
}

} // namespace
