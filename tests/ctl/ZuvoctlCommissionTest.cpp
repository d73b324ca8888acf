// zuvoctl commission against the simulated actuator: the whole sequence on one cylinder and what
// the controller received, a failed verification, a silent controller, input refused before
// anything is sent, a disk that fills, and a station of four cylinders, one corrupting a word and
// one unplugged during its run.

#include "ZuvoctlFixture.h"
#include "common/ExampleParameterFile.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <memory>

using namespace zuvo;
using zuvo::test::CtlRun;
using zuvo::test::writeFile;
using zuvo::test::ZuvoctlTest;

namespace {

// The requests the controller received, word writes shortened to their index ("SP01").
QStringList requestNames(const sim::Simulator& sim) {
    // Writes are recognised only as eight-character requests starting with "SP" and cut to their
    // first four characters, so the value part drops out of the comparison; any other request, of
    // any length, is kept whole.
    QStringList names;
    for (const std::string& request : sim.requests()) {
        const QString text = QString::fromStdString(request);
        names << (text.startsWith("SP") && text.size() == 8 ? text.left(4) : text);
    }
    return names;
}

// Builds the word writes for indices first to last inclusive, each as two upper-case hex digits:
// wordWrites(1, 36) runs from "SP01" through "SP09", "SP0A" for 10, up to "SP24" for 36.
QStringList wordWrites(int first, int last) {
    QStringList writes;
    for (int i = first; i <= last; ++i) {
        writes << QStringLiteral("SP") +
                      QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    }
    return writes;
}

// Step names in the order the JSON lists them; a run object without a "steps" array gives an empty
// list.
QStringList stepNames(const QJsonObject& run) {
    QStringList names;
    for (const QJsonValue& step : run["steps"].toArray()) {
        names << step["name"].toString();
    }
    return names;
}

// Only regular files, sorted by name, so tests can index the result and expect a stable order; a
// folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What the run's record is, read back from the records file. Needs the fixture's data folder.
std::optional<StoredRun> storedRun(const QString& file, const QString& serial) {
    // EXPECT rather than ASSERT throughout, since gtest's ASSERT macros can only return from void
    // functions; a failure is recorded and nullopt returned instead.
    QString error;
    const std::unique_ptr<RecordStore> store = RecordStore::openFile(file, &error);
    EXPECT_TRUE(store) << error.toStdString();
    if (!store) {
        return std::nullopt;
    }
    // The filter carries only the serial, so every stored run of that serial comes back.
    const std::optional<QList<StoredRun>> runs = store->runs({serial, {}, {}}, &error);
    EXPECT_TRUE(runs) << error.toStdString();
    // Each test uses fresh serials, so anything but exactly one run is a failure; -1 in the
    // message stands for a query that failed outright.
    if (!runs || runs->size() != 1) {
        ADD_FAILURE() << (runs ? runs->size() : -1) << " runs of " << serial.toStdString();
        return std::nullopt;
    }
    // The list entry is only used for its id; the full run, with record and steps, is read by id.
    return store->run(runs->first().id, &error);
}

class ZuvoctlCommissionTest : public ZuvoctlTest {
protected:
    // Every test gets the example parameter file as the target and an existing reports folder,
    // since a report folder that does not exist is refused.
    explicit ZuvoctlCommissionTest(sim::SimOptions options = standingStill())
        : ZuvoctlTest(std::move(options)) {
        target = writeFile(folder, "cylinder.ZDF", zuvo::test::kExampleParameterFile);
        QDir(folder.path()).mkpath("reports");
    }
    QString reports() const { return folder.filePath("reports"); }
    // Backups and records live under the fixture's data folder, where zuvoctl keeps them when run
    // in the fixture's environment.
    QStringList backups() const { return filesIn(folder.filePath("data/ZUVO/backups")); }
    std::optional<StoredRun> recordedRun(const QString& serial) const {
        return storedRun(folder.filePath("data/ZUVO/records.sqlite"), serial);
    }

