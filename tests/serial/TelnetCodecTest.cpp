// The Telnet layer of network ports: escaping, and the server's stream taken apart whole however
// it is split.
#include "serial/TelnetCodec.h"

#include <gtest/gtest.h>

using namespace zuvo::telnet;

namespace {

Received feedInPieces(const Bytes& stream, std::size_t piece) {
    Receiver receiver;
    Received out;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        receiver.feed(stream.data() + at, std::min(piece, stream.size() - at), out);
    }
    return out;
}

} // namespace

TEST(TelnetCodec, EscapingDoublesEveryFF) {
    const Bytes data{0x02, 0xFF, 0x00, 0xFF, 0xFF, 0x03};
    Bytes out{0x41};
    appendEscaped(data.data(), data.size(), out);
    EXPECT_EQ(out, (Bytes{0x41, 0x02, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}));
}

// Data, commands and subnegotiations come out the same for every way of splitting the stream:
// one byte at a time splits every IAC pair and every command.
TEST(TelnetCodec, StreamComesOutWholeHoweverItIsSplit) {
    const Bytes stream{0x02,
                       IAC,
                       IAC,
                       0x10, // data with an escaped FF
                       IAC,
                       WILL,
                       OptionBinary, // a command
                       0x20,
                       IAC,
                       241, // data, then a NOP
                       IAC,
                       SB,
                       OptionComPort,
                       101,
                       0x00,
                       0x00,
                       0x25,
                       0x80,
                       IAC,
                       SE,
                       IAC,
                       SB,
                       OptionComPort,
                       103,
                       IAC,
                       IAC,
                       IAC,
                       SE, // FF inside a sub
                       0xFF - 1,
                       IAC,
                       IAC};
    for (const std::size_t piece :
         {std::size_t(1), std::size_t(2), std::size_t(3), stream.size()}) {
        const Received out = feedInPieces(stream, piece);
        EXPECT_EQ(out.data, (Bytes{0x02, 0xFF, 0x10, 0x20, 0xFE, 0xFF})) << piece;
        EXPECT_EQ(out.events,
                  (std::vector<Event>{Command{WILL, OptionBinary},
                                      Subnegotiation{OptionComPort, {101, 0x00, 0x00, 0x25, 0x80}},
                                      Subnegotiation{OptionComPort, {103, 0xFF}}}))
            << piece;
    }
}

TEST(TelnetCodec, EndlessOrBrokenSubnegotiationsAreDroppedAndDataGoesOn) {
    Bytes stream{IAC, SB, OptionComPort};
    stream.insert(stream.end(), 100000, 0x41); // a server that never ends its subnegotiation
    stream.insert(stream.end(), {IAC, SE, 0x05});
    // IAC followed by neither SE nor IAC inside a subnegotiation ends it as a command.
    stream.insert(stream.end(), {IAC, SB, OptionComPort, 101, IAC, DO, OptionBinary, 0x06});
    const Received out = feedInPieces(stream, 4096);
    EXPECT_EQ(out.data, (Bytes{0x05, 0x06}));
    EXPECT_EQ(out.events, (std::vector<Event>{Command{DO, OptionBinary}}));
}
