// The Telnet layer of a network serial port: escaping what is sent, and taking what a server
// sends apart into data, option commands and subnegotiations. Bytes from the network are outside
// input: nothing here trusts their order or length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace zuvo::telnet {

inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t SE = 240;

inline constexpr std::uint8_t OptionBinary = 0;
inline constexpr std::uint8_t OptionSuppressGoAhead = 3;
inline constexpr std::uint8_t OptionComPort = 44;

// A subnegotiation longer than this is dropped whole: a server cannot make the client grow a
// buffer without end.
inline constexpr std::size_t MaxSubnegotiation = 64;

using Bytes = std::vector<std::uint8_t>;

// Appends data to out with every 0xFF doubled.
void appendEscaped(const std::uint8_t* data, std::size_t len, Bytes& out);

struct Command {
    std::uint8_t verb = 0; // WILL, WONT, DO or DONT
    std::uint8_t option = 0;
    bool operator==(const Command&) const = default;
};

struct Subnegotiation {
    std::uint8_t option = 0;
    Bytes payload; // unescaped
    bool operator==(const Subnegotiation&) const = default;
};

using Event = std::variant<Command, Subnegotiation>;

// What one piece of the server's stream held: its data, and its commands and subnegotiations in
// the order they came (an answer may depend on what came before it).
struct Received {
    Bytes data;
    std::vector<Event> events;
};

// Takes the server's stream apart. Keeps its state between calls, so an IAC pair, a command or
// a subnegotiation split across reads comes out whole.
class Receiver {
public:
    void feed(const std::uint8_t* bytes, std::size_t len, Received& out);

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    bool subOverlong_ = false;
    Bytes sub_;
};

} // namespace zuvo::telnet
