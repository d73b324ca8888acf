// Network port addresses: what is taken, and a one-line refusal naming the forms otherwise.
#include "serial/NetworkAddress.h"

#include <gtest/gtest.h>

using namespace zuvo;

TEST(NetworkAddress, UsableAddressesKeepSchemeHostAndPort) {
    const struct {
        const char* text;
        NetworkScheme scheme;
        const char* host;
        quint16 port;
        const char* shown;
    } cases[] = {
        {"rfc2217://127.0.0.1:2000", NetworkScheme::Rfc2217, "127.0.0.1", 2000,
         "rfc2217://127.0.0.1:2000"},
        {"tcp://plant-gw.example.com:4001", NetworkScheme::RawTcp, "plant-gw.example.com", 4001,
         "tcp://plant-gw.example.com:4001"},
        {"RFC2217://[::1]:65535", NetworkScheme::Rfc2217, "::1", 65535, "rfc2217://[::1]:65535"},
        {"tcp://[fe80::1:2]:1", NetworkScheme::RawTcp, "fe80::1:2", 1, "tcp://[fe80::1:2]:1"},
        {"tcp://localhost:23", NetworkScheme::RawTcp, "localhost", 23, "tcp://localhost:23"},
    };
    for (const auto& c : cases) {
        const NetworkAddressParse parsed = parseNetworkAddress(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.address) << c.text << ": " << parsed.error.toStdString();
        EXPECT_TRUE(parsed.error.isEmpty());
        EXPECT_EQ(parsed.address->scheme, c.scheme) << c.text;
        EXPECT_EQ(parsed.address->host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(parsed.address->port, c.port) << c.text;
        EXPECT_EQ(parsed.address->text(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_TRUE(isNetworkPortName(QString::fromLatin1(c.text)));
    }
}

TEST(NetworkAddress, MalformedAddressesAreRefusedWithTheAcceptedForms) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"rfc2217://host", "no port number"},
        {"rfc2217://host:", "no port number"},
        {"tcp://:2000", "no host"},
        {"tcp://host:0", "from 1 to 65535"},
        {"tcp://host:65536", "from 1 to 65535"},
        {"tcp://host:-1", "from 1 to 65535"},
        {"tcp://host:+80", "from 1 to 65535"},
        {"tcp://host:20 00", "blank"},
        {"tcp:// host:2000", "blank"},
        {"tcp://user@host:2000", "user names"},
        {"tcp://user:secret@host:2000", "user names"},
        {"tcp://host:2000/path", "nothing may follow"},
        {"tcp://::1:2000", "IPv6 address goes in brackets"},
        {"tcp://[::1:2000", "closing bracket"},
        {"tcp://[not-v6]:2000", "not an IPv6 address"},
        {"tcp://[::1]2000", "no port number"},
        {"tcp://999.1.1.1:2000", "not a host name"},
        {"tcp://ho_st:2000", "not a host name"},
        {"tcp://-host:2000", "not a host name"},
        {"tcp://h\xc3\xa4st:2000", "not a host name"},
        {"/dev/ttyUSB0", "no scheme"},
    };
    for (const auto& c : cases) {
        const NetworkAddressParse parsed = parseNetworkAddress(QString::fromUtf8(c.text));
        EXPECT_FALSE(parsed.address) << c.text;
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.reason)))
            << c.text << ": " << parsed.error.toStdString();
        EXPECT_TRUE(parsed.error.contains(QLatin1String("rfc2217://HOST:PORT or tcp://HOST:PORT")));
        EXPECT_FALSE(parsed.error.contains(QLatin1Char('\n')));
    }
    EXPECT_FALSE(isNetworkPortName(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_TRUE(isNetworkPortName(QStringLiteral("tcp://")));
}
