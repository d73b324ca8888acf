// Feeds a device server's stream of any content to the RFC 2217 client, split into pieces at
// places the input chooses. However it is split, the data and the answers must be the same as
// for the stream in one piece; the answers stay bounded by what the server sent (no option
// loop), and data escaped for sending comes back out of the receiver unchanged.
//
// Input: a byte giving the piece length (1..256), then the stream.
#include "serial/Rfc2217Client.h"
#include "serial/TelnetCodec.h"

#include <cstdio>
#include <cstdlib>

namespace {

using zuvo::Rfc2217Client;
using zuvo::telnet::Bytes;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "telnet stream: %s\n", what);
        std::abort();
    }
}

struct Outcome {
    Bytes data;
    Bytes answers;
};

Outcome run(const std::uint8_t* stream, std::size_t size, std::size_t piece) {
    Rfc2217Client client;
    client.start();
    client.requestLine({9600, zuvo::TParity::pOdd, 8, 1});
    Outcome out;
    for (std::size_t at = 0; at < size; at += piece) {
        client.receive(stream + at, std::min(piece, size - at), out.data);
    }
    out.answers = client.takeOutgoing();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = std::size_t(data[0]) + 1;
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;

    const Outcome whole = run(stream, length, length == 0 ? 1 : length);
    const Outcome split = run(stream, length, piece);
    require(whole.data == split.data, "the data depends on how the stream was split");
    require(whole.answers == split.answers, "the answers depend on how the stream was split");
    require(whole.data.size() <= length, "more data than bytes received");
    // The opening and the requests, then at most one three-byte answer per three-byte command
    // and one signature per subnegotiation.
    require(whole.answers.size() <= 256 + length * 6, "answers grew beyond what was asked");

    Bytes escaped;
    zuvo::telnet::appendEscaped(stream, length, escaped);
    zuvo::telnet::Receiver receiver;
    zuvo::telnet::Received back;
    receiver.feed(escaped.data(), escaped.size(), back);
    require(back.data == Bytes(stream, stream + length), "escaped data did not come back");
    require(back.events.empty(), "escaped data held commands");
    return 0;
}
