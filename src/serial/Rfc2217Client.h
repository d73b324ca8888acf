// The client's side of Telnet COM-port control: option negotiation without loops, the line
// settings and modem lines with the server's confirmations, purges and the server's flow-control
// suspension. Pure: what must go to the server collects in an outgoing buffer that the caller
// writes, and the server's bytes come in through receive().
#pragma once

#include "serial/SerialTypes.h"
#include "serial/TelnetCodec.h"

#include <array>

namespace zuvo {

class Rfc2217Client {
public:
    enum class Confirmation { Waiting, Confirmed, Refused };

    // The opening negotiation: BINARY and SUPPRESS-GO-AHEAD both ways, COM-PORT from us.
    void start();
    // Takes the server's bytes; appends the data among them to data.
    void receive(const std::uint8_t* bytes, std::size_t len, telnet::Bytes& data);
    // Appends data for the server, 0xFF doubled.
    void send(const std::uint8_t* bytes, std::size_t len);

    // Asks for the line settings and no flow control, and (separately) the modem lines. The
    // line settings are confirmed once the server has answered each value as asked.
    void requestLine(const LineSettings& line);
    void requestModemLines(bool dtr, bool rts);
    // Asks the server to drop what it holds from the device (receive) or for it (transmit).
    void requestPurge(bool serverReceive, bool serverTransmit);
    Confirmation confirmation() const;
    // What the server refused, for the message: empty while nothing was refused.
    const char* refusedSetting() const { return refused_; }

    // The server said it will not do COM-port control (ser2net without remctl).
    bool comPortRefused() const;
    // The server asked us to stop sending data until it resumes.
    bool suspended() const { return suspended_; }

    bool hasOutgoing() const { return !out_.empty(); }
    telnet::Bytes takeOutgoing();

private:
    enum class Side { No, WantYes, Yes };
    struct Expected {
        std::uint8_t code = 0;
        telnet::Bytes value;
    };

    void command(std::uint8_t verb, std::uint8_t option);
    // The other party turned an option of one side on or off: agree, refuse or stay silent.
    void negotiate(Side& side, bool wanted, bool on, std::uint8_t option, std::uint8_t yes,
                   std::uint8_t no);
    void handle(const telnet::Command& c);
    void handle(const telnet::Subnegotiation& s);
    void comPort(std::uint8_t code, const telnet::Bytes& value, bool expectAnswer);
    void sendComPortQueue();

    telnet::Receiver receiver_;
    telnet::Bytes out_;
    std::array<Side, 256> local_{};  // what we do
    std::array<Side, 256> remote_{}; // what the server does
    // COM-port requests wait for the server's agreement to the option.
    std::vector<telnet::Bytes> queued_;
    std::vector<Expected> expected_;
    const char* refused_ = "";
    bool suspended_ = false;
};

} // namespace zuvo
