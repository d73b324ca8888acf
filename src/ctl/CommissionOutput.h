#pragma once
// What commission says: one line per step as it ends, the run as one JSON object, and the
// station's summary table. A port's run in a station hands its steps and its run to the parent
// as JSON lines, which the parent prints with these same functions.

#include "ctl/CommissionSequence.h"
#include "records/RunRecord.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace zuvo {

// Set in the environment of the runs a station starts, one per port: each prints its steps and
// its run as JSON lines ({"step": ...}, then {"run": ...}) for the station to show.
inline constexpr char kStationChildVariable[] = "ZUVO_STATION_CHILD";

// "verify        check-failed   0.17 s  word 5 ..."
QString stepLine(const RunStep& step);
QJsonObject stepJson(const RunStep& step);
RunStep stepOfJson(const QJsonObject& json);

// The whole run, as `commission --json` prints it.
QJsonObject runJson(const CommissionResult& result);

// One port's line of the summary, from its run's JSON (or what is known when there is none).
struct StationRow {
    QString port;
    QString serial;
    int exitCode = ExitNoAnswer;
    QString outcome; // "passed", "check-failed", ...
    double seconds = 0;
    QString detail; // the report, or why the run failed
};
StationRow stationRow(const QString& port, const QString& serial, const QJsonObject& run);
QString summaryTable(const QList<StationRow>& rows);

} // namespace zuvo
