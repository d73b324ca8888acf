/*
 * Decides which single PortProblem explains a port that did not open, or that is being checked,
 * and fills the matching diagnosis fields through the explain functions. Network names go straight
 * to the network advice. For device paths the checks run in a fixed order: no device reached, not
 * a serial device, permission, then in use, refused or free. DoctorSystem supplies the root, file
 * status and user view, so the checks can run on a fake tree. diagnosePortFailure only turns an
 * exception into its errno and the port map's path before the same run.
 */
#include "serial/PortDoctor.h"

#include "serial/NetworkAddress.h"
#include "serial/PortAdvice.h"
#include "serial/PortMap.h"
#include "serial/PortPermission.h"
#include "serial/SerialTypes.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zuvo {

namespace {

// With any of these errnos the diagnosis is NoDevice, even when the path still reaches a node.
bool isMissingError(int error) {
    return error == ENOENT || error == ENODEV || error == ENXIO;
}

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// EAGAIN and EWOULDBLOCK are taken as busy like EBUSY, so such an opening is reported as InUse.
bool isBusyError(int error) {
    return error == EBUSY || error == EWOULDBLOCK || error == EAGAIN;
}

} // namespace

PortDiagnosis diagnosePort(int number, const QString& devicePath, int openError,
                           const DoctorSystem& system) {
    PortDiagnosis d;
    d.number = number;
    d.devicePath = devicePath;
    if (isNetworkPortName(devicePath)) {
        d.problem = PortProblem::Network;
        explainNetwork(d, openError);
        return d;
    }
    d.reached = reachedDevice(devicePath, system.root);
    if (openError != 0) {
        d.systemText = QString::fromLocal8Bit(std::strerror(openError));
    }
    // This comes before the file status is read, so a path that reaches nothing never gets a type
    // or permission check.
    if (d.reached.isEmpty() || isMissingError(openError)) {
        d.problem = PortProblem::NoDevice;
        d.present = presentAdapters(system.root);
        explainNoDevice(d);
        return d;
    }

    struct stat st {};
    const bool known = system.fileStatus(underRoot(system.root, d.reached), st);
    // Whatever holds /dev/null or a file is no reason for a port that is none.
    if (known && !isSerialDevice(st, system.root)) {
        d.problem = PortProblem::NotSerial;
        d.present = presentAdapters(system.root);
        explainNotSerial(d, st);
        return d;
    }
    // When the status could not be read, allowed counts as true, so only an explicit EACCES or
    // EPERM gives NoPermission then.
    const bool allowed = !known || mayOpen(st, system);
    if (isPermissionError(openError) || (openError == 0 && !allowed)) {
        d.problem = PortProblem::NoPermission;
        if (known && !allowed) {
            notePermissions(d, st, system);
        }
        explainNoPermission(d, system);
        return d;
    }

    // Worked out before the final choice, so its paragraph is added whether the port is InUse,
    // Refused or Free.
    d.modemManager = QFileInfo(d.reached).fileName().startsWith(QLatin1String("ttyACM")) &&
                     processRuns(QStringLiteral("ModemManager"), system.root);
    d.holders = portHolders(d.reached, system);
    // A program that holds the device is the likeliest cause, whatever the opening reported.
    if (isBusyError(openError) || !d.holders.empty()) {
        d.problem = PortProblem::InUse;
        explainInUse(d);
    } else if (openError != 0) {
        d.problem = PortProblem::Refused;
        explainRefused(d);
    } else {
        d.problem = PortProblem::Free;
        explainFree(d);
    }
    if (d.modemManager) {
        d.details += QLatin1Char('\n') + modemManagerText(d);
    }
    return d;
}

PortDiagnosis diagnosePortFailure(int number, const std::exception& error, const QString& root) {
    // An exception that is no ESerialError passes errno 0, so every cause is looked for in turn.
    const auto* serial = dynamic_cast<const ESerialError*>(&error);
    DoctorSystem system = DoctorSystem::current();
    system.root = root;
    return diagnosePort(number, PortMap::global().devicePath(number),
                        serial != nullptr ? serial->systemError() : 0, system);
}

} // namespace zuvo
