// zuvoctl's samples: record --csv and --json, status --watch --csv. The CSV is read back with
// Python's csv module, under a desktop whose decimal mark is a comma.

#include "ZuvoctlFixture.h"

#include <QDir>
#include <QJsonArray>

#include <csignal>

using zuvo::test::CtlRun;
using zuvo::test::ZuvoctlTest;

namespace {

// The fourteen columns in order, shared by the CSV header and, as keys, by the JSON samples.
const QStringList kColumns = {"time_s",
                              "position_mm",
                              "position_counts",
                              "speed_rpm",
                              "angle_deg",
                              "reed1",
                              "reed2",
                              "s1",
                              "s2",
                              "input1",
                              "input2",
                              "input3",
                              "temperature_warning",
                              "sensor_misaligned"};

// The rows of a samples CSV as Python's csv module reads them (the comment line skipped, as the
// format says), with its header; fails the test when a row lacks a column or has more.
QJsonObject readWithPython(const QByteArray& csv) {
    // The script splits '#' lines off before parsing. csv.DictReader files surplus fields under a
    // None key and fills missing ones with None, so the assert rejects either and makes the script
    // exit nonzero. It prints one JSON object with comments, header and rows, every value a
    // string.
    const char* script = R"(
import csv, json, sys
lines = sys.stdin.read().splitlines(keepends=True)
comments = [l for l in lines if l.startswith('#')]
reader = csv.DictReader([l for l in lines if not l.startswith('#')])
rows = list(reader)
assert all(None not in r and None not in r.values() for r in rows), rows
print(json.dumps({'comments': comments, 'header': reader.fieldnames, 'rows': rows}))
)";
    QProcess python;
    python.start("python3", {"-c", script});
    python.write(csv);
    python.closeWriteChannel();
    // Python gets up to 20 s to read the whole input and answer; a failed assert shows its
    // standard error in the next check.
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Every number with a point: a row of a comma-desktop must not split a number into two fields.
void expectPlainNumbers(const QJsonArray& rows) {
    // An empty list would let the loop pass with nothing checked.
    ASSERT_FALSE(rows.isEmpty());
    // Starting below zero lets the first row's time, 0.000, pass the strictly increasing check.
    double lastTime = -1;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        bool ok = false;
        const double time = row["time_s"].toString().toDouble(&ok);
        EXPECT_TRUE(ok) << row["time_s"].toString().toStdString();
        EXPECT_GT(time, lastTime);
        lastTime = time;
        row["position_mm"].toString().toDouble(&ok);
        EXPECT_TRUE(ok) << row["position_mm"].toString().toStdString();
        // Four of the flag columns, each of which must be written as 0 or 1.
        for (const char* signal : {"reed1", "s1", "input3", "temperature_warning"}) {
            const QString text = row[signal].toString();
            EXPECT_TRUE(text == "0" || text == "1") << signal << " " << text.toStdString();
        }
    }
}

class ZuvoctlSamplesTest : public ZuvoctlTest {
protected:
    ZuvoctlSamplesTest() : ZuvoctlTest(zuvo::sim::SimOptions{}) {
        // A comma decimal mark is what the point-number checks above must hold out against.
        locale = QStringLiteral("de_DE.UTF-8"); // Qt takes the comma from it, installed or not
    }
};

TEST_F(ZuvoctlSamplesTest, RecordCsvHasTheDocumentedColumnsWithPointNumbers) {
    const QString path = folder.filePath("travel.csv");
    const CtlRun run = zuvoctl({"record", "--seconds", "2", "--csv", "-o", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject csv = readWithPython(file.readAll());
    const QJsonArray comments = csv["comments"].toArray();
    // Exactly one comment line heads the file, before the header.
    ASSERT_EQ(comments.size(), 1);
    EXPECT_TRUE(comments[0].toString().startsWith("# ZUVO samples, format 1, start "))
        << comments[0].toString().toStdString();
    EXPECT_EQ(csv["header"].toVariant().toStringList(), kColumns);
    const QJsonArray rows = csv["rows"].toArray();
    EXPECT_GT(rows.size(), 10) << "a reply every 80 ms or so for two seconds";
    expectPlainNumbers(rows);
    // Times are counted from the start of the recording, so the first row reads zero to three
    // places.
    EXPECT_EQ(rows[0].toObject()["time_s"].toString(), "0.000");
    EXPECT_NE(rows[0].toObject()["position_counts"], rows.last().toObject()["position_counts"])
        << "the cylinder moves";
    // Standard output names the file written.
    EXPECT_TRUE(run.out.contains(path)) << run.out.toStdString();
    // The recording leaves no file matching WEG*.txt in the working folder.
    EXPECT_TRUE(QDir(folder.path()).entryList({"WEG*.txt"}).isEmpty());
}

TEST_F(ZuvoctlSamplesTest, RecordJsonHasTheSameColumnsAsKeys) {
    const CtlRun run = zuvoctl({"record", "--seconds", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = run.json();
    EXPECT_EQ(json["format"].toString(), "zuvo-samples");
    EXPECT_EQ(json["format_version"].toInt(), 1);
    EXPECT_TRUE(json.contains("port"));
    const QJsonArray samples = json["samples"].toArray();
    ASSERT_GT(samples.size(), 3);
    // Keys of the second sample are compared after sorting both lists, so their order is not part
    // of the check.
    QStringList keys = samples[1].toObject().keys();
    QStringList columns = kColumns;
    keys.sort();
    columns.sort();
    EXPECT_EQ(keys, columns);
    // Without -o the samples go to standard output, and standard error says so.
    EXPECT_TRUE(run.err.contains("standard output")) << run.err.toStdString();
}

TEST_F(ZuvoctlSamplesTest, WatchCsvPrintsTheHeaderOnceAndARowAReply) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(ZUVOCTL), {"status", "--watch", "--csv"});
    QByteArray out;
    // Reading stops at eight lines (the comment, the header and six rows) or when five seconds
    // pass with nothing new.
    while (out.count('\n') < 8 && process.waitForReadyRead(5000)) {
        out += process.readAllStandardOutput();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(5000));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject csv = readWithPython(out);
    // One comment and one header over the whole stream: each further reply adds a row only.
    EXPECT_EQ(csv["comments"].toArray().size(), 1);
    EXPECT_EQ(csv["header"].toVariant().toStringList(), kColumns);
    EXPECT_GE(csv["rows"].toArray().size(), 6);
    expectPlainNumbers(csv["rows"].toArray());
}

TEST_F(ZuvoctlSamplesTest, RefusedBeforeThePortOpens) {
    // --csv and --json together are refused.
    const CtlRun both = zuvoctl({"record", "--seconds", "1", "--csv", "--json"});
    EXPECT_NE(both.exitCode, 0);
    EXPECT_TRUE(both.err.contains("not both")) << both.err.toStdString();
    const QString unwritable = folder.filePath("missing/travel.csv");
    // -o inside a folder that does not exist is refused, and no file is created.
    const CtlRun missing = zuvoctl({"record", "--seconds", "1", "--csv", "-o", unwritable});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(QFile::exists(unwritable));
    // The request count covers both refused runs, so each was turned away before any request
    // reached the simulated controller.
    EXPECT_EQ(sim.requestCount(), 0U) << "nothing went to the controller";
}

} // namespace
