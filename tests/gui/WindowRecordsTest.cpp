// The window's writes on record, and "Values > History..." listing them in the columns of
// zuvoctl records, with the run's report opened by the desktop.

#include "QuietWindow.h"
#include "SimulatedLink.h"
#include "app/RecordsHistoryDialog.h"
#include "app/TForm1.h"
#include "common/ScratchFile.h"
#include "records/RecordStore.h"
#include "records/RecordsLocation.h"
#include "records/RunListing.h"
#include "records/RunRecorder.h"
#include "session/BlockTransfer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zuvo;
using zuvo::test::SimulatedLink;

namespace {

class WindowRecordsTest : public ::testing::Test {
protected:
    // Both variables point into the temporary folder before the window is built, so its settings
    // file and the data folder from XDG_DATA_HOME belong to this test alone. The controller block
    // is read through the link before each test, and message prompts are swallowed so nothing
    // waits on a box.
    void SetUp() override {
        qputenv("ZUVO_SETTINGS", folder.filePath("ZUVO.conf").toLocal8Bit());
        qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
        ASSERT_TRUE(test::startOnQuietLink(form));
        form.prompts().message = [](const QString&) {};
        ASSERT_TRUE(test::readControllerBlock(form.link()));
    }

    // Opens the records file afresh on each call, so it sees what the records thread has written
    // so far. A store that cannot open records a failure, and either failure, of opening or of
    // listing, yields an empty list rather than stopping the test.
    QList<StoredRun> storedRuns() {
        QString error;
        auto store = RecordStore::openFile(defaultRecordsFile(), &error);
        EXPECT_TRUE(store) << error.toStdString();
        const auto runs = store ? store->runs({}, &error) : std::nullopt;
        return runs.value_or(QList<StoredRun>{});
    }

    // The runs once the records thread has kept the end of every one.
    QList<StoredRun> finishedRuns() {
        QList<StoredRun> runs;
        // Polls for up to 5000 ms and keeps the last list read. It is done once at least one run
        // exists and none is still Incomplete; on a timeout a failure is recorded and whatever was
        // read last is returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                runs = storedRuns();
                return !runs.isEmpty() &&
                       std::none_of(runs.begin(), runs.end(), [](const StoredRun& run) {
                           return run.record.outcome == RunOutcome::Incomplete;
                       });
            },
            5000));
        return runs;
    }

    QTemporaryDir folder;
    SimulatedLink link;
    TForm1 form;
};

TEST_F(WindowRecordsTest, ASendIsOnRecordWithItsBlocksAndTheHistoryListsIt) {
    QTest::mouseClick(form.findChild<QPushButton*>("SaveParam"), Qt::LeftButton);
    // The record is kept on a worker, the window going on meanwhile.
    QList<StoredRun> runs = finishedRuns();
    ASSERT_EQ(runs.size(), 1);
    QString error;
    auto store = RecordStore::openFile(defaultRecordsFile(), &error);
    const auto run = store->run(runs[0].id, &error);
    ASSERT_TRUE(run) << error.toStdString();
    EXPECT_EQ(run->record.kind, "send");
    EXPECT_EQ(run->record.source, "zuvotool");
    EXPECT_EQ(run->record.outcome, RunOutcome::Passed);
    EXPECT_EQ(run->record.port, QStringLiteral("COM%1").arg(form.link().snapshot().portNumber));
    EXPECT_FALSE(run->record.blockBefore.isEmpty());
    EXPECT_EQ(run->record.blockAfter.size(), run->record.blockBefore.size());
    EXPECT_FALSE(run->record.backupPath.isEmpty());
    ASSERT_EQ(run->record.steps.size(), 1);
    EXPECT_EQ(run->record.steps[0].text, verifiedText());

    // The menu item shows the dialog over the window.
    QAction* history = form.findChild<QAction*>("History1");
    ASSERT_TRUE(history);
    bool shown = false;
    // A zero-delay timer fires inside the event loop of the dialog's modal run, so it can see the
    // dialog and reject it; without the reject, trigger would not return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        shown = dialog && dialog->objectName() == "RecordsHistory";
        if (dialog) {
            dialog->reject();
        }
    });
    history->trigger();
    EXPECT_TRUE(shown);

    // A second dialog is built directly for inspection, and every header and cell must equal
    // runListTitles and runListRow for the one stored run.
    RecordsHistoryDialog dialog(&form);
    auto* table = dialog.findChild<QTableWidget*>("RunsTable");
    ASSERT_EQ(table->rowCount(), 1);
    ASSERT_EQ(table->columnCount(), runListTitles().size());
    for (int column = 0; column < table->columnCount(); ++column) {
        EXPECT_EQ(table->horizontalHeaderItem(column)->text(), runListTitles()[column]);
        EXPECT_EQ(table->item(0, column)->text(), runListRow(runs[0], false)[column]);
    }
    // A send has no report to open.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("OpenReport")->isEnabled());
}

