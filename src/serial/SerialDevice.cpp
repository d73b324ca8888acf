/*
 * Gives the base device its default errno message from strerror, and picks the device type for a
 * path: a network device for network port names, a tty otherwise.
 */
#include "serial/SerialDevice.h"

#include "serial/NetworkAddress.h"
#include "serial/NetworkSerialDevice.h"
#include "serial/PosixSerialDevice.h"

#include <cstring>

namespace zuvo {

std::string SerialDevice::errorText(int err) const {
    return std::strerror(err);
}

std::unique_ptr<SerialDevice> makeSerialDevice(const QString& path) {
    if (isNetworkPortName(path)) {
        return std::make_unique<NetworkSerialDevice>();
    }
    return std::make_unique<PosixSerialDevice>();
}

} // namespace zuvo