    QString target;
};

TEST_F(ZuvoctlCommissionTest, AWholeRunSendsTheSequenceAloneAndReportsIt) {
    // Captured before zuvoctl runs, so the record's blockBefore can be compared with what the
    // controller held; the lambda is called at once to keep the vector const.
    const std::vector<std::uint16_t> before = [this] {
        std::vector<std::uint16_t> words;
        for (int i = 0; i < 36; ++i) {
            words.push_back(sim.parameterWord(i));
        }
        return words;
    }();
    const CtlRun run = zuvoctl({"commission", target, "--serial", "SN-0001", "--operator", "Ann",
                                "--site", "Hall 2", "--order", "PO-77", "--zero", "ccw",
                                "--record-seconds", "1", "--report-dir", reports(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The block read, 36 words, the read-back, the angle and the zero word, the sector words,
    // the test data; then only the recording's status requests.
    QStringList expected{"PV"};
    // The full prefix is 1 + 36 + 1 + 4 = 42 requests; the block read and the read-back are both
    // "PV", and "RV" plus "SP00" come from the zero step asked for by --zero.
    expected << wordWrites(1, 36) << "PV"
             << "RV"
             << "SP00"
             << "RX"
             << "RE";
    const QStringList received = requestNames(sim);
    // Strictly greater: a one-second recording must add at least one status request after the
    // fixed prefix, and every request after it must be "RV".
    ASSERT_GT(received.size(), expected.size());
    EXPECT_EQ(received.mid(0, expected.size()), expected);
    for (const QString& request : received.mid(expected.size())) {
        EXPECT_EQ(request, "RV");
    }
    // Checks the written block reached the controller; paired with the check on before[1] further
    // down, it shows the block really changed.
    EXPECT_EQ(sim.parameterWord(1), 500);
    // Bit 15 of word 0 carries the zero direction that --zero ccw asked for.
    EXPECT_EQ(sim.parameterWord(0) & 0x8000, 0x8000) << "counter-clockwise";

    const QJsonObject json = run.json();
    EXPECT_EQ(stepNames(json), (QStringList{"backup", "write", "verify", "zero", "sector-check",
                                            "test-data", "recording", "report"}));
    for (const QJsonValue& step : json["steps"].toArray()) {
        EXPECT_EQ(step["outcome"].toString(), "passed") << step["name"].toString().toStdString();
    }
    EXPECT_EQ(json["serial"].toString(), "SN-0001");
    EXPECT_EQ(json["operator"].toString(), "Ann");
    EXPECT_EQ(json["outcome"].toString(), "passed");
    EXPECT_EQ(json["exit_status"].toInt(), 0);
    // The port comes back as the number 1 in the JSON and as "COM1" in the record.
    EXPECT_EQ(json["port"].toInt(), 1);
    EXPECT_EQ(json["zero"]["direction"].toString(), "ccw");
    EXPECT_TRUE(json["sector_check"]["passed"].toBool());
    EXPECT_FALSE(json["test_data"].toArray().isEmpty());
    EXPECT_GT(json["recording"]["samples"].toInt(), 0);
    // Sixty-four characters is the length of a SHA-256 digest written in hex.
    EXPECT_EQ(json["target_sha256"].toString().size(), 64);
    // The report, named from the serial and the time, and the backup of the block before.
    const QStringList written = filesIn(reports());
    ASSERT_EQ(written.size(), 1);
    // The serial, an underscore, eight digits, a dash, six digits and ".pdf"; the test does not
    // pin the digits down.
    EXPECT_TRUE(QRegularExpression("^SN-0001_\\d{8}-\\d{6}\\.pdf$").match(written[0]).hasMatch())
        << written[0].toStdString();
    EXPECT_EQ(json["report"].toString(), QDir(reports()).filePath(written[0]));
    QFile pdf(json["report"].toString());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The first five bytes of any PDF file are "%PDF-", so this shows a real PDF was written and
    // not just an empty file.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(QFileInfo(json["backup"].toString()).fileName(), backups()[0]);
    // If word 1 already held 500, the backup and the sent block could match and the backup check
    // above would prove nothing.
    EXPECT_NE(before[1], 500) << "the backup holds a block other than the one sent";

    // The record: who, what, the blocks before and after, the files and every step's values.
    const std::optional<StoredRun> stored = recordedRun("SN-0001");
    ASSERT_TRUE(stored);
    const RunRecord& record = stored->record;
    EXPECT_EQ(record.kind, "commission");
    EXPECT_EQ(record.outcome, RunOutcome::Passed);
    EXPECT_EQ(record.operatorName, "Ann");
    EXPECT_EQ(record.site, "Hall 2");
    EXPECT_EQ(record.order, "PO-77");
    EXPECT_EQ(record.port, "COM1");
    // The stored block before must equal the 36 words read from the simulator before the run, word
    // by word.
    EXPECT_EQ(record.blockBefore, QVector<quint16>(before.begin(), before.end()));
    ASSERT_EQ(record.blockAfter.size(), 36);
    EXPECT_EQ(record.blockAfter[1], 500);
    EXPECT_EQ(record.reportPath, json["report"].toString());
    EXPECT_EQ(record.reportHash, json["report_sha256"].toString());
    EXPECT_EQ(record.backupPath, json["backup"].toString());
    EXPECT_EQ(record.targetHash, json["target_sha256"].toString());
    // One stored step per step in the JSON, in the same order, so index 3 is the "zero" step.
    ASSERT_EQ(record.steps.size(), 8);
    EXPECT_EQ(record.steps[3].values["direction"].toString(), "ccw");
    // The JSON's run id is the one the records file stored, so a caller can look up the run it
    // just made.
    EXPECT_EQ(json["run_id"].toString(), stored->id);

    // Without --json: a line per step with its outcome and time, and the result.
    const CtlRun text =
        zuvoctl({"commission", target, "--serial", "SN-0002", "--report-dir", reports()});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList lines = text.out.trimmed().split('\n');
    // Six step lines plus the result line; with neither --zero nor --record-seconds given, there
    // are fewer steps than in the JSON run.
    ASSERT_EQ(lines.size(), 7) << text.out.toStdString();
    // Step name padded with spaces, outcome, seconds with two decimals, then the step's own
    // message.
    EXPECT_TRUE(QRegularExpression("^backup +passed +\\d+\\.\\d\\d s  36 words read and saved in ")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(lines[6].startsWith("SN-0002 commissioned on COM1")) << lines[6].toStdString();
}

class ZuvoctlCorruptingTest : public ZuvoctlCommissionTest {
protected:
    ZuvoctlCorruptingTest() : ZuvoctlCommissionTest(corrupting()) {}
    static sim::SimOptions corrupting() {
        sim::SimOptions options = standingStill();
        // The simulator corrupts word 5, so the read-back never matches what was written.
        options.corruptWord = 5;
        return options;
    }
};

TEST_F(ZuvoctlCorruptingTest, AFailedVerificationStopsTheRunAndNamesTheBackup) {
    const CtlRun run = zuvoctl(
        {"commission", target, "--serial", "SN-1", "--report-dir", reports(), "--zero", "cw"});
    // A failed check ends with status 3, set apart from 1 for no answer and 2 for refused input or
    // a failed write.
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression("\nverify +check-failed ")))
        << run.out.toStdString();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(run.err.startsWith("zuvoctl: verify failed: ")) << run.err.toStdString();
    // The error names the backup file, so an operator can find the block the controller held
    // before.
    EXPECT_TRUE(run.err.contains(backups()[0])) << run.err.toStdString();
    // Nothing after the read-back: no zero word, no sector check, no report.
    EXPECT_EQ(requestNames(sim).last(), "PV");
    EXPECT_TRUE(filesIn(reports()).isEmpty());
    const std::optional<StoredRun> stored = recordedRun("SN-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->record.outcome, RunOutcome::CheckFailed);
    // Backup, write and verify: the failed step is stored along with the two before it.
    EXPECT_EQ(stored->record.steps.size(), 3);
}

TEST_F(ZuvoctlCommissionTest, ASilentControllerEndsTheRunWithStatusOne) {
    sim::FaultConfig silent;
    silent.silent = true;
    // The simulator answers nothing, so the very first step, the block read, gets no reply.
    sim.setFault(silent);
    const CtlRun run =
        zuvoctl({"commission", target, "--serial", "SN-1", "--report-dir", reports(), "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QJsonObject json = run.json();
    // The run stops at the backup step, so no later step is listed.
    EXPECT_EQ(stepNames(json), QStringList{"backup"});
    EXPECT_EQ(json["outcome"].toString(), "no-answer");
    EXPECT_TRUE(json["error"].toString().contains("no parameter block from the controller"))
        << json["error"].toString().toStdString();
    EXPECT_FALSE(requestNames(sim).contains("SP01"));
    // Without a block read there is nothing to back up, so no backup file appears.
    EXPECT_TRUE(backups().isEmpty());
    const std::optional<StoredRun> stored = recordedRun("SN-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->record.outcome, RunOutcome::NoAnswer);
}

// Each refusal: status 2, one line saying what is wrong, and nothing on the line.
TEST_F(ZuvoctlCommissionTest, InputThatCannotBeUsedIsRefusedBeforeAnythingIsSent) {
    // Length 0 parses as a file but cannot be sent, so it reaches a different refusal than a
    // missing file.
    QByteArray unusable = zuvo::test::kExampleParameterFile;
    unusable.replace("LENGTH=500", "LENGTH=0");
    const QString bad = writeFile(folder, "bad.ZDF", unusable);
    // Same serial on both lines with a blank line between; the blank line must not hide the
    // duplicate.
    writeFile(folder, "twice.txt", "A1\n\nA1\n");
    // CRLF line ends must still count as three serials, not be read as one or six.
    writeFile(folder, "three.txt", "B1\r\nB2\r\nB3\r\n");
    // A plain file, so paths below it can be neither a report folder nor a records file.
    writeFile(folder, "file", "not a folder");
    const QString reportDir = "--report-dir=" + reports();
    const struct {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{folder.filePath("missing.ZDF"), "--serial", "S1"}, "no such file"},
        {{bad, "--serial", "S1"}, "cannot be sent: "},
        {{target}, "needs the serial number of each cylinder"},
        {{target, "--serial", QString(65, 'x')}, "longer than 64 characters"},
        {{target, "--serial",
          "S\x01"
          "1"},
         "holds a control character"},
        {{target, "--serial", "S1,"}, "a serial number is empty"},
        {{target, "--serial", "S1", "--operator", "Ann\nBob"}, "--operator holds a control"},
        {{target, "--port", "1,2", "--serial", "S1"}, "1 serial numbers for 2 ports"},
        {{target, "--port", "1,2", "--serial", "S1,S1"}, "the serial number S1 is given twice"},
        {{target, "--port", "1,2", "--serials", folder.filePath("twice.txt")}, "given twice"},
        {{target, "--port", "1,2", "--serials", folder.filePath("three.txt")},
         "3 serial numbers for 2 ports"},
        {{target, "--port", "1,COM1", "--serial", "S1,S2"}, "the port COM1 is named twice"},
        {{target, "--port", "1", "--device", simPath(), "--serial", "S1,S2"},
         "either --port or --device"},
        {{target, "--serial", "S1", "--zero", "up"}, "bad --zero: up"},
        {{target, "--serial", "S1", "--record-seconds", "0"}, "bad --record-seconds"},
        {{target, "--serial", "S1", "--report-dir", folder.filePath("file/sub")},
         "cannot write reports into"},
        {{target, "--serial", "S1", "--report-dir", folder.filePath("no-such")},
         "cannot write reports into"},
        {{target, "--serial", "S1", "--db", folder.filePath("file/records.sqlite")},
         "the run is not started: "},
    };
    // Every case needs a usable report folder unless it tests one itself, so the refusal comes
    // from the case's own arguments.
    for (const auto& c : cases) {
        QStringList arguments = QStringList{"commission"} + c.arguments;
        if (!c.arguments.join(' ').contains("--report-dir")) {
            arguments << reportDir;
        }
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CtlRun run = zuvoctl(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // One newline means a single line of error.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
    // Checked after all the cases: none of them sent even one byte to the simulator.
    EXPECT_EQ(sim.bytesReceived(), 0U);
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_TRUE(filesIn(reports()).isEmpty());
}

// A disk that is full when the run gets to it: a small file system of the run's own (a mount
// namespace), filled up, holds the backups or the reports. The step says why, and the run is
// recorded as failed.
TEST_F(ZuvoctlCommissionTest, AFullDiskFailsTheStepThatWritesAndIsRecorded) {
    const QString backupFolder = folder.filePath("data/ZUVO/backups");
    // A mount point must already exist, so the backup folder is made before the namespace mounts
    // over it.
    QDir(folder.path()).mkpath(backupFolder);
    const auto onFullDisk = [this](const QString& mountPoint, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        // unshare -m gives the run its own mount namespace, so the 64 KiB tmpfs hides the real
        // folder only for this process and zuvoctl.
        process.start("unshare",
                      QStringList{"-m", "sh", "-c",
                                  "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; "
                                  "cat /dev/zero > \"$1/fill\" 2>/dev/null; shift; exec \"$@\"",
                                  "sh", mountPoint, QStringLiteral(ZUVOCTL)} +
                          arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        // A crash or kill has no usable exit code, so it is mapped to -1, which never matches an
        // expected status.
        return CtlRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromLocal8Bit(process.readAllStandardOutput()),
                      QString::fromLocal8Bit(process.readAllStandardError())};
    };
    const struct {
        QString mountPoint;
        const char* serial;
        const char* failedStep;
        const char* says;
        bool sent;
    } cases[] = {{backupFolder, "SN-B", "backup", "the disk is full", false},
                 {reports(), "SN-R", "report", "No space left on device", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failedStep);
        // The simulator's log is cleared so the SP01 check sees only this case's requests.
        sim.clearLog();
        const CtlRun run = onFullDisk(c.mountPoint, {"commission", target, "--serial", c.serial,
                                                     "--report-dir", reports(), "--json"});
        // Status 99 means the mount failed; an unshare error other than a refusal means namespaces
        // are not allowed here, so the test is skipped, not failed.
        if (run.exitCode == 99 || (run.exitCode != 2 && run.err.contains("unshare"))) {
            GTEST_SKIP() << "no mount namespace here: " << run.err.toStdString();
        }
        // A write that fails for lack of space ends the run as refused with status 2, not as a
        // failed check.
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        const QJsonObject json = run.json();
        EXPECT_EQ(json["failed_step"].toString(), c.failedStep);
        EXPECT_EQ(json["outcome"].toString(), "refused");
        EXPECT_TRUE(json["error"].toString().contains(c.says))
            << json["error"].toString().toStdString();
        EXPECT_EQ(requestNames(sim).contains("SP01"), c.sent);
        const std::optional<StoredRun> stored = recordedRun(c.serial);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->record.outcome, RunOutcome::Refused);
        ASSERT_FALSE(stored->record.steps.isEmpty());
        // The failed step is the last one stored, so no step after it ran.
        EXPECT_EQ(stored->record.steps.last().name, c.failedStep);
        EXPECT_EQ(stored->record.steps.last().outcome, RunOutcome::Refused);
    }
    // Outside the namespace the folders were never filled.
    EXPECT_TRUE(filesIn(reports()).isEmpty()) << "no cut report is left";
}

// Four cylinders at once: COM1 and COM3 sound, COM2 corrupting a word, COM4 unplugged during its
// run. The sound ones pass as if alone, the station ends with the highest status.
class ZuvoctlStationTest : public ZuvoctlCommissionTest {
protected:
    // Three more simulators for COM2 to COM4: the first corrupts word 7, and the other two stand
    // still; each is started before a test uses it.
    ZuvoctlStationTest() {
        sim::SimOptions corrupting = standingStill();
        corrupting.corruptWord = 7;
        for (const sim::SimOptions& options : {corrupting, standingStill(), standingStill()}) {
            others.push_back(std::make_unique<sim::Simulator>(options));
            others.back()->start();
        }
    }
    // COM1 is the fixture's simulator, COM2..COM4 the others.
    QProcessEnvironment stationEnvironment() const {
        QProcessEnvironment env = environment();
        // Maps port numbers to device paths, such as "1=<fixture device>,2=<others[0]'s device>",
        // with i + 2 giving COM2 for others[0].
        QString ports = QStringLiteral("1=") + simPath();
        for (std::size_t i = 0; i < others.size(); ++i) {
            ports += QStringLiteral(",%1=%2").arg(i + 2).arg(
                QString::fromStdString(others[i]->slavePath()));
        }
        env.insert("ZUVO_PORTS", ports);
        return env;
    }

    std::vector<std::unique_ptr<sim::Simulator>> others;
};

TEST_F(ZuvoctlStationTest, OnePortsFaultDisturbsNoOther) {
    writeFile(folder, "serials.txt", "A-1\nA-2\nA-3\nA-4\n");
    QProcess process;
    process.setProcessEnvironment(stationEnvironment());
    process.start(QStringLiteral(ZUVOCTL),
                  {"commission", target, "--port", "1,2,3,4", "--serials",
                   folder.filePath("serials.txt"), "--report-dir", reports()});
    // others[2] is COM4.
    sim::Simulator& unplugged = *others[2];
    // Unplugged while its words go out.
    ASSERT_TRUE(unplugged.waitUntil(
        [&] {
            const std::vector<std::string> requests = unplugged.requests();
            return std::any_of(requests.begin(), requests.end(),
                               [](const std::string& r) { return r.starts_with("SP01"); });
        },
        std::chrono::seconds(20)));
    unplugged.hangUp();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // The station's status is the highest among its ports: 0, 3, 0 and 1 give 3.
    EXPECT_EQ(process.exitCode(), 3) << out.toStdString() << err.toStdString();

    // The sound cylinders got the whole sequence; the corrupting one stopped at its read-back.
    for (const sim::Simulator* sound : {&sim, others[1].get()}) {
        // Without --zero or --record-seconds, the sound ports get no "SP00" and no "RV": 40
        // requests in all, compared whole, so any extra request fails the check.
        QStringList expected{"PV"};
        expected << wordWrites(1, 36) << "PV"
                 << "RX"
                 << "RE";
        EXPECT_EQ(requestNames(*sound), expected);
    }
    EXPECT_EQ(requestNames(*others[0]).last(), "PV");
    // PV, 36 writes and the read-back PV make 38, so the corrupting port stopped right after its
    // verify.
    EXPECT_EQ(requestNames(*others[0]).size(), 38);

    // A line per step, prefixed with its port, as they come.
    EXPECT_TRUE(out.contains(
        QRegularExpression("^COM1  backup +passed ", QRegularExpression::MultilineOption)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(
        QRegularExpression("^COM2  verify +check-failed ", QRegularExpression::MultilineOption)))
        << out.toStdString();
    // The summary: one row per port in the ports' order.
    const QString summary = out.mid(out.lastIndexOf("\nPort "));
    const QStringList rows = summary.trimmed().split('\n');
    // The header and four port rows.
    ASSERT_EQ(rows.size(), 5) << summary.toStdString();
    const struct {
        const char* port;
        const char* serial;
        const char* outcome;
        int status;
    } expected[] = {{"COM1", "A-1", "passed", 0},
                    {"COM2", "A-2", "check-failed", 3},
                    {"COM3", "A-3", "passed", 0},
                    {"COM4", "A-4", "no-answer", 1}};
    for (int i = 0; i < 4; ++i) {
        // Cells are split on two or more spaces, so a single space inside a cell, as in "verify
        // failed", keeps that cell whole.
        const QStringList cells = rows[i + 1].split(QRegularExpression(" {2,}"));
        ASSERT_GE(cells.size(), 6) << rows[i + 1].toStdString();
        EXPECT_EQ(cells[0], expected[i].port);
        EXPECT_EQ(cells[1], expected[i].serial);
        EXPECT_EQ(cells[2], expected[i].outcome);
        EXPECT_EQ(cells[3].toInt(), expected[i].status);
    }
    EXPECT_TRUE(rows[1].contains(reports())) << "a passed port names its report";
    EXPECT_TRUE(rows[2].contains("verify failed")) << rows[2].toStdString();
    const QStringList written = filesIn(reports());
    ASSERT_EQ(written.size(), 2);
    // Only the two passing ports write reports; filesIn sorts by name, so A-1's comes first.
    EXPECT_TRUE(written[0].startsWith("A-1_") && written[1].startsWith("A-3_"));
    // Each port's run is recorded, the four processes into one file.
    const RunOutcome outcomes[] = {RunOutcome::Passed, RunOutcome::CheckFailed, RunOutcome::Passed,
                                   RunOutcome::NoAnswer};
    for (int i = 0; i < 4; ++i) {
        const std::optional<StoredRun> stored = recordedRun(QStringLiteral("A-%1").arg(i + 1));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->record.outcome, outcomes[i]) << i;
        // Each stored record keeps its own port, so the runs written by four processes into one
        // file are not mixed up.
        EXPECT_EQ(stored->record.port, QStringLiteral("COM%1").arg(i + 1));
    }
}

} // namespace
