#include "serial/NetworkAddress.h"

#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>

namespace zuvo {

namespace {

const QLatin1StringView Rfc2217Prefix("rfc2217://");
const QLatin1StringView TcpPrefix("tcp://");

bool isIpv6(const QString& host) {
    in6_addr out{};
    // The bracket-stripped host counts as IPv6 only when inet_pton returns 1.
    return ::inet_pton(AF_INET6, host.toLatin1().constData(), &out) == 1;
}

// A host name or an IPv4 address: labels of letters, digits and hyphens, separated by points;
// all digits and points must be a dotted IPv4 address.
bool isHostName(const QString& host) {
    // A host name is at most 253 characters, and each label below is at most 63.
    if (host.isEmpty() || host.size() > 253) {
        return false;
    }
    const bool numeric = std::all_of(host.begin(), host.end(), [](QChar c) {
        return c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
    if (numeric) {
        in_addr out{};
        return ::inet_pton(AF_INET, host.toLatin1().constData(), &out) == 1;
    }
    for (const QString& label : host.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-'))) {
            return false;
        }
        for (const QChar c : label) {
            // The 0x7F check keeps out non-ASCII letters and digits that isLetterOrNumber would
            // accept.
            if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('-'))) {
                return false;
            }
        }
    }
    return true;
}

std::optional<quint16> portNumber(const QString& text) {
    // At most five digits keeps `value` far within int while it accumulates; "08080" passes as
    // 8080, and "0" fails the range check.
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return quint16(value);
}

NetworkAddressParse refused(const QString& text, const QString& reason) {
    return {std::nullopt,
            QStringLiteral("\"%1\" is not a network port: %2. Use rfc2217://HOST:PORT or "
                           "tcp://HOST:PORT, HOST a name, an IPv4 address or an IPv6 address in "
                           "brackets.")
                .arg(text.left(80), reason)};
}

} // namespace

QString NetworkAddress::hostAndPort() const {
    // A colon in the host can only come from an IPv6 address, so the brackets are put back: host
    // "::1" with port 2217 gives "[::1]:2217".
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost + QLatin1Char(':') + QString::number(port);
}

QString NetworkAddress::text() const {
    return (scheme == NetworkScheme::Rfc2217 ? QString(Rfc2217Prefix) : QString(TcpPrefix)) +
           hostAndPort();
}

bool isNetworkPortName(const QString& text) {
    return text.startsWith(Rfc2217Prefix, Qt::CaseInsensitive) ||
           text.startsWith(TcpPrefix, Qt::CaseInsensitive);
}

NetworkAddressParse parseNetworkAddress(const QString& text) {
    NetworkAddress address;
    QString rest;
    if (text.startsWith(Rfc2217Prefix, Qt::CaseInsensitive)) {
        address.scheme = NetworkScheme::Rfc2217;
        // `rest` keeps the original case; only the prefix match ignores case.
        rest = text.mid(Rfc2217Prefix.size());
    } else if (text.startsWith(TcpPrefix, Qt::CaseInsensitive)) {
        address.scheme = NetworkScheme::RawTcp;
        rest = text.mid(TcpPrefix.size());
    } else {
        return refused(text, QStringLiteral("it names no scheme"));
    }
    for (const QChar c : rest) {
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return refused(text, QStringLiteral("it holds a blank or a control character"));
        }
    }
    if (rest.contains(QLatin1Char('@'))) {
        return refused(text, QStringLiteral("user names and passwords are not accepted"));
    }
    if (rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('?')) ||
        rest.contains(QLatin1Char('#'))) {
        return refused(text, QStringLiteral("nothing may follow the port number"));
    }
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return refused(text, QStringLiteral("the IPv6 address has no closing bracket"));
        }
        address.host = rest.mid(1, close - 1);
        if (!isIpv6(address.host)) {
            return refused(text, QStringLiteral("the address in brackets is not an IPv6 address"));
        }
        // A colon must follow the bracket at once, so "[::1]2217" and "[::1]" are both refused as
        // having no port.
        if (rest.mid(close + 1, 1) != QLatin1String(":")) {
            return refused(text, QStringLiteral("it has no port number"));
        }
        portText = rest.mid(close + 2);
    } else {
        // The last colon splits off the port, so a host that still holds colons is caught below
        // with the bracket hint instead of a port error.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            return refused(text, QStringLiteral("it has no port number"));
        }
        address.host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (address.host.isEmpty()) {
            return refused(text, QStringLiteral("it has no host"));
        }
        if (address.host.contains(QLatin1Char(':'))) {
            return refused(text, QStringLiteral("an IPv6 address goes in brackets"));
        }
        if (!isHostName(address.host)) {
            return refused(
                text,
                QStringLiteral("\"%1\" is not a host name or address").arg(address.host.left(40)));
        }
    }
    const std::optional<quint16> port = portNumber(portText);
    if (!port) {
        return refused(text, portText.isEmpty()
                                 ? QStringLiteral("it has no port number")
                                 : QStringLiteral("the port must be a number from 1 to 65535"));
    }
    address.port = *port;
    return {address, {}};
}

QString fixedLineReason(const QString& path) {
    const NetworkAddressParse parsed = parseNetworkAddress(path);
    // Returns empty for rfc2217 addresses and for any path that does not parse, local device paths
    // included.
    if (!parsed.address || parsed.address->scheme != NetworkScheme::RawTcp) {
        return {};
    }
    const NetworkAddress& a = *parsed.address;
    return QStringLiteral("%1 passes bytes only and cannot switch to the parity the update needs: "
                          "reach the device server as rfc2217://%2 (for ser2net, the accepter "
                          "telnet(rfc2217),tcp,%3)")
        .arg(a.text(), a.hostAndPort())
        .arg(a.port);
}

} // namespace zuvo
