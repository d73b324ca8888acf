// Opening a TCP connection to a device server within a time limit, with the socket options a
// serial link over the network needs.
#pragma once

#include "serial/NetworkAddress.h"

#include <chrono>

namespace zuvo {

inline constexpr std::chrono::milliseconds NetworkConnectLimit{3000};

// Returns a connected, non-blocking socket with TCP_NODELAY and keepalive set. Throws
// ESerialError with a text in network terms and the errno behind it (EAI_ errors of the name
// lookup come as EHOSTUNREACH with their own text).
int connectToDeviceServer(const NetworkAddress& address,
                          std::chrono::milliseconds limit = NetworkConnectLimit);

// The message for a failed connection to address.
std::string networkErrorText(const NetworkAddress& address, int err);

} // namespace zuvo
