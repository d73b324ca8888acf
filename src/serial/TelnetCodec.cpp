/*
 * Encodes the outgoing side of a Telnet stream by doubling each 0xFF byte, and decodes the
 * incoming side with a byte-at-a-time state machine whose state lives in Receiver between feed
 * calls. feed only appends: plain data goes to out.data, and option commands and finished
 * subnegotiations go to out.events in the order they arrived. The caller owns out and decides when
 * to clear it.
 */
#include "serial/TelnetCodec.h"

namespace zuvo::telnet {

void appendEscaped(const std::uint8_t* data, std::size_t len, Bytes& out) {
    // This reserves room for at least len more bytes; each doubled IAC can still make the vector
    // grow once.
    out.reserve(out.size() + len);
    for (std::size_t i = 0; i < len; ++i) {
        out.push_back(data[i]);
        if (data[i] == IAC) {
            out.push_back(IAC);
        }
    }
}

void Receiver::feed(const std::uint8_t* bytes, std::size_t len, Received& out) {
    for (std::size_t i = 0; i < len; ++i) {
        const std::uint8_t b = bytes[i];
        switch (state_) {
        case State::Data:
            if (b == IAC) {
                state_ = State::Iac;
            } else {
                out.data.push_back(b);
            }
            break;
        case State::Iac:
            if (b == IAC) {
                out.data.push_back(IAC);
                state_ = State::Data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                verb_ = b;
                state_ = State::Verb;
            } else if (b == SB) {
                sub_.clear();
                subOverlong_ = false;
                state_ = State::Sub;
            } else {
                // NOP, GA, a stray SE and the rest carry nothing for a serial line.
                state_ = State::Data;
            }
            break;
        case State::Verb:
            // The byte after the verb is the option, taken as it is, 0xFF included. For example,
            // IAC DO 44 yields Command{DO, 44}.
            out.events.emplace_back(Command{verb_, b});
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == IAC) {
                state_ = State::SubIac;
            } else if (sub_.size() < MaxSubnegotiation) {
                sub_.push_back(b);
            } else {
                subOverlong_ = true;
            }
            break;
        case State::SubIac:
            if (b == IAC) {
                if (sub_.size() < MaxSubnegotiation) {
                    sub_.push_back(IAC);
                } else {
                    subOverlong_ = true;
                }
                state_ = State::Sub;
            } else if (b == SE) {
                // The first byte is the option and the rest is the payload. IAC SB 44 1 IAC IAC
                // IAC SE gives option 44 and payload {1, 255}. IAC SB IAC SE has no option byte
                // and yields nothing.
                if (!subOverlong_ && !sub_.empty()) {
                    out.events.emplace_back(
                        Subnegotiation{sub_.front(), Bytes(sub_.begin() + 1, sub_.end())});
                }
                sub_.clear();
                state_ = State::Data;
            } else {
                // IAC and anything but SE or IAC inside a subnegotiation: a broken server. The
                // subnegotiation is dropped and the byte read as a command after IAC.
                sub_.clear();
                state_ = State::Iac;
                // Stepping back makes the loop's ++i read this byte again, now in state Iac. When
                // i is 0, the unsigned wrap and the ++i bring it back to 0.
                --i;
            }
            break;
        }
    }
}

} // namespace zuvo::telnet
