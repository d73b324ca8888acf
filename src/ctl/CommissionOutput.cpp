/*
 * Turns a commissioning run into what is printed. stepLine gives one aligned text line per step,
 * and stepJson and stepOfJson carry a step across as JSON and back. runJson builds the whole run
 * as one object from a CommissionResult. stationRow reads that run object back into one summary
 * row, and summaryTable lays the rows out as columns sized to their widest cell. stationRow reads
 * the keys that runJson writes ("exit_status", "outcome", "started", "ended", "report", "error"),
 * so the two must change together.
 */
#include "ctl/CommissionOutput.h"

#include "records/RunOrigin.h"

#include <QDir>
#include <QJsonArray>

#include <algorithm>

namespace zuvo {

namespace {

// A step's line keeps its columns for names up to "sector-check" and outcomes up to
// "check-failed".
constexpr int kNameWidth = 13;
constexpr int kOutcomeWidth = 13;

// An empty text becomes JSON null, so the run object shows null rather than "" when there is no
// failed step, error, run id or path.
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// What a step found, named for the run: {"sector_check": {...}} from the step "sector-check".
QJsonValue stepValues(const RunRecord& record, const QString& name) {
    // Returns the values of the first step with that name whose values are not empty. It returns
    // null when no step of that name ran or when the step found nothing, so an optional step that
    // was left out shows as null.
    for (const RunStep& step : record.steps) {
        if (step.name == name && !step.values.isEmpty()) {
            return step.values;
        }
    }
    return QJsonValue();
}

QString seconds(double s) {
    return QString::number(s, 'f', 2) + QStringLiteral(" s");
}

} // namespace

QString stepLine(const RunStep& step) {
    // The negative widths left-justify the name and the outcome in 13 columns each, and the time
    // is right-aligned in 9. A step of 170 ms gives "0.17 s", padded to "   0.17 s".
    return QStringLiteral("%1 %2 %3  %4")
        .arg(step.name, -kNameWidth)
        .arg(outcomeName(step.outcome), -kOutcomeWidth)
        .arg(seconds(static_cast<double>(step.milliseconds) / 1000.0), 9)
        .arg(step.text);
}

QJsonObject stepJson(const RunStep& step) {
    // Keeps the step's values in full; runJson removes them for each step and lifts the ones it
    // needs to keys of their own.
    return {{"name", step.name},
            {"outcome", outcomeName(step.outcome)},
            {"started", step.startedUtc.toString(Qt::ISODateWithMs)},
            {"ms", step.milliseconds},
            {"text", step.text},
            {"values", step.values}};
}

RunStep stepOfJson(const QJsonObject& json) {
    // Reverses stepJson for a line read back from a port's run. An unknown outcome name becomes
    // Incomplete, a time that does not parse becomes an invalid QDateTime, and "ms" is read as a
    // double because JSON numbers are doubles.
    return {json["name"].toString(),
            outcomeOfName(json["outcome"].toString()).value_or(RunOutcome::Incomplete),
            QDateTime::fromString(json["started"].toString(), Qt::ISODateWithMs),
            static_cast<qint64>(json["ms"].toDouble()),
            json["text"].toString(),
            json["values"].toObject()};
}

QJsonObject runJson(const CommissionResult& result) {
    const RunRecord& record = result.record;
    // Starts from the port's own JSON so its keys sit at the top level. When there is none,
    // because no port could be chosen, "port" and "device" are set to null.
    QJsonObject out = result.port;
    if (out.isEmpty()) {
        out = {{"port", QJsonValue()}, {"device", QJsonValue()}};
    }
    QJsonArray steps;
    QString failedStep;
    // failedStep ends as the name of the last step that did not pass. The sequence stops at its
    // first such step, so this is the step that ended the run.
    for (const RunStep& step : record.steps) {
        QJsonObject line = stepJson(step);
        line.remove("values");
        steps.append(line);
        if (step.outcome != RunOutcome::Passed) {
            failedStep = step.name;
        }
    }
    out.insert("serial", record.unitSerial);
    out.insert("operator", record.operatorName);
    out.insert("site", record.site);
    out.insert("order", record.order);
    out.insert("target_file", record.targetFile);
    out.insert("target_sha256", record.targetHash);
    out.insert("started", record.startedUtc.toString(Qt::ISODateWithMs));
    out.insert("ended", record.endedUtc.toString(Qt::ISODateWithMs));
    out.insert("firmware_version",
               record.firmwareVersion ? QJsonValue(*record.firmwareVersion) : QJsonValue());
    // The outcome comes from the exit code and not from the record. A run that passed every step
    // but could not be recorded therefore shows as refused.
    out.insert("outcome", outcomeName(outcomeOfExitCode(result.exitCode)));
    out.insert("exit_status", result.exitCode);
    out.insert("failed_step", textOrNull(failedStep));
    out.insert("error", textOrNull(result.error));
    out.insert("backup", textOrNull(record.backupPath));
    out.insert("report", textOrNull(record.reportPath));
    out.insert("report_sha256", textOrNull(record.reportHash));
    out.insert("steps", steps);
    out.insert("zero", stepValues(record, QStringLiteral("zero")));
    out.insert("sector_check", stepValues(record, QStringLiteral("sector-check")));
    const QJsonValue testData = stepValues(record, QStringLiteral("test-data"));
    // Keeps only the lines of the test data. A missing value or one that is not an object gives
    // null.
    out.insert("test_data", testData.isObject() ? testData["lines"] : QJsonValue());
    out.insert("recording", stepValues(record, QStringLiteral("recording")));
    out.insert("recorded", result.recorded);
    out.insert("run_id", textOrNull(result.runId));
    out.insert("record_text", result.recordedText);
    return out;
}

StationRow stationRow(const QString& port, const QString& serial, const QJsonObject& run) {
    // This default row is what is shown when the port's run sent no run object: no answer, exit
    // code ExitNoAnswer, zero seconds and no detail.
    StationRow row{port, serial, ExitNoAnswer, outcomeName(RunOutcome::NoAnswer), 0, QString()};
    if (run.isEmpty()) {
        return row;
    }
    // A missing "exit_status" also counts as no answer.
    row.exitCode = run["exit_status"].toInt(ExitNoAnswer);
    row.outcome = run["outcome"].toString();
    const QDateTime started = QDateTime::fromString(run["started"].toString(), Qt::ISODateWithMs);
    const QDateTime ended = QDateTime::fromString(run["ended"].toString(), Qt::ISODateWithMs);
    // The time is the span from started to ended. If either one does not parse, it stays 0.
    if (started.isValid() && ended.isValid()) {
        row.seconds = static_cast<double>(started.msecsTo(ended)) / 1000.0;
    }
    // A run that finished shows where its report is, with native separators; any other run shows
    // its error.
    row.detail = row.exitCode == ExitDone ? QDir::toNativeSeparators(run["report"].toString())
                                          : run["error"].toString();
    return row;
}

QString summaryTable(const QList<StationRow>& rows) {
    const QStringList header = {QStringLiteral("Port"),   QStringLiteral("Serial"),
                                QStringLiteral("Result"), QStringLiteral("Status"),
                                QStringLiteral("Time"),   QStringLiteral("Report or reason")};
    QList<QStringList> cells{header};
    for (const StationRow& row : rows) {
        cells << QStringList{row.port,
                             row.serial,
                             row.outcome,
                             QString::number(row.exitCode),
                             QString::number(row.seconds, 'f', 1) + QStringLiteral(" s"),
                             row.detail};
    }
    // Widths are taken over the header and every row, for each column except the last. The last
    // column is never padded, so a long report path does not widen the table.
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList& line : cells) {
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            widths[i] = std::max(widths[i], line[i].size());
        }
    }
    QString text;
    for (const QStringList& line : cells) {
        QString out;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Columns are two spaces apart. If the widest Port cell is "COM12", that column is 5
            // wide, so "COM3" becomes "COM3 " followed by two spaces.
            out += i + 1 < line.size() ? line[i].leftJustified(widths[i]) + QStringLiteral("  ")
                                       : line[i];
        }
        text += out + QLatin1Char('\n');
    }
    return text;
}

} // namespace zuvo
