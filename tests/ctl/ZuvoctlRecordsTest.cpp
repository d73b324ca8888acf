// zuvoctl's writes on record: each write and zero is a run that `records` lists (table, CSV,
// JSON) and `records show` prints with its block before and after; a store that cannot be used
// is said and never fails the write.

#include "ZuvoctlFixture.h"
#include "common/ExampleParameterFile.h"

#include "records/RecordStore.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>

using zuvo::test::CtlRun;
using zuvo::test::writeFile;
using zuvo::test::ZuvoctlTest;

namespace {

TEST_F(ZuvoctlTest, EveryWriteIsARunThatRecordsListsAndShows) {
    const QString file = writeFile(folder, "line2.ZDF", zuvo::test::kExampleParameterFile);
    const CtlRun write = zuvoctl({"write", file});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    // Runs come back oldest first, so runs[0] is the write and runs[1] is the zero that follows
    // it. A write whose run is stored adds nothing to standard error; the message for a store that
    // cannot be used is checked in the last test.
    EXPECT_TRUE(write.err.isEmpty()) << write.err.toStdString();
    ASSERT_EQ(zuvoctl({"zero", "--direction", "ccw"}).exitCode, 0);

    const CtlRun listed = zuvoctl({"records", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QJsonArray runs = listed.json()["runs"].toArray();
    ASSERT_EQ(runs.size(), 2) << listed.out.toStdString();
    const QJsonObject sent = runs[0].toObject();
    EXPECT_EQ(sent["kind"], "write");
    EXPECT_EQ(sent["source"], "zuvoctl");
    EXPECT_EQ(sent["outcome"], "passed");
    EXPECT_EQ(sent["port"], "COM1");
    EXPECT_EQ(sent["adapter"], simPath());
    EXPECT_EQ(sent["target_file"], file);
    // The stored hash is the SHA-256 of the file's bytes as sent, in the lower-case hex that
    // QByteArray::toHex gives.
    EXPECT_EQ(sent["target_sha256"],
              QString::fromLatin1(QCryptographicHash::hash(zuvo::test::kExampleParameterFile,
                                                           QCryptographicHash::Sha256)
                                      .toHex()));
    // The block read before the write is kept as a .ZDF file, and its path is stored with the run.
    EXPECT_TRUE(sent["backup_path"].toString().endsWith(".ZDF")) << listed.out.toStdString();
    EXPECT_FALSE(sent["operator"].toString().isEmpty());
    EXPECT_EQ(runs[1].toObject()["kind"], "zero");

    // In full: the steps and both blocks, as parameter values side by side.
    const QString id = sent["id"].toString();
    // An eight-character prefix of the id is enough for show to find the run, and its text still
    // echoes the full id.
    const CtlRun shown = zuvoctl({"records", "show", id.left(8)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.contains("Run:       " + id)) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("Block before: ")) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("Block after: ")) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("Before") && shown.out.contains("After"));
    EXPECT_TRUE(shown.out.contains("Cylinder max Stroke")) << shown.out.toStdString();
    const QJsonObject full = zuvoctl({"records", "show", id, "--json"}).json();
    // This write has one step, and the blocks before and after hold the same number of words,
    // which lets show print them side by side.
    EXPECT_EQ(full["steps"].toArray().size(), 1);
    EXPECT_EQ(full["block_after"]["words"].toArray().size(),
              full["block_before"]["words"].toArray().size());

    const CtlRun csv = zuvoctl({"records", "--csv"});
    ASSERT_EQ(csv.exitCode, 0);
    // CSV rows end in CRLF; the three lines are the header and the two runs.
    const QStringList lines = csv.out.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << csv.out.toStdString();
    EXPECT_EQ(lines[0], "Run,Started (UTC),Kind,Serial,Outcome,Operator,Station,Port,Sent");
    EXPECT_TRUE(lines[1].startsWith(id + ",")) << lines[1].toStdString();
    // A date past every run, or a serial that no run carries, leaves one line, so the filters
    // apply to the table as well as to JSON.
    EXPECT_TRUE(zuvoctl({"records", "--since", "2999-01-01"}).out.count('\n') == 1);
    EXPECT_TRUE(zuvoctl({"records", "--serial", "none"}).out.count('\n') == 1);
    const CtlRun table = zuvoctl({"records", "--until", "2999-01-01"});
    // Three lines: the two runs under one heading line, with the eight-character short id shown.
    EXPECT_EQ(table.out.count('\n'), 3) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains(id.left(8)));
}

