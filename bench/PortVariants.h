// The measurements that run on a local pseudo-terminal and through a device server alike: the
// local figures and the network ones share them.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zuvo::test {
class SimulatedLink;
}

namespace zuvo::bench {

// The port to open for a pseudo-terminal's device path (itself, or a device server serving it);
// nothing when it cannot be had.
using PortForDevice = std::function<std::optional<QString>(const QString& device)>;

// The pseudo-terminal itself.
inline std::optional<QString> localPort(const QString& device) {
    return device;
}

// How many replies a reply-to-display figure times.
inline constexpr int Replies = 1000;

// Last byte of a status reply written to the position readout showing it, for each of `replies`
// replies after a warm-up, sorted; empty when the measurement failed (said on stdout or stderr).
std::vector<double> replyToDisplayLatencies(const PortForDevice& portFor, int replies);

// Runs measure on a paced simulator (9600 baud both ways) that the port map calls COM1
// through the port for its device; 0 when that port cannot be had.
double onPacedSimulator(const PortForDevice& portFor,
                        const std::function<double(test::SimulatedLink&)>& measure);

// The mean of paced sends of 36 words with their read-back from a window whose COM1 is the
// port for the simulator's device; 0 when it failed.
double pacedSendMeanMs(const PortForDevice& portFor);

// One paced update of 64 KiB from a window whose COM1 is the port for the simulator's device;
// 0 when the image did not arrive whole.
double pacedUpdateMs(const PortForDevice& portFor);

// The value at q (0..1) of sorted values.
double quantile(const std::vector<double>& sorted, double q);

} // namespace zuvo::bench
