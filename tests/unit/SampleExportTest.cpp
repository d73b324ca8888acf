// The samples' CSV and JSON: the columns and their order, numbers with a point whatever the
// desktop's locale, empty fields for what a reply lacked, and a file that a real CSV parser
// (Python's csv module) reads back to the same values.

#include "service/SampleExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zuvo {
namespace {

LiveStatus fullStatus(std::int32_t counts, double mm, int rpm) {
    LiveStatus s;
    s.bits = decodeStatusBits(0x90); // reed 1, misaligned
    s.winkelDigit = static_cast<std::uint32_t>(counts) & 0x3FFU;
    s.rpm = rpm;
    s.position = LivePosition{.counts = counts, .mm = mm};
    s.inputs = decodeInputs(0x05); // S1, input 1, too warm
    return s;
}

std::vector<ChartSample> samples() {
    LiveStatus cut; // decoding stopped after the speed
    cut.bits = decodeStatusBits(0x40);
    cut.winkelDigit = 512;
    cut.rpm = 4880;
    return {chartSample(fullStatus(-1, -0.0125, 410), 100.25),
            chartSample(fullStatus(1536, 1234.5678, 0), 100.333), chartSample(cut, 101.5)};
}

const QDateTime kStart(QDate(2024, 5, 2), QTime(14, 3, 7, 250), QTimeZone(7200));

// Locales whose decimal mark is a comma, a point, or neither.
class SampleExportInLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(SampleExportInLocale, CsvIsTheSameTextInEveryLocale) {
    const QByteArray expected =
        "# ZUVO samples, format 1, start 2024-05-02T14:03:07.250+02:00\n"
        "time_s,position_mm,position_counts,speed_rpm,angle_deg,reed1,reed2,s1,s2,input1,input2,"
        "input3,temperature_warning,sensor_misaligned\n"
        "0.000,-0.013,-1,410,359,1,0,1,0,1,0,0,1,1\n"
        "0.083,1234.568,1536,0,180,1,0,1,0,1,0,0,1,1\n"
        "1.250,,,4880,180,0,1,,,,,,,0\n";
    EXPECT_EQ(sampleCsvText(samples(), kStart), expected);
    EXPECT_EQ(sampleCsvText({}, kStart),
              expected.left(expected.indexOf('\n', expected.indexOf('\n') + 1) + 1));
}

TEST_P(SampleExportInLocale, JsonHasTheCsvColumnsAsKeys) {
    const QJsonObject json = samplesJson(samples(), kStart);
    EXPECT_EQ(json["format"].toString(), "zuvo-samples");
    EXPECT_EQ(json["format_version"].toInt(), kSampleFormatVersion);
    EXPECT_EQ(json["start"].toString(), "2024-05-02T14:03:07.250+02:00");
    const QJsonArray rows = json["samples"].toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject second = rows[1].toObject();
    EXPECT_EQ(second["time_s"].toDouble(), 0.083);
    EXPECT_EQ(second["position_mm"].toDouble(), 1234.568);
    EXPECT_EQ(second["position_counts"].toInt(), 1536);
    EXPECT_EQ(second["angle_deg"].toInt(), 180);
    EXPECT_EQ(second["temperature_warning"].toBool(), true);
    EXPECT_EQ(second["reed2"].toBool(), false);
    QStringList columns = sampleCsvHeader().split(',');
    QStringList keys = second.keys();
    columns.sort();
    keys.sort();
    EXPECT_EQ(keys, columns);
    // What the reply lacked is left out.
    EXPECT_FALSE(rows[2].toObject().contains("position_mm"));
    EXPECT_FALSE(rows[2].toObject().contains("s1"));
    EXPECT_EQ(rows[2].toObject()["speed_rpm"].toInt(), 4880);
}

INSTANTIATE_TEST_SUITE_P(Locales, SampleExportInLocale,
                         ::testing::Values("de_DE", "sv_SE", "en_US", "ar_EG", "fa_IR"));

TEST(SampleExport, APythonCsvReaderReadsTheValuesBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath("samples.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sampleCsvText(samples(), kStart));
    file.close();
    // The comment line is skipped as the format says; every row must have every column.
    const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    lines = [line for line in f if not line.startswith('#')]
rows = list(csv.DictReader(lines))
assert all(len(r) == 14 and None not in r for r in rows), rows
print(json.dumps([[r['time_s'], r['position_mm'], r['angle_deg'], r['s1']] for r in rows]))
)";
    QProcess python;
    python.start("python3", {"-c", script, path});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"0.000", "-0.013", "359", "1"}));
    EXPECT_EQ(rows[1].toArray(), (QJsonArray{"0.083", "1234.568", "180", "1"}));
    EXPECT_EQ(rows[2].toArray(), (QJsonArray{"1.250", "", "180", ""}));
}

} // namespace
} // namespace zuvo
