/*
 * Chooses the lost and regained connection texts by whether the device path parses as a network
 * address. A valid address is named by host and port; anything else, including a malformed network
 * name, reads as USB.
 */
#include "serial/ConnectionTexts.h"

#include "serial/NetworkAddress.h"

namespace zuvo {

QString disconnectedText(const QString& devicePath) {
    const NetworkAddressParse parsed = parseNetworkAddress(devicePath);
    return parsed.address
               ? QStringLiteral("Connection to %1 lost").arg(parsed.address->hostAndPort())
               : QStringLiteral("USB disconnected");
}

QString reconnectedText(const QString& devicePath) {
    const NetworkAddressParse parsed = parseNetworkAddress(devicePath);
    return parsed.address
               ? QStringLiteral("Connected again to %1").arg(parsed.address->hostAndPort())
               : QStringLiteral("USB connected");
}

} // namespace zuvo
