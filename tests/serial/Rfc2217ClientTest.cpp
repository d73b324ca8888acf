// COM-port control's client side against scripted server answers: negotiation without loops,
// line settings confirmed or refused, flow-control suspension and data kept apart.
#include "serial/Rfc2217Client.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zuvo;
using namespace zuvo::telnet;

namespace {

Bytes answer(std::uint8_t code, Bytes value) {
    Bytes out{IAC, SB, OptionComPort, code};
    appendEscaped(value.data(), value.size(), out);
    out.insert(out.end(), {IAC, SE});
    return out;
}

Bytes receive(Rfc2217Client& client, const Bytes& bytes) {
    Bytes data;
    client.receive(bytes.data(), bytes.size(), data);
    return data;
}

bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// A client whose server has agreed to every option.
Rfc2217Client agreedClient() {
    Rfc2217Client client;
    client.start();
    client.takeOutgoing();
    receive(client, {IAC, DO, OptionComPort, IAC, DO, OptionBinary, IAC, WILL, OptionBinary});
    client.takeOutgoing();
    return client;
}

} // namespace

TEST(Rfc2217Client, NegotiatesOnceAndAnswersOnlyChanges) {
    Rfc2217Client client;
    client.start();
    const Bytes opening = client.takeOutgoing();
    for (const Bytes& c : {Bytes{IAC, WILL, OptionBinary}, Bytes{IAC, WILL, OptionSuppressGoAhead},
                           Bytes{IAC, WILL, OptionComPort}, Bytes{IAC, DO, OptionBinary},
                           Bytes{IAC, DO, OptionSuppressGoAhead}}) {
        EXPECT_TRUE(contains(opening, c));
    }
    // Nothing of COM-port control goes out before the server agrees to it.
    EXPECT_FALSE(contains(opening, {IAC, SB}));

    // Agreement to what we asked is not answered again; unknown options are declined once.
    receive(client, {IAC, DO, OptionBinary, IAC, WILL, OptionBinary, IAC, DO, 24, IAC, WILL, 1});
    EXPECT_EQ(client.takeOutgoing(), (Bytes{IAC, WONT, 24, IAC, DONT, 1}));
    // A refusal of an option we never had is not answered (no loop).
    receive(client, {IAC, WONT, 1, IAC, DONT, 24, IAC, DO, OptionBinary});
    EXPECT_FALSE(client.hasOutgoing());
    // The server's agreement to COM-port control lets the queued masks go out.
    receive(client, {IAC, DO, OptionComPort});
    const Bytes afterAgreement = client.takeOutgoing();
    EXPECT_TRUE(contains(afterAgreement, {IAC, SB, OptionComPort, 10, 0, IAC, SE}));
    EXPECT_TRUE(contains(afterAgreement, {IAC, SB, OptionComPort, 11, 0, IAC, SE}));
}

TEST(Rfc2217Client, LineSettingsAreConfirmedOnlyWhenEveryValueComesBackAsAsked) {
    const LineSettings line{9600, TParity::pEven, 8, 1};
    const Bytes confirmations[] = {answer(101, {0, 0, 0x25, 0x80}), answer(102, {8}),
                                   answer(103, {3}), answer(104, {1})};
    {
        Rfc2217Client client = agreedClient();
        client.requestLine(line);
        const Bytes sent = client.takeOutgoing();
        EXPECT_TRUE(contains(sent, {IAC, SB, OptionComPort, 1, 0, 0, 0x25, 0x80, IAC, SE}));
        EXPECT_TRUE(contains(sent, {IAC, SB, OptionComPort, 3, 3, IAC, SE}));
        for (const Bytes& c : confirmations) {
            EXPECT_EQ(client.confirmation(), Rfc2217Client::Confirmation::Waiting);
            receive(client, c);
        }
        EXPECT_EQ(client.confirmation(), Rfc2217Client::Confirmation::Confirmed);
    }
    {
        // A server that applied odd parity instead of even has refused the setting.
        Rfc2217Client client = agreedClient();
        client.requestLine(line);
        receive(client, confirmations[0]);
        receive(client, confirmations[1]);
        receive(client, answer(103, {2}));
        EXPECT_EQ(client.confirmation(), Rfc2217Client::Confirmation::Refused);
        EXPECT_STREQ(client.refusedSetting(), "parity");
    }
    {
        // A server that will not do COM-port control refuses every setting.
        Rfc2217Client client;
        client.start();
        receive(client, {IAC, DONT, OptionComPort});
        client.requestLine(line);
        EXPECT_EQ(client.confirmation(), Rfc2217Client::Confirmation::Refused);
        EXPECT_TRUE(client.comPortRefused());
        EXPECT_FALSE(contains(client.takeOutgoing(), {IAC, SB}));
    }
}

TEST(Rfc2217Client, BaudRateWithFFBytesIsEscapedAndMatched) {
    Rfc2217Client client = agreedClient();
    client.requestLine({0x00FFFF00, TParity::pNone, 8, 1});
    EXPECT_TRUE(contains(client.takeOutgoing(),
                         {IAC, SB, OptionComPort, 1, 0, IAC, IAC, IAC, IAC, 0, IAC, SE}));
    receive(client, answer(101, {0, 0xFF, 0xFF, 0}));
    for (const auto& [code, v] : {std::pair{102, 8}, std::pair{103, 1}, std::pair{104, 1}}) {
        receive(client, answer(std::uint8_t(code), {std::uint8_t(v)}));
    }
    EXPECT_EQ(client.confirmation(), Rfc2217Client::Confirmation::Confirmed);
}

TEST(Rfc2217Client, DataIsEscapedAndKeptApartFromControlAndSuspension) {
    Rfc2217Client client = agreedClient();
    const Bytes frame{0x02, 0xFF, 0x03};
    client.send(frame.data(), frame.size());
    EXPECT_EQ(client.takeOutgoing(), (Bytes{0x02, 0xFF, 0xFF, 0x03}));

    Bytes stream{0x02};
    const Bytes suspend = answer(108, {});
    stream.insert(stream.end(), suspend.begin(), suspend.end());
    stream.insert(stream.end(), {IAC, IAC, 0x03});
    EXPECT_EQ(receive(client, stream), (Bytes{0x02, 0xFF, 0x03}));
    EXPECT_TRUE(client.suspended());
    receive(client, answer(109, {}));
    EXPECT_FALSE(client.suspended());

    // A signature request is answered; notifications and unknown answers are ignored.
    receive(client, answer(100, {}));
    EXPECT_TRUE(contains(client.takeOutgoing(), {IAC, SB, OptionComPort, 0, 'Z'}));
    receive(client, answer(106, {0x60}));
    receive(client, answer(112, {3}));
    EXPECT_FALSE(client.hasOutgoing());

    // Answers keep the order of what they answer, also within one read.
    Bytes mixed = answer(100, {});
    mixed.insert(mixed.end(), {IAC, WILL, 24});
    receive(client, mixed);
    const Bytes answers = client.takeOutgoing();
    ASSERT_GE(answers.size(), 6U);
    EXPECT_EQ(Bytes(answers.end() - 3, answers.end()), (Bytes{IAC, DONT, 24}));
    EXPECT_EQ(Bytes(answers.begin(), answers.begin() + 4), (Bytes{IAC, SB, OptionComPort, 0}));

    client.requestPurge(false, true);
    EXPECT_EQ(client.takeOutgoing(), (Bytes{IAC, SB, OptionComPort, 12, 2, IAC, SE}));
}
