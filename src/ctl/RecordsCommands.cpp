// zuvoctl records: the runs on record, one in full, and sending what waits locally.

#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "records/RunListing.h"
#include "records/RunRecorder.h"

#include <QJsonArray>

namespace zuvo {

namespace {

// The table in aligned columns.
QString runsTable(const QList<StoredRun>& runs) {
    // The titles form the first row, so they count toward the column widths too.
    QList<QStringList> rows{runListTitles()};
    for (const StoredRun& run : runs) {
        rows << runListRow(run, false);
    }
    // Widths are measured on each cell's one-line form, which is also the form that gets printed.
    QList<qsizetype> widths(rows.front().size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], oneLine(row[i]).size());
        }
    }
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // The last column is not padded, and trimmed() drops trailing spaces. With widths 5
            // and 3, the cells "ab" and "c" print as "ab" followed by five spaces and "c".
            cells << oneLine(row[i]).leftJustified(i + 1 < row.size() ? widths[i] : 0);
        }
        text += cells.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    }
    return text;
}

int listRuns(const CtlArguments& arguments, RunRecorder& recorder) {
    // The two output formats exclude each other; with neither given, a table is printed.
    if (arguments.has(QStringLiteral("--json")) && arguments.has(QStringLiteral("--csv"))) {
        return fail(ExitUsage, QStringLiteral("records takes --json or --csv, not both"));
    }
    RunFilter filter;
    filter.serial = arguments.value(QStringLiteral("--serial"));
    // --since and --until share one parse, and the flag passed to parseRecordsDate is true only
    // for --until.
    for (const auto& [option, bound, dayEnd] :
         {std::tuple{QStringLiteral("--since"), &filter.since, false},
          std::tuple{QStringLiteral("--until"), &filter.until, true}}) {
        // An option that was not given leaves its bound unset.
        if (!arguments.values.contains(option)) {
            continue;
        }
        const auto date = parseRecordsDate(arguments.value(option), dayEnd);
        if (!date) {
            return fail(ExitUsage, QStringLiteral("%1 takes a date (2025-03-04) or a time "
                                                  "(2025-03-04T10:00:00Z), not %2")
                                       .arg(option, arguments.value(option)));
        }
        *bound = *date;
    }
    QString error;
    RecordStore* store = recorder.readingStore(&error);
    // A store that could not be opened and a query that failed both end here, with the error they
    // set.
    const auto runs = store ? store->runs(filter, &error) : std::nullopt;
    if (!runs) {
        return fail(ExitNoAnswer, error);
    }
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonArray array;
        for (const StoredRun& run : *runs) {
            array << runJson(run, false);
        }
        printJson({{QStringLiteral("database"), recorder.description()},
                   {QStringLiteral("runs"), array}});
    } else if (arguments.has(QStringLiteral("--csv"))) {
        const QByteArray csv = runsCsv(*runs);
        // The CSV bytes go out unchanged and are flushed at once.
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);
        std::fflush(stdout);
    } else {
        print(stdout, runsTable(*runs));
    }
    // The reminder about unsent runs goes to stderr, so it does not mix with the table, JSON or
    // CSV on stdout.
    if (const int unsent = recorder.unsentCount(); unsent > 0) {
        print(stderr, QStringLiteral("zuvoctl: %1 run(s) kept locally wait to be sent: zuvoctl "
                                     "records sync\n")
                          .arg(unsent));
    }
    return ExitDone;
}

int showRun(const CtlArguments& arguments, RunRecorder& recorder) {
    QString error;
    RecordStore* store = recorder.readingStore(&error);
    // The second operand is the run's identifier, and the first is "show".
    auto run = store ? store->run(arguments.operands.at(1), &error) : std::nullopt;
    // A run that waits locally is on record too.
    if (!run && recorder.hasServer()) {
        QString localError;
        run = recorder.localStore().run(arguments.operands.at(1), &localError);
    }
    if (!run) {
        return fail(ExitNoAnswer, error);
    }
    if (arguments.has(QStringLiteral("--json"))) {
        // runJson with true gives the run in full, where the listing passes false.
        printJson(runJson(*run, true));
    } else {
        print(stdout, runText(*run));
    }
    return ExitDone;
}

} // namespace

int runRecords(const CtlArguments& arguments) {
    QString error;
    const auto recorder = RunRecorder::open(arguments.value(QStringLiteral("--db")), &error);
    // A recorder that cannot be opened for --db is a usage failure.
    if (!recorder) {
        return fail(ExitUsage, error);
    }
    const QString action = arguments.operands.value(0);
    // "show" and "sync" are the only named actions; any other first operand, or none, lists the
    // runs.
    if (action == QLatin1String("show")) {
        return showRun(arguments, *recorder);
    }
    if (action == QLatin1String("sync")) {
        // A failed sync exits with ExitNoAnswer and its text; otherwise its text goes to stdout.
        const SyncResult synced = recorder->sync();
        if (!synced.ok) {
            return fail(ExitNoAnswer, synced.text);
        }
        print(stdout, synced.text + QLatin1Char('\n'));
        return ExitDone;
    }
    return listRuns(arguments, *recorder);
}

} // namespace zuvo
