// Network serial ports: "rfc2217://HOST:PORT" (a device server with Telnet COM-port control)
// and "tcp://HOST:PORT" (raw bytes, the line settings are the server's).
#pragma once

#include <QString>
#include <optional>

namespace zuvo {

enum class NetworkScheme { Rfc2217, RawTcp };

struct NetworkAddress {
    NetworkScheme scheme = NetworkScheme::Rfc2217;
    QString host; // a name, an IPv4 address or an IPv6 address (without brackets)
    quint16 port = 0;

    // The address as the user writes it, IPv6 in brackets.
    QString text() const;
    // "HOST:PORT", IPv6 in brackets.
    QString hostAndPort() const;
    bool operator==(const NetworkAddress&) const = default;
};

// True when the text starts with a network scheme, well formed or not: such a text is never a
// device path.
bool isNetworkPortName(const QString& text);

struct NetworkAddressParse {
    std::optional<NetworkAddress> address;
    // One line: what is wrong and the accepted forms; empty when the address is usable.
    QString error;
};

NetworkAddressParse parseNetworkAddress(const QString& text);

// Why the line settings of the port at path cannot change (a raw TCP port passes bytes only),
// for a command that needs another parity; empty when they can.
QString fixedLineReason(const QString& path);

} // namespace zuvo
