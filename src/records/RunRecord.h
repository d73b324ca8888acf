#pragma once
// What is kept of one run that wrote to a controller: a commissioning run of zuvoctl, or a single
// write from the window or zuvoctl (send, restore, zero, calibration, module replacement,
// firmware update). Plain values: the front ends fill it, the record store keeps it.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace zuvo {

// How a run or one of its steps ended.
enum class RunOutcome {
    Incomplete, // begun and never finished: the program ended in between
    Passed,
    CheckFailed, // a read-back, sector check or comparison failed (exit 3)
    NoAnswer,    // the controller stopped answering or the port was lost (exit 1)
    Refused,     // nothing was sent: a file, option or database could not be used (exit 2)
    Skipped,     // a step the run did not ask for
};

// One step of a run: "backup", "write", "verify", "zero", "sector-check", "test-data",
// "recording", "report"; a single write from the window is a run of one step.
struct RunStep {
    QString name;
    RunOutcome outcome = RunOutcome::Incomplete;
    QDateTime startedUtc;
    qint64 milliseconds = 0;
    QString text;       // the line the step printed, or why it failed
    QJsonObject values; // what the step read or set (sector table, test data, zero angle, ...)
};

struct RunRecord {
    QString kind;       // "commission", "send", "restore", "zero", "calibration",
                        // "module-replacement", "firmware-update", "write"
    QString source;     // "zuvoctl" or "zuvotool"
    QString unitSerial; // empty where not known
    QString stationHost;
    QString toolVersion;
    QString operatorName;
    QString site;
    QString order;
    QDateTime startedUtc;
    QDateTime endedUtc;
    QString port;    // "COM3"
    QString adapter; // the by-id name or the network address; the device path where neither
    std::optional<std::uint8_t> firmwareVersion;
    QVector<quint16> blockBefore; // the controller's words before the run; empty when not read
    QVector<quint16> blockAfter;  // read back after the run; empty when not read
    QString targetFile;           // the file sent, with its SHA-256 (hex)
    QString targetHash;
    QString reportPath; // with its SHA-256 (hex)
    QString reportHash;
    QString backupPath;
    QList<RunStep> steps;
    RunOutcome outcome = RunOutcome::Incomplete;
};

} // namespace zuvo
