/*
 * Turns the simulator's command-line arguments into a SimArgs. parseSimArgs walks the list once,
 * in order, setting SimOptions fields for flags and taking each option's value from the following
 * argument. Numeric values go through number, which accepts only the whole text as an integer
 * inside a given range. The first unknown option, or an option with a missing or bad value, stops
 * the walk and returns with an error message, so arguments after it are never looked at.
 * simHelpText holds the usage text for these options.
 */
#include "SimArgs.h"

#include <charconv>
#include <optional>

namespace zuvo::sim {

namespace {

// Accepts only when the entire text parses in the given base and lies within [low, high]. The ptr
// != end test rejects trailing characters: "12x" fails, and in base 16 "0x10" fails because
// parsing stops at the 'x'. Values beyond int give result_out_of_range and also fail. A leading
// '-' is accepted, which --version relies on for -128..-1.
std::optional<int> number(const std::string& text, int low, int high, int base = 10) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The text names the options that parseSimArgs recognises; a new branch there has no entry here
// unless one is added by hand.
const char* simHelpText() {
    return "Usage: zuvo-sim [options]\n"
           "Runs the simulated ZUVO actuator on a pseudo-terminal until interrupted.\n"
           "\n"
           "  --status28          28-byte status replies (with the reed turn count)\n"
           "  --pace              both directions at the speed of a 9600-baud line (1.04 ms\n"
           "                      per byte)\n"
           "  --rpm N             sensor revolutions per minute (default 60, 0: standing)\n"
           "  --misaligned        reed switches placed so that the sector check fails\n"
           "  --extra-words E     parameter words beyond 16 in the block (0..33, default 20)\n"
           "  --inputs HEX        inputs byte of the status reply (default 10: temperature ok)\n"
           "  --version V         version frame after the first request (-128..127, default\n"
           "                      60; 'off' sends none); below 60 the speed is sent in the\n"
           "                      older firmware's unit\n"
           "  --just-started      a controller that has just started: the version frame\n"
           "                      comes in front of the first reply, in the same write\n"
           "  --caption TEXT      caption line after the first request (its first character\n"
           "                      is replaced by a blank in the window title)\n"
           "  --corrupt-word N    store every value written to parameter word N (decimal,\n"
           "                      0..255) plus one, so that reading the block back differs\n"
           "  --no-block          never answer a parameter-block read (PV, PX)\n"
           "  --silent            receive everything, answer nothing\n"
           "  --drop N            drop every N-th reply\n"
           "  --delay MS          send every reply MS milliseconds late\n"
           "  --ack-delay MS      send acknowledges MS milliseconds late (default: --delay)\n"
           "  --garbage N         send N bytes of line noise in front of every reply\n"
           "  --noise-frames      the noise also holds STX, ETX, 0x05 and CR\n"
           "  --angle-turn-bits   the angle field carries turn-count bits above its ten bits\n"
           "  --nak-block N       firmware update: reject block N once with NAK (repeatable)\n"
           "  --restart-block N   firmware update: answer block N once with 'C', the\n"
           "                      bootloader starting over (repeatable)\n"
           "  --restart-always N  firmware update: answer block N and every later block\n"
           "                      with 'C', a bootloader that never gets past it\n"
           "  --sticky-bootloader\n"
           "                      the bootloader stays after a cancelled or failed update\n"
           "                      until the line is closed\n"
           "  --hangup-after MS   close the line MS milliseconds after the start\n"
           "  -h, --help          show this text\n";
}

SimArgs parseSimArgs(const std::vector<std::string>& args) {
    SimArgs out;
    SimOptions& o = out.options;
    // Set before the loop, so version is empty only after "--version off". Since options are
    // applied in order, a later --version replaces an earlier one.
    o.version = 60;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options with a value take it from the next argument.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        // A missing argument and an unparsable one both come back empty, so both end in the same
        // "missing or bad value" error.
        auto numeric = [&](int low, int high, int base = 10) -> std::optional<int> {
            const auto v = value();
            return v ? number(*v, low, high, base) : std::nullopt;
        };
        // Fresh for each argument, so a value from an earlier option never leaks into this one.
        std::optional<int> n;
        bool ok = true;
        if (a == "-h" || a == "--help") {
            out.help = true;
        } else if (a == "--status28") {
            o.status28 = true;
        } else if (a == "--pace") {
            o.pace = true;
        } else if (a == "--misaligned") {
            o.misaligned = true;
        } else if (a == "--just-started") {
            o.justStarted = true;
        } else if (a == "--no-block") {
            o.noBlock = true;
        } else if (a == "--corrupt-word") {
            // corruptWord stays optional. On a bad value the loop returns just below, so the empty
            // value stored here is never used.
            ok = (n = numeric(0, 0xFF)).has_value();
            o.corruptWord = n;
        } else if (a == "--silent") {
            o.faults.silent = true;
        } else if (a == "--noise-frames") {
            o.faults.noiseLooksLikeFrames = true;
        } else if (a == "--angle-turn-bits") {
            o.angleTurnBits = true;
        } else if (a == "--sticky-bootloader") {
            o.stickyBootloader = true;
        } else if (a == "--rpm") {
            ok = (n = numeric(0, 30000)).has_value();
            // value_or(0) only matters on failure, and then the error return follows at once.
            o.rpm = n.value_or(0);
        } else if (a == "--extra-words") {
            ok = (n = numeric(0, kMaxExtraWords)).has_value();
            o.extraWords = n.value_or(0);
        } else if (a == "--inputs") {
            // Base 16 without a prefix: "--inputs 10" gives 16, "ff" gives 255.
            ok = (n = numeric(0, 0xFF, 16)).has_value();
            o.inputs = static_cast<std::uint8_t>(n.value_or(0));
        } else if (a == "--version") {
            const auto v = value();
            // "off" is tested before any number parse. Without an argument, ok is false and number
            // is never called.
            if (v && *v == "off") {
                o.version.reset();
            } else {
                ok = v && (n = number(*v, -128, 127)).has_value();
                o.version = n;
            }
        } else if (a == "--caption") {
            const auto v = value();
            ok = v.has_value();
            o.caption = v;
        } else if (a == "--drop") {
            // The range starts at 1, so --drop can never store 0.
            ok = (n = numeric(1, 1000000)).has_value();
            o.faults.dropEvery = n.value_or(0);
        } else if (a == "--delay") {
            ok = (n = numeric(0, 600000)).has_value();
            o.faults.delayMs = n.value_or(0);
        } else if (a == "--ack-delay") {
            ok = (n = numeric(0, 600000)).has_value();
            // Kept optional, so it stays empty unless --ack-delay is given.
            o.faults.ackDelayMs = n;
        } else if (a == "--garbage") {
            ok = (n = numeric(1, 4096)).has_value();
            o.faults.garbageBytes = n.value_or(0);
        } else if (a == "--nak-block") {
            ok = (n = numeric(1, 1000000)).has_value();
            if (ok) {
                // Counted: each repetition of --nak-block N adds one to block N's entry.
                // --restart-block below inserts instead of counting.
                ++o.faults.nakBlocks[*n];
            }
        } else if (a == "--restart-block") {
            ok = (n = numeric(1, 1000000)).has_value();
            if (ok) {
                o.faults.restartBlocks.insert(*n);
            }
        } else if (a == "--restart-always") {
            ok = (n = numeric(1, 1000000)).has_value();
            o.faults.restartAlwaysFrom = n.value_or(0);
        } else if (a == "--hangup-after") {
            ok = (n = numeric(0, 86400000)).has_value();
            // -1 is stored only on a bad value, and then the function returns with the error.
            out.hangUpAfterMs = n.value_or(-1);
        } else {
            // Returns at once. out keeps every option parsed before this one.
            out.error = "unknown option: " + a;
            return out;
        }
        if (!ok) {
            out.error = "missing or bad value for " + a;
            return out;
        }
    }
    // -h does not stop parsing, so an error after it is still reported alongside help.
    return out;
}

} // namespace zuvo::sim
