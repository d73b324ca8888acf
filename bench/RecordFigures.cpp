// What recording a run adds: a write's whole run (the store opened, the run begun and finished
// with its steps and both blocks) into a SQLite file, as every write of zuvoctl and the window
// does it.
#include "BenchFigure.h"

#include "records/RunOrigin.h"
#include "records/RunRecorder.h"
#include "records/WriteRecording.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace zuvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 30;

RunRecord benchRun(int round) {
    RunRecord record = newRunRecord(QStringLiteral("commission"), QStringLiteral("zuvoctl"),
                                    QStringLiteral("bench"), 3, QString(), 60);
    record.unitSerial = QStringLiteral("SN-%1").arg(round);
    for (int i = 0; i < 37; ++i) {
        record.blockBefore << quint16(i * 31);
        record.blockAfter << quint16(i * 37);
    }
    for (const char* name : {"backup", "write", "verify", "zero", "sector-check", "test-data",
                             "recording", "report"}) {
        RunStep step;
        step.name = QString::fromLatin1(name);
        step.outcome = RunOutcome::Passed;
        step.text = QStringLiteral("passed in 1.2 s");
        step.values = {{QStringLiteral("words"), 36}};
        record.steps << step;
    }
    record.outcome = RunOutcome::Passed;
    return record;
}

void recordingARun() {
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("records.sqlite"));
    std::vector<double> times;
    for (int round = 0; round <= Rounds; ++round) {
        RunRecord record = benchRun(round);
        const auto start = Clock::now();
        const RecordResult result = WriteRun(db, record).finish(record);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!result.recorded) {
            std::printf("recording a run: %s\n", qPrintable(result.text));
            return;
        }
        // The first run makes the file and its tables.
        if (round > 0) {
            times.push_back(ms);
        }
    }
    std::sort(times.begin(), times.end());
    printFigure("a write's run begun and finished, store opened for it, SQLite (median of 30)",
                times[times.size() / 2], "ms", 20);

    // A commissioning run opens the store before it starts: what the run itself adds is its
    // beginning and its end.
    QString error;
    const auto recorder = RunRecorder::open(db, &error);
    if (!recorder) {
        std::printf("recording a run: %s\n", qPrintable(error));
        return;
    }
    times.clear();
    for (int round = 0; round < Rounds; ++round) {
        RunRecord record = benchRun(round);
        const auto start = Clock::now();
        const QString id = recorder->begin(record, &error);
        const RecordResult result = recorder->finish(id, record);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!result.recorded) {
            std::printf("recording a run: %s\n", qPrintable(result.text));
            return;
        }
    }
    std::sort(times.begin(), times.end());
    printFigure("a run begun and finished, SQLite (median of 30)", times[times.size() / 2], "ms",
                20);
    printFigure("a run begun and finished, SQLite (slowest of 30)", times.back(), "ms", 20);
}

RegisterFigure reg{"record-run",
                   "A write's run recorded into a SQLite file: store opened, run begun and "
                   "finished with 8 steps and both blocks; goal below 20 ms",
                   recordingARun};

} // namespace

} // namespace zuvo::bench
