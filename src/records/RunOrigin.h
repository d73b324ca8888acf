#pragma once
// Where and by whom a run is made: the part of a RunRecord every front end fills the same way
// (station host, tool version, operator, port and adapter, start time), and the record of a
// single write (send, restore, zero, ...), a run of one step.

#include "records/RunRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zuvo {

// The user running the program: the operator when none is named.
QString currentUserName();

// A new run of `kind` from `source` ("zuvoctl" or "zuvotool"): host, tool version, the current
// user as operator, "COMn" and the adapter of `devicePath` (its by-id name, the network address,
// or the device path), the firmware version when known, started now.
RunRecord newRunRecord(const QString& kind, const QString& source, const QString& toolVersion,
                       int portNumber, const QString& devicePath,
                       std::optional<std::uint8_t> firmwareVersion);

// A block's words as a run keeps them.
QVector<quint16> runWords(const std::vector<std::uint16_t>& words);

// Ends a single write: its one step `kind` with `outcome` and `text`, the run's outcome and end
// time; the blocks before and after are the caller's (empty where not read).
void finishSingleWrite(RunRecord& record, RunOutcome outcome, const QString& text,
                       const QJsonObject& values = {});

// "passed", "check-failed", ...: the stored and printed names of the outcomes.
QString outcomeName(RunOutcome outcome);
std::optional<RunOutcome> outcomeOfName(const QString& name);

} // namespace zuvo
