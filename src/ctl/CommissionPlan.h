#pragma once
// What a commissioning run is asked to do, read from its command line and checked whole before
// any port is opened: the target file, the ports and one serial number for each, the texts for
// the record and the report, the optional steps and the report folder. A plan that cannot be
// used says why in one line, and nothing is sent.

#include "ctl/CtlArguments.h"
#include "ctl/CtlFiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvo {

// A serial number is a label on a cylinder, not a text: printable characters only, and short
// enough to fit a report's field and a file name.
inline constexpr int kMaxSerialLength = 64;
// Operator, site and order: one line each.
inline constexpr int kMaxFieldLength = 200;

// One port of the station, as the command line for its run names it.
struct StationPort {
    QString option; // "--port" or "--device"; empty for the stored port
    QString value;  // "3", "/dev/ttyUSB0"
};

// "COM3" for a port number, else the device as given.
QString stationPortLabel(const StationPort& port);

struct CommissionPlan {
    FileParameters target; // read and checked: its words are what is sent
    QList<StationPort> ports;
    QStringList serials; // one per port, in the ports' order
    QString operatorName;
    QString site;
    QString order;
    std::optional<bool> zeroCounterClockwise; // --zero: set the zero position in that direction
    std::optional<int> recordSeconds;
    QString reportFolder; // absolute
    QString database;     // --db, for the recorder; empty for the settings or the default
    bool json = false;
};

struct CommissionPlanRead {
    std::optional<CommissionPlan> plan;
    QString error; // why there is no plan
};

CommissionPlanRead readCommissionPlan(const CtlArguments& arguments);

// Why `serial` cannot name a cylinder; empty when it can.
QString serialProblem(const QString& serial);

// The report's file name: the serial (characters a file name should not hold made "_") and the
// local time, "<serial>_<yyyyMMdd-HHmmss>.pdf".
QString reportFileName(const QString& serial, const QDateTime& time);

} // namespace zuvo
