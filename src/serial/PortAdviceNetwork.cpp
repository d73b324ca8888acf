// The doctor's advice for a network port: the device server, not a device node, is what to
// check.
#include "serial/NetworkAddress.h"
#include "serial/NetworkConnect.h"
#include "serial/PortAdvice.h"

namespace zuvo {

namespace {

// Builds the sample configuration for the ECONNREFUSED advice. Each line starts with kAdviceIndent
// and ends with a newline, so the sentence after it goes on from there. Only an rfc2217 address
// gets the Telnet COM-port layer in its accepter: port 2001 gives "telnet(rfc2217),tcp,2001"
// there, otherwise "tcp,2001".
QString serverLines(const NetworkAddress& a) {
    const QString accepter = a.scheme == NetworkScheme::Rfc2217
                                 ? QStringLiteral("telnet(rfc2217),tcp,%1").arg(a.port)
                                 : QStringLiteral("tcp,%1").arg(a.port);
    return QStringLiteral("%1connection: &zuvo\n%1  accepter: %2\n%1  connector: "
                          "serialdev,/dev/ttyUSB0,9600n81,local\n")
        .arg(kAdviceIndent, accepter);
}

// Turns the failure's errno into a paragraph of causes and remedies, each ending with a newline.
// Any errno not listed, 0 included, gives an empty string, so the details then hold only the
// summary.
QString why(const NetworkAddress& a, int error) {
    const QString where = a.hostAndPort();
    switch (error) {
    case ECONNREFUSED:
        return QStringLiteral("Nothing accepts connections on %1. Check that the device server "
                              "runs and serves this port. For ser2net, a configuration such as\n"
                              "%2serves the first USB adapter there.\n")
            .arg(where, serverLines(a));
    case ETIMEDOUT:
        return QStringLiteral("%1 did not answer. Check the address, that the device server is "
                              "switched on and that no firewall drops the connection.\n")
            .arg(where);
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("This computer has no route to %1. Check the network connection "
                              "and the address.\n")
            .arg(a.host);
    // HostNotFound equals EADDRNOTAVAIL, so any EADDRNOTAVAIL reported here is explained as an
    // unknown name.
    case HostNotFound:
        return QStringLiteral("The name %1 is not known here. Check its spelling, or use the "
                              "device server's IP address.\n")
            .arg(a.host);
    // EPROTO and ETIME come from the line-setting exchange after the connection stood, so these
    // texts speak of the settings, not of reaching the server.
    case EPROTO:
        return QStringLiteral(
                   "The device server did not let ZuvoTool set the baud rate and parity. For "
                   "ser2net the accepter must be telnet(rfc2217),tcp,%1 (remctl in the older "
                   "ser2net.conf); a device server box needs RFC 2217 (COM Port Control) "
                   "switched on. A port that only passes bytes is reached as tcp://%2.\n")
            .arg(QString::number(a.port), where);
    case ETIME:
        return QStringLiteral("The device server accepted the connection but did not confirm the "
                              "line settings. If %1 only passes bytes, use tcp://%1.\n")
            .arg(where);
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("The device server ended the connection: it was restarted, or "
                              "another user took the port.\n");
    default:
        return {};
    }
}

} // namespace

// Fills systemText, summary and details for a network port, naming it COMn when it has a number
// and by its path otherwise. An address that does not parse gives the parser's message as summary
// and details, and systemText stays empty.
void explainNetwork(PortDiagnosis& d, int error) {
    const QString port = d.number > 0 ? QStringLiteral("COM%1").arg(d.number) : d.devicePath;
    const NetworkAddressParse parsed = parseNetworkAddress(d.devicePath);
    if (!parsed.address) {
        d.summary = QStringLiteral("%1: %2").arg(port, parsed.error);
        d.details = parsed.error + QLatin1Char('\n');
        return;
    }
    const NetworkAddress& a = *parsed.address;
    // With error 0 no errno text applies, so a general phrase is used, and why() adds nothing
    // after it.
    const QString text =
        error != 0
            ? QString::fromStdString(networkErrorText(a, error))
            : QStringLiteral("the device server at %1 could not be used").arg(a.hostAndPort());
    d.systemText = text;
    // The texts that ask a question end with it.
    const QString end = text.endsWith(QLatin1Char('?')) ? QString() : QStringLiteral(".");
    // For port 3 the summary reads "COM3 is ", the address text, a colon, the error text and the
    // end mark; without a number the "COMn is" part is dropped.
    d.summary = d.number > 0 ? QStringLiteral("%1 is %2: %3%4").arg(port, a.text(), text, end)
                             : QStringLiteral("%1: %2%3").arg(a.text(), text, end);
    d.details = d.summary + QStringLiteral("\n\n") + why(a, error);
}

} // namespace zuvo
