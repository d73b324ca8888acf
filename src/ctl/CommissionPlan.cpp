/*
 * Reads the commission command's arguments into a CommissionPlan and checks it whole before any
 * port is opened. readCommissionPlan runs the checks in a fixed order: ports, serial numbers
 * (whose count must equal the ports'), the record's text fields, --zero, --record-seconds, the
 * report folder and, last, the target file. The first refusal ends the read with a one-line error
 * and no plan. reportFileName is also what the sequence uses to name the report, so the name
 * probed here has the same form as the one later written.
 */
#include "ctl/CommissionPlan.h"

#include "ctl/CtlSteps.h"
#include "params/InputFileCheck.h"
#include "params/OutputFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace zuvo {

QString stationPortLabel(const StationPort& port) {
    // A port given by number is shown with the COM prefix, so "3" becomes "COM3". A device path,
    // or the empty stored port, is shown as its value.
    return port.option == QLatin1String("--port") ? QStringLiteral("COM") + port.value : port.value;
}

namespace {

// What a text field of the record may not hold: control characters (line breaks included) and
// anything else that does not print.
bool printable(const QString& text) {
    // QChar::isPrint is false for control characters, line breaks included. An empty text counts
    // as printable.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

QString fieldProblem(const QString& option, const QString& text) {
    // Length is checked before characters, so an over-long text is refused for its length alone.
    // An empty text passes, since these fields may be left out.
    if (text.size() > kMaxFieldLength) {
        return QStringLiteral("%1 is longer than %2 characters").arg(option).arg(kMaxFieldLength);
    }
    if (!printable(text)) {
        return QStringLiteral("%1 holds a control character: give one line of text").arg(option);
    }
    return {};
}

// "1,2,3" for --port, or each --device given; the stored port when neither is.
std::optional<QList<StationPort>> stationPorts(const CtlArguments& arguments, QString& error) {
    const QString port = QStringLiteral("--port");
    const QString device = QStringLiteral("--device");
    const QStringList devices = arguments.valueList(device);
    if (arguments.values.contains(port) && !devices.isEmpty()) {
        error = QStringLiteral("give either --port or --device, not both");
        return std::nullopt;
    }
    QList<StationPort> ports;
    if (arguments.values.contains(port)) {
        // Each comma-separated item must parse as a port number and is stored as that bare number.
        // "COM3" and "3" therefore both become "3", and the duplicate check below sees them as the
        // same port.
        for (const QString& item : arguments.value(port).split(QLatin1Char(','))) {
            const std::optional<int> number = parsePortName(item);
            if (!number) {
                error = QStringLiteral("bad port: %1 (give COMn or n, n from 1 to 255, several "
                                       "apart by commas)")
                            .arg(item.trimmed());
                return std::nullopt;
            }
            ports << StationPort{port, QString::number(*number)};
        }
    } else {
        for (const QString& path : devices) {
            ports << StationPort{device, path};
        }
    }
    // With neither option, one StationPort with an empty option and value stands for the stored
    // port, so the plan always has at least one port.
    if (ports.isEmpty()) {
        ports << StationPort{};
    }
    // Duplicates are compared by value only, so two --device paths are compared as given.
    QSet<QString> seen;
    for (const StationPort& p : std::as_const(ports)) {
        if (seen.contains(p.value)) {
            error = QStringLiteral("the port %1 is named twice: one cylinder per port")
                        .arg(stationPortLabel(p));
            return std::nullopt;
        }
        seen.insert(p.value);
    }
    return ports;
}

// --serial S1,S2 or --serials FILE (one a line; blank lines skipped).
std::optional<QStringList> serialNumbers(const CtlArguments& arguments, int portCount,
                                         QString& error) {
    const QString inline_ = arguments.value(QStringLiteral("--serial"));
    const QString file = arguments.value(QStringLiteral("--serials"));
    if (!inline_.isEmpty() && !file.isEmpty()) {
        error = QStringLiteral("give either --serial or --serials, not both");
        return std::nullopt;
    }
    // Serial numbers have no default: one of the two options is required.
    if (inline_.isEmpty() && file.isEmpty()) {
        error = QStringLiteral("commission needs the serial number of each cylinder: --serial S "
                               "(S1,S2,... for several ports) or --serials FILE");
        return std::nullopt;
    }
    QStringList serials;
    if (!file.isEmpty()) {
        if (const InputFileCheck check = checkInputFile(file); !check.ok()) {
            error = unreadableFileText(QStringLiteral("serial number list"), file, check);
            return std::nullopt;
        }
        QFile list(file);
        // A list of a few hundred cylinders is a few kilobytes; more is not a list.
        constexpr qint64 kMaxListBytes = 1024 * 1024;
        // A file over 1 MiB is refused before it is read, and the error then names the size rather
        // than a read error.
        if (!list.open(QIODevice::ReadOnly) || list.size() > kMaxListBytes) {
            error = QStringLiteral("cannot read the serial number list %1: %2")
                        .arg(shownPath(file), list.size() > kMaxListBytes
                                                  ? QStringLiteral("it is larger than 1 MiB")
                                                  : list.errorString());
            return std::nullopt;
        }
        // Each line is trimmed, which also drops the "\r" of Windows line ends, and empty lines
        // are skipped.
        for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                serials << line.trimmed();
            }
        }
    } else {
        // Inline items are kept even when empty, so "S1,,S2" reaches serialProblem and is refused
        // as an empty serial.
        for (const QString& item : inline_.split(QLatin1Char(','))) {
            serials << item.trimmed();
        }
    }
    // Every serial is checked for its form before duplicates and count are checked, so the error
    // names the first malformed one.
    for (const QString& serial : std::as_const(serials)) {
        if (const QString problem = serialProblem(serial); !problem.isEmpty()) {
            error = problem;
            return std::nullopt;
        }
    }
    QSet<QString> seen;
    for (const QString& serial : std::as_const(serials)) {
        if (seen.contains(serial)) {
            error = QStringLiteral("the serial number %1 is given twice: each cylinder has its "
                                   "own")
                        .arg(serial);
            return std::nullopt;
        }
        seen.insert(serial);
    }
    // Serials pair with ports by position: --port 3,4 with --serial A,B gives A on COM3 and B on
    // COM4.
    if (serials.size() != portCount) {
        error = QStringLiteral("%1 serial numbers for %2 ports: give one for each port, in the "
                               "ports' order")
                    .arg(serials.size())
                    .arg(portCount);
        return std::nullopt;
    }
    return serials;
}

} // namespace

