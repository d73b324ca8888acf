#pragma once
// Steps on an open session that several commands run: sector-check, test-data, zero and report
// alone, and commission in its sequence. Each returns what it found or why it failed and prints
// nothing, so that every command says it in its own way.

#include "ctl/CtlSession.h"
#include "device/SectorCheck.h"
#include "report/CommissioningReport.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace zuvo {

// The controller's own edge measurement and the check the window runs on it.
struct SectorReading {
    EdgeTable reed1{};
    EdgeTable reed2{};
    std::optional<SectorCheck> check;  // complete
    std::optional<CtlFailure> failure; // no answer, or not every edge measured yet
};
SectorReading readSectorCheck(CtlSession& session);
// passed, minimum_deg, reed1_edges_deg, reed2_edges_deg and rows (each sector's angle).
QJsonObject sectorCheckJson(const SectorReading& reading);

// The controller's test data (reading it resets it).
struct TestDataReading {
    std::optional<QStringList> lines;
    std::optional<CtlFailure> failure;
};
TestDataReading readTestData(CtlSession& session);

// "cw" or "ccw" (any case): counter-clockwise or not; empty for the block's own direction.
struct ZeroDirection {
    std::optional<bool> counterClockwise;
    bool ok = true;
};
ZeroDirection parseZeroDirection(const QString& text);

// The zero position set at the sensor angle the controller reports now; the session must have
// read the block (its direction is kept when none is given). `beforeSending` is called just
// before the word goes out.
struct ZeroSetting {
    std::uint32_t angle = 0;
    bool counterClockwise = false;
    std::uint16_t word = 0;
    std::optional<CtlFailure> failure;
};
ZeroSetting setZeroPosition(CtlSession& session, std::optional<bool> counterClockwise,
                            const std::function<void()>& beforeSending = {});
// "zero position set at angle 312 (clockwise)".
QString zeroText(const ZeroSetting& zero);

// The report of the controller on `session` with `block` (its words, calibration and values):
// port, adapter, firmware, caption, and the sector check when one was made. The technician's
// fields, the recording and the backup's name are the caller's.
CommissioningReport sessionReport(const CtlSession& session, const ParameterBlockReply& block,
                                  const std::optional<SectorCheck>& sectorCheck);

} // namespace zuvo