TEST_F(WindowRecordsTest, AWriteIsOnRecordAsIncompleteFromItsFirstByteToItsEnd) {
    // A controller that takes the words and acknowledges none: the send waits on the line.
    sim::FaultConfig silent;
    silent.silent = true;
    link.sim.setFault(silent);
    bool incompleteWhileSending = false;
    QTimer watch;
    // The timer only fires while the click's handler keeps the event loop running during its wait
    // for an acknowledge. The or-assignment keeps a single sighting of the Incomplete send once it
    // is seen.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<StoredRun> runs = storedRuns();
        incompleteWhileSending |= runs.size() == 1 && runs[0].record.kind == "send" &&
                                  runs[0].record.outcome == RunOutcome::Incomplete;
    });
    watch.start(10);
    QTest::mouseClick(form.findChild<QPushButton*>("SaveParam"), Qt::LeftButton);
    watch.stop();
    // A window that died now would have left the run so.
    EXPECT_TRUE(incompleteWhileSending);

    const QList<StoredRun> runs = finishedRuns();
    ASSERT_EQ(runs.size(), 1);
    // After the wait gives up, the same single run is closed as NoAnswer with an end time, rather
    // than a second run being added.
    EXPECT_EQ(runs[0].record.outcome, RunOutcome::NoAnswer);
    EXPECT_FALSE(runs[0].record.endedUtc.isNull());
}

TEST_F(WindowRecordsTest, TheHistoryOpensARunsReportAndSaysWhatItCannotRead) {
    const QString report = test::writeScratchFile(folder.filePath("report.pdf"), "%PDF-1.4");
    RunRecord record;
    record.kind = QStringLiteral("commission");
    record.reportPath = report;
    QString error;
    {
        auto recorder = RunRecorder::open(QString(), &error);
        ASSERT_TRUE(recorder) << error.toStdString();
        const QString id = recorder->begin(record);
        ASSERT_TRUE(recorder->finish(id, record).recorded);
    }
    RecordsHistoryDialog dialog(&form);
    QList<QUrl> opened;
    // Replacing openUrl collects the URL instead of handing it to the desktop.
    dialog.openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    auto* open = dialog.findChild<QPushButton*>("OpenReport");
    ASSERT_TRUE(open->isEnabled());
    open->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(report)});

    // A database that cannot be used leaves the table empty and says why.
    test::writeScratchFile(folder.filePath("plain"), "x");
    // A plain file stands where the folder of this database path would have to be, so no database
    // can be made under it.
    RecordsHistoryDialog broken(&form, folder.filePath("plain/records.sqlite"));
    EXPECT_EQ(broken.findChild<QTableWidget*>("RunsTable")->rowCount(), 0);
    EXPECT_TRUE(broken.findChild<QLabel*>("HistoryStatus")->text().contains("cannot be made"));
}

} // namespace
