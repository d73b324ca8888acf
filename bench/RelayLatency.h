// What a device server itself adds to a reply: bytes written on a pseudo-terminal that ser2net
// serves, read by a plain TCP client on its RFC 2217 port. No part of the program takes part, so it
// is the floor a network port adds to any figure.
#pragma once

#include <vector>

namespace zuvo::bench {

// Last byte of a 24-byte frame written to the pseudo-terminal to it arriving at the client, for
// each of 1000 frames, sorted, in ms; empty when ser2net could not be had (said on stdout).
std::vector<double> relayLatencies();

} // namespace zuvo::bench
