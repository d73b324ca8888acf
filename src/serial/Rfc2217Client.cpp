/*
 * Implements the client side of Telnet COM-port control on top of the telnet codec. start() queues
 * the opening WILL/DO requests, and receive() splits the server's bytes into data and events that
 * handle() answers. The request methods build COM-PORT subnegotiations. The per-option local and
 * remote states decide every reply, and COM-PORT messages wait in queued_ until the server agrees
 * to the option. Awaited answers are matched in request order through expected_. Nothing is
 * written here: every reply and request lands in out_, which the caller drains with
 * takeOutgoing().
 */
#include "serial/Rfc2217Client.h"

#include <algorithm>

namespace zuvo {

using namespace telnet;

namespace {

// COM-port control's client commands; the server answers each with the code plus 100.
constexpr std::uint8_t Signature = 0;
constexpr std::uint8_t SetBaudRate = 1;
constexpr std::uint8_t SetDataSize = 2;
constexpr std::uint8_t SetParity = 3;
constexpr std::uint8_t SetStopSize = 4;
constexpr std::uint8_t SetControl = 5;
constexpr std::uint8_t FlowControlSuspend = 8;
constexpr std::uint8_t FlowControlResume = 9;
constexpr std::uint8_t SetLineStateMask = 10;
constexpr std::uint8_t SetModemStateMask = 11;
constexpr std::uint8_t PurgeData = 12;
constexpr std::uint8_t ServerOffset = 100;

constexpr std::uint8_t ControlNoFlow = 1;
constexpr std::uint8_t ControlDtrOn = 8;
constexpr std::uint8_t ControlDtrOff = 9;
constexpr std::uint8_t ControlRtsOn = 11;
constexpr std::uint8_t ControlRtsOff = 12;

// Options we agree to turn on for our side when the server asks; a DO for any other option is
// refused with WONT.
bool wantedLocally(std::uint8_t option) {
    return option == OptionBinary || option == OptionSuppressGoAhead || option == OptionComPort;
}

// Options we accept the server turning on; COM-PORT is ours to do, so a WILL COM-PORT from the
// server is refused with DONT.
bool wantedRemotely(std::uint8_t option) {
    return option == OptionBinary || option == OptionSuppressGoAhead;
}

// Maps the parity to the COM-PORT wire code, from 1 for none to 5 for space.
std::uint8_t parityCode(TParity p) {
    switch (p) {
    case TParity::pNone:
        return 1;
    case TParity::pOdd:
        return 2;
    case TParity::pEven:
        return 3;
    case TParity::pMark:
        return 4;
    case TParity::pSpace:
        return 5;
    }
    // Reached only for a value outside the listed enumerators; it falls back to the code for no
    // parity.
    return 1;
}

// Names an awaited setting for refusedSetting(); only the four codes that requestLine awaits reach
// here, so the default stands for SetStopSize.
const char* settingName(std::uint8_t code) {
    switch (code) {
    case SetBaudRate:
        return "baud rate";
    case SetDataSize:
        return "data bits";
    case SetParity:
        return "parity";
    default:
        return "stop bits";
    }
}

} // namespace

void Rfc2217Client::command(std::uint8_t verb, std::uint8_t option) {
    // A negotiation command is three bytes: IAC, the verb, the option.
    out_.insert(out_.end(), {IAC, verb, option});
}

void Rfc2217Client::start() {
    for (const std::uint8_t option : {OptionBinary, OptionSuppressGoAhead, OptionComPort}) {
        local_[option] = Side::WantYes;
        command(WILL, option);
    }
    for (const std::uint8_t option : {OptionBinary, OptionSuppressGoAhead}) {
        remote_[option] = Side::WantYes;
        command(DO, option);
    }
    // Line and modem state notifications are not used: asking for none keeps the stream quiet.
    comPort(SetLineStateMask, {0}, false);
    comPort(SetModemStateMask, {0}, false);
}

void Rfc2217Client::receive(const std::uint8_t* bytes, std::size_t len, Bytes& data) {
    // Swapping the caller's buffer in lets the receiver append to what data already holds without
    // a copy; swapping back returns it with the new data at the end.
    Received got;
    got.data.swap(data);
    receiver_.feed(bytes, len, got);
    data.swap(got.data);
    for (const Event& event : got.events) {
        // Events are handled in the order they arrived, so replies land in out_ in the same order.
        std::visit([this](const auto& e) { handle(e); }, event);
    }
}

void Rfc2217Client::send(const std::uint8_t* bytes, std::size_t len) {
    appendEscaped(bytes, len, out_);
}

// Answers only a change of state, so that two parties never trade the same command forever.
void Rfc2217Client::negotiate(Side& side, bool wanted, bool on, std::uint8_t option,
                              std::uint8_t yes, std::uint8_t no) {
    // A request to turn on an option we do not support is refused without touching its state, so
    // that state stays No.
    if (on && !wanted) {
        command(no, option);
        return;
    }
    // Only a change from a settled state is answered. An acceptance of our own WantYes request, or
    // a repeat of the current state, gets no reply, which is what ends the exchange. A refusal
    // while WantYes leaves the option No.
    if (on ? side == Side::No : side == Side::Yes) {
        command(on ? yes : no, option);
    }
    side = on ? Side::Yes : Side::No;
}

void Rfc2217Client::handle(const Command& c) {
    const std::uint8_t o = c.option;
    switch (c.verb) {
    case WILL:
    case WONT:
        negotiate(remote_[o], wantedRemotely(o), c.verb == WILL, o, DO, DONT);
        break;
    case DO:
    case DONT:
        negotiate(local_[o], wantedLocally(o), c.verb == DO, o, WILL, WONT);
        break;
    default:
        break;
    }
    // Flushes the queued COM-PORT requests once the server has agreed; this runs after every
    // command, but an empty queue appends nothing.
    if (o == OptionComPort && local_[o] == Side::Yes) {
        sendComPortQueue();
    }
}

void Rfc2217Client::handle(const Subnegotiation& s) {
    if (s.option != OptionComPort || s.payload.empty()) {
        return;
    }
    const std::uint8_t code = s.payload.front();
    const Bytes value(s.payload.begin() + 1, s.payload.end());
    // A signature request from the server has an empty value and gets our name; a non-empty value
    // is the server's own name and is ignored.
    if (code == ServerOffset + Signature) {
        if (value.empty()) {
            static constexpr char Name[] = "ZuvoTool";
            comPort(Signature, Bytes(Name, Name + sizeof Name - 1), false);
        }
        return;
    }
    if (code == ServerOffset + FlowControlSuspend) {
        suspended_ = true;
        return;
    }
    if (code == ServerOffset + FlowControlResume) {
        suspended_ = false;
        return;
    }
    // A code below 100 is not a server answer, so there is nothing to match.
    if (code < ServerOffset) {
        return;
    }
    // The first pending request with that code is the one this answers, since answers come in
    // order; an answer to SetDataSize matches the oldest SetDataSize still in expected_.
    const auto it = std::find_if(expected_.begin(), expected_.end(),
                                 [&](const Expected& e) { return e.code == code - ServerOffset; });
    if (it == expected_.end()) {
        return; // a notification, or an answer nobody waits for
    }
    // An answer with a value other than the one asked, such as a different baud rate, counts as a
    // refusal. The entry is erased either way, so the state can leave Waiting.
    if (it->value != value) {
        refused_ = settingName(it->code);
    }
    expected_.erase(it);
}

void Rfc2217Client::comPort(std::uint8_t code, const Bytes& value, bool expectAnswer) {
    Bytes message{IAC, SB, OptionComPort};
    // The code and the value are both escaped, so a 0xFF byte in them cannot end the
    // subnegotiation early.
    appendEscaped(&code, 1, message);
    appendEscaped(value.data(), value.size(), message);
    message.insert(message.end(), {IAC, SE});
    if (expectAnswer) {
        // The server answers in the order it was asked.
        expected_.push_back({code, value});
    }
    queued_.push_back(std::move(message));
    // Before the server agrees, the message stays in the queue behind earlier ones, which keeps
    // the request order.
    if (local_[OptionComPort] == Side::Yes) {
        sendComPortQueue();
    }
}

void Rfc2217Client::sendComPortQueue() {
    for (const Bytes& message : queued_) {
        out_.insert(out_.end(), message.begin(), message.end());
    }
    queued_.clear();
}

void Rfc2217Client::requestLine(const LineSettings& line) {
    // Clears an earlier refusal so that confirmation() reflects only this request.
    refused_ = "";
    const auto baud = quint32(line.baud);
    // The baud rate goes big-endian in four bytes: 115200 is 0x0001C200 and is sent as 00 01 C2
    // 00.
    comPort(SetBaudRate,
            {std::uint8_t(baud >> 24), std::uint8_t(baud >> 16), std::uint8_t(baud >> 8),
             std::uint8_t(baud)},
            true);
    comPort(SetDataSize, {std::uint8_t(line.dataBits)}, true);
    comPort(SetParity, {parityCode(line.parity)}, true);
    // Any stop-bit count other than 2 is sent as 1.
    comPort(SetStopSize, {std::uint8_t(line.stopBits == 2 ? 2 : 1)}, true);
    comPort(SetControl, {ControlNoFlow}, false);
}

void Rfc2217Client::requestModemLines(bool dtr, bool rts) {
    refused_ = "";
    // Not awaited: a device without modem lines (a pseudo-terminal behind ser2net) never
    // answers, and the controller does not use them.
    comPort(SetControl, {dtr ? ControlDtrOn : ControlDtrOff}, false);
    comPort(SetControl, {rts ? ControlRtsOn : ControlRtsOff}, false);
}

void Rfc2217Client::requestPurge(bool serverReceive, bool serverTransmit) {
    if (!serverReceive && !serverTransmit) {
        return;
    }
    // Purge codes: 1 drops the server's receive buffer, 2 its transmit buffer, 3 both; asking for
    // receive only gives 1.
    const std::uint8_t which = serverReceive && serverTransmit ? 3 : serverReceive ? 1 : 2;
    comPort(PurgeData, {which}, false);
}

Rfc2217Client::Confirmation Rfc2217Client::confirmation() const {
    // A refusal outranks any answers still pending.
    if (*refused_ != '\0' || comPortRefused()) {
        return Confirmation::Refused;
    }
    return expected_.empty() ? Confirmation::Confirmed : Confirmation::Waiting;
}

bool Rfc2217Client::comPortRefused() const {
    return local_[OptionComPort] == Side::No;
}

Bytes Rfc2217Client::takeOutgoing() {
    // The swap leaves out_ empty, so hasOutgoing() reads false until something new is queued.
    Bytes taken;
    taken.swap(out_);
    return taken;
}

} // namespace zuvo