TEST_F(ZuvoctlTest, AWriteKilledBeforeItsEndLeavesItsRunIncomplete) {
    const QString file = writeFile(folder, "line2.ZDF", zuvo::test::kExampleParameterFile);
    // The controller answers the block read and holds every acknowledge back: the write waits
    // on the line with its first word out.
    zuvo::sim::FaultConfig held;
    // Six hundred thousand milliseconds is ten minutes, far beyond the 20 s this test waits, so
    // the write can only end by the kill.
    held.ackDelayMs = 600000;
    sim.setFault(held);
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(ZUVOCTL), {"write", file});
    ASSERT_TRUE(process.waitForStarted());

    // The database is polled rather than waited on, because it may not exist yet. Each try reopens
    // it, and the loop stops at the first stored run or after 20 s, sleeping 10 ms between tries.
    const QString db = folder.filePath("data/ZUVO/records.sqlite");
    std::optional<zuvo::StoredRun> begun;
    for (QDeadlineTimer deadline(20000); !begun && !deadline.hasExpired(); QThread::msleep(10)) {
        QString error;
        if (!QFile::exists(db)) {
            continue;
        }
        if (const auto store = zuvo::RecordStore::openFile(db, &error)) {
            // An empty filter lists every run.
            if (const auto runs = store->runs({}, &error); runs && !runs->isEmpty()) {
                begun = runs->first();
            }
        }
    }
    ASSERT_TRUE(begun) << "no run was begun before the write";
    // The run is read while the process still runs, which shows it was stored when the write began
    // and not at its end.
    EXPECT_EQ(process.state(), QProcess::Running) << "the write ended before it was killed";
    // QProcess::kill stops the process without letting it finish, so nothing in zuvoctl can close
    // the run.
    process.kill();
    process.waitForFinished();

    const CtlRun listed = zuvoctl({"records", "--json"});
    const QJsonArray runs = listed.json()["runs"].toArray();
    ASSERT_EQ(runs.size(), 1) << listed.out.toStdString();
    EXPECT_EQ(runs[0].toObject()["id"], begun->id);
    EXPECT_EQ(runs[0].toObject()["kind"], "write");
    // The run begun before the kill keeps its id and is listed as incomplete.
    EXPECT_EQ(runs[0].toObject()["outcome"], "incomplete");
    EXPECT_EQ(runs[0].toObject()["target_file"], file);
}

TEST_F(ZuvoctlTest, AStoreThatCannotBeUsedIsSaidAndTheWriteStillGoes) {
    const QString file = writeFile(folder, "line2.ZDF", zuvo::test::kExampleParameterFile);
    // A plain file where a folder should be makes the first path impossible to create; the second
    // store is given as a postgresql connection string.
    writeFile(folder, "plain-file", "not a folder");
    for (const QString& db :
         {folder.filePath("plain-file/records.sqlite"), QString("postgresql://u:pw@h:x/db")}) {
        SCOPED_TRACE(db.toStdString());
        // The write still reports success, with exit 0 and the verify message, while the store's
        // failure takes exactly one line on standard error.
        const CtlRun write = zuvoctl({"write", file, "--db", db});
        EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
        EXPECT_TRUE(write.out.contains("sent and verified")) << write.out.toStdString();
        EXPECT_TRUE(write.err.startsWith("zuvoctl: Not recorded: ")) << write.err.toStdString();
        EXPECT_EQ(write.err.count('\n'), 1);
        const CtlRun listed = zuvoctl({"records", "--db", db});
        // Listing the same store fails with exit 2, and its message does not repeat the password
        // from the connection string.
        EXPECT_EQ(listed.exitCode, 2);
        EXPECT_FALSE(listed.err.contains("pw@")) << listed.err.toStdString();
    }
    // A malformed date, show without an id, and extra or unknown subcommands are usage errors with
    // exit 2. Only a well-formed id that matches no run exits 1.
    const CtlRun bad = zuvoctl({"records", "--since", "yesterday"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(zuvoctl({"records", "show"}).exitCode, 2);
    EXPECT_EQ(zuvoctl({"records", "sync", "extra"}).exitCode, 2);
    EXPECT_EQ(zuvoctl({"records", "unknown"}).exitCode, 2);
    EXPECT_EQ(zuvoctl({"records", "show", "no-such-run"}).exitCode, 1);
}

} // namespace