QString serialProblem(const QString& serial) {
    if (serial.isEmpty()) {
        return QStringLiteral("a serial number is empty");
    }
    // The error shows the first 64 characters only if they all print, so a control character is
    // never echoed into the message.
    const QString shown = serial.left(kMaxSerialLength);
    if (serial.size() > kMaxSerialLength) {
        return QStringLiteral("the serial number %1... is longer than %2 characters")
            .arg(printable(shown) ? shown : QStringLiteral("given"))
            .arg(kMaxSerialLength);
    }
    if (!printable(serial)) {
        return QStringLiteral("a serial number holds a control character");
    }
    return {};
}

QString reportFileName(const QString& serial, const QDateTime& time) {
    QString name;
    // Only ASCII letters, digits, "-", "_" and a "." that is not first are kept; every other
    // character, non-ASCII ones included, becomes "_". The serial "A/7.1" gives "A_7.1", and a
    // leading "." becomes "_", so the name never starts with a dot.
    for (const QChar c : serial) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('-') || c == QLatin1Char('_') ||
                           (c == QLatin1Char('.') && !name.isEmpty());
        name += plain ? c : QLatin1Char('_');
    }
    // An invalid QDateTime, as passed by the probe in readCommissionPlan, gives an empty time
    // part.
    return name + QLatin1Char('_') + time.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".pdf");
}

CommissionPlanRead readCommissionPlan(const CtlArguments& arguments) {
    CommissionPlanRead out;
    CommissionPlan plan;
    // Every refusal returns through this lambda: it returns out with the error set and no plan.
    const auto refuse = [&out](const QString& error) {
        out.error = error;
        return out;
    };
    // The cheap checks first, the file last: its refusal is the longest to read.
    QString error;
    // Ports are read first because serialNumbers needs their count.
    const std::optional<QList<StationPort>> ports = stationPorts(arguments, error);
    if (!ports) {
        return refuse(error);
    }
    plan.ports = *ports;
    const std::optional<QStringList> serials =
        serialNumbers(arguments, static_cast<int>(plan.ports.size()), error);
    if (!serials) {
        return refuse(error);
    }
    plan.serials = *serials;
    // Each field is read and checked in turn. An absent option gives an empty text, which
    // fieldProblem accepts.
    for (const auto& [option, field] : {std::pair{QStringLiteral("--operator"), &plan.operatorName},
                                        std::pair{QStringLiteral("--site"), &plan.site},
                                        std::pair{QStringLiteral("--order"), &plan.order}}) {
        *field = arguments.value(option);
        if (const QString problem = fieldProblem(option, *field); !problem.isEmpty()) {
            return refuse(problem);
        }
    }
    // Without --zero, zeroCounterClockwise stays empty and the zero step does not run.
    if (arguments.values.contains(QStringLiteral("--zero"))) {
        const ZeroDirection zero = parseZeroDirection(arguments.value(QStringLiteral("--zero")));
        if (!zero.ok) {
            return refuse(QStringLiteral("bad --zero: %1 (give cw or ccw)")
                              .arg(arguments.value(QStringLiteral("--zero"))));
        }
        plan.zeroCounterClockwise = zero.counterClockwise;
    }
    // An empty --record-seconds counts as not given, so recordSeconds stays empty and the
    // recording step is left out.
    if (const QString seconds = arguments.value(QStringLiteral("--record-seconds"));
        !seconds.isEmpty()) {
        plan.recordSeconds = parseSeconds(seconds);
        if (!plan.recordSeconds) {
            return refuse(
                QStringLiteral("bad --record-seconds: %1 (give 1 to 86400)").arg(seconds));
        }
    }
    // The report is the run's last step: a folder that cannot take it is known before the first.
    const QString folder = arguments.value(QStringLiteral("--report-dir"));
    // A relative folder is made absolute against the current directory now, so the reports go
    // there even if the working directory changes later.
    plan.reportFolder =
        QFileInfo(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath();
    // serials cannot be empty here: serialNumbers demands one per port, and there is always at
    // least one port.
    const QString probe =
        QDir(plan.reportFolder).filePath(reportFileName(plan.serials.first(), QDateTime()));
    if (const OutputFileCheck check = checkOutputFile(probe); !check.ok()) {
        return refuse(QStringLiteral("cannot write reports into %1: %2")
                          .arg(shownPath(plan.reportFolder), check.problem));
    }
    plan.database = arguments.value(QStringLiteral("--db"));
    plan.json = arguments.has(QStringLiteral("--json"));
    // The first operand is the target file, and an absent operand gives an empty path. Without a
    // send block, the failure text from fileParameters becomes the refusal.
    plan.target = fileParameters(arguments.operands.value(0), FileUse::Send);
    if (!plan.target.sendBlock) {
        return refuse(plan.target.failure.text);
    }
    out.plan = std::move(plan);
    return out;
}

} // namespace zuvo
