// What a device server itself adds to a reply: bytes written on a pseudo-terminal that ser2net
// serves, read by a plain TCP client on its RFC 2217 port; and the hop it stands in for, the
// same bytes read by a plain reader of the pseudo-terminal itself. No part of the program takes
// part in either, so their difference is what a network port adds to any figure.
#pragma once

#include <vector>

namespace zuvo::bench {

// Last byte of a 24-byte frame written to the pseudo-terminal to it arriving at the client, for
// each of `frames` frames after a warm-up, sorted, in ms; empty when ser2net could not be had
// (said on stdout).
std::vector<double> relayLatencies(int frames);

// The same frames read straight from the pseudo-terminal's other end.
std::vector<double> ptyLatencies(int frames);

} // namespace zuvo::bench
