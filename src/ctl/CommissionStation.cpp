/*
 * Runs the commissioning sequence on several ports at once by starting this same executable once
 * per port, each child given its port, serial and the plan's options. Each child's standard output
 * is read as JSON lines: a "step" line is echoed with the port's label, and a "run" line is kept
 * as that port's result. Its standard error is echoed line by line. Once every child has finished
 * or failed to start, one row per port goes into a summary table, and the highest exit status
 * among the rows is returned.
 */
#include "ctl/CommissionStation.h"

#include "ctl/CommissionOutput.h"
#include "ctl/CtlOutput.h"
#include "session/EventWait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>
#include <memory>

namespace zuvo {

namespace {

// One port's run: its process and what it has said so far.
struct PortRun {
    QString label; // "COM3" or the device path
    QString serial;
    std::unique_ptr<QProcess> process;
    QByteArray out; // stdout not yet split into lines
    QByteArray err;
    QJsonObject run; // the run's JSON, once it came
    // Set by finished or by a failed start; the wait below ends only when every port has it set.
    bool ended = false;
};

// The same command for one port and its serial; every value as "--opt=value", so that none is
// taken for an option.
QStringList portArguments(const CommissionPlan& plan, qsizetype index) {
    // Ports and serials are read at the same index, so the plan needs a serial for every port.
    const StationPort& port = plan.ports[index];
    QStringList arguments{QStringLiteral("commission"), port.option + QLatin1Char('=') + port.value,
                          QStringLiteral("--serial=") + plan.serials[index],
                          QStringLiteral("--report-dir=") + plan.reportFolder};
    // Empty plan values are left out rather than passed as "--opt=", which the child's parser
    // would refuse as an empty value.
    const auto add = [&arguments](const char* option, const QString& value) {
        if (!value.isEmpty()) {
            arguments << QLatin1String(option) + QLatin1Char('=') + value;
        }
    };
    add("--operator", plan.operatorName);
    add("--site", plan.site);
    add("--order", plan.order);
    add("--db", plan.database);
    // Unset means no zero step; true gives --zero=ccw, false gives --zero=cw.
    if (plan.zeroCounterClockwise) {
        add("--zero", *plan.zeroCounterClockwise ? QStringLiteral("ccw") : QStringLiteral("cw"));
    }
    if (plan.recordSeconds) {
        add("--record-seconds", QString::number(*plan.recordSeconds));
    }
    // The target path follows "--", so a path starting with "-" is read as the operand.
    return arguments << QStringLiteral("--") << plan.target.path;
}

} // namespace

int runStation(const CommissionPlan& plan) {
    // Sized once and never resized, because the signal handlers below hold references to its
    // elements.
    std::vector<PortRun> runs(static_cast<std::size_t>(plan.ports.size()));
    qsizetype width = 0;
    for (qsizetype i = 0; i < plan.ports.size(); ++i) {
        runs[static_cast<std::size_t>(i)].label = stationPortLabel(plan.ports[i]);
        runs[static_cast<std::size_t>(i)].serial = plan.serials[i];
        // The widest label sets the padding: with "COM3" and "/dev/ttyUSB0" the width is 12, so
        // "COM3" is padded with eight spaces before the text.
        width = std::max(width, runs[static_cast<std::size_t>(i)].label.size());
    }
    // Progress goes where a script does not parse it when the result is JSON.
    FILE* progress = plan.json ? stderr : stdout;
    const auto say = [&](const PortRun& run, const QString& text) {
        print(progress,
              run.label.leftJustified(width) + QStringLiteral("  ") + text + QLatin1Char('\n'));
    };
    // Appends what has arrived and handles only complete lines; a partial last line stays buffered
    // until the next call. A stdout line that is not a JSON object parses to an empty object and
    // is dropped.
    const auto takeLines = [&](PortRun& run) {
        run.out += run.process->readAllStandardOutput();
        for (qsizetype end = run.out.indexOf('\n'); end >= 0; end = run.out.indexOf('\n')) {
            const QJsonObject line = QJsonDocument::fromJson(run.out.left(end)).object();
            run.out.remove(0, end + 1);
            if (line.contains("step")) {
                say(run, stepLine(stepOfJson(line["step"].toObject())));
            } else if (line.contains("run")) {
                run.run = line["run"].toObject();
            }
        }
        run.err += run.process->readAllStandardError();
        for (qsizetype end = run.err.indexOf('\n'); end >= 0; end = run.err.indexOf('\n')) {
            say(run, QString::fromLocal8Bit(run.err.left(end)));
            run.err.remove(0, end + 1);
        }
    };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kStationChildVariable), QStringLiteral("1"));
    for (qsizetype i = 0; i < plan.ports.size(); ++i) {
        PortRun& run = runs[static_cast<std::size_t>(i)];
        run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(environment);
        // A child that reads standard input meets end of file instead of the station's terminal.
        run.process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(run.process.get(), &QProcess::readyReadStandardOutput, run.process.get(),
                         [&run, &takeLines] { takeLines(run); });
        QObject::connect(run.process.get(), &QProcess::readyReadStandardError, run.process.get(),
                         [&run, &takeLines] { takeLines(run); });
        QObject::connect(run.process.get(), &QProcess::finished, run.process.get(),
                         [&run] { run.ended = true; });
        // Only a failed start marks the run ended here, since no finished signal follows it; a
        // crash is followed by finished, which sets the flag.
        QObject::connect(run.process.get(), &QProcess::errorOccurred, run.process.get(),
                         [&run](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) {
                                 run.ended = true;
                             }
                         });
        // applicationFilePath is this program, so each port runs the commission command in its own
        // process.
        run.process->start(QCoreApplication::applicationFilePath(), portArguments(plan, i));
    }
    // Each port's run ends on its own: a silent controller within its waits, a lost port at once.
    waitUntil(
        [&] {
            return std::all_of(runs.begin(), runs.end(), [](const PortRun& r) { return r.ended; });
        },
        QDeadlineTimer(QDeadlineTimer::Forever));

    QList<StationRow> rows;
    QJsonArray json;
    int worst = ExitDone;
    for (PortRun& run : runs) {
        // Drains output that came after the last readyRead signal; an error tail without a newline
        // is then shown whole.
        takeLines(run);
        if (!run.err.isEmpty()) {
            say(run, QString::fromLocal8Bit(run.err));
        }
        StationRow row = stationRow(run.label, run.serial, run.run);
        if (run.run.isEmpty()) {
            // A run that ended without its result (killed, crashed, not started).
            const bool abnormal = run.process->exitStatus() == QProcess::CrashExit ||
                                  run.process->error() == QProcess::FailedToStart;
            if (abnormal) {
                row.detail = QStringLiteral("the port's run ended without a result: ") +
                             run.process->errorString();
            } else {
                // A normal exit with no result keeps its status, raised to at least ExitNoAnswer:
                // status 0 becomes 1, and status 3 stays 3.
                row.detail = QStringLiteral("the port's run ended without a result (status %1)")
                                 .arg(run.process->exitCode());
                // Status 0 without a result is no pass.
                row.exitCode = std::max(run.process->exitCode(), int(ExitNoAnswer));
            }
        }
        // The station's status is the highest of its ports': ports ending 0, 3 and 1 give 3.
        worst = std::max(worst, row.exitCode);
        rows << row;
        // A port without a result gets a JSON entry built from its row, so the array holds one
        // entry per port, in port order.
        json.append(run.run.isEmpty() ? QJsonObject{{"port", run.label},
                                                    {"serial", run.serial},
                                                    {"exit_status", row.exitCode},
                                                    {"error", row.detail}}
                                      : run.run);
    }
    // The table goes to the progress stream, so with --json standard output holds only the JSON
    // object.
    print(progress, QStringLiteral("\n") + summaryTable(rows));
    if (plan.json) {
        printJson(QJsonObject{{"runs", json}, {"exit_status", worst}});
    }
    return worst;
}

} // namespace zuvo
