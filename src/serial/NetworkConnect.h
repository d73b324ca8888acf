// Opening a TCP connection to a device server within a time limit, with the socket options a
// serial link over the network needs.
#pragma once

#include "serial/NetworkAddress.h"

#include <cerrno>
#include <chrono>
#include <string>

namespace zuvo {

inline constexpr std::chrono::milliseconds NetworkConnectLimit{3000};

// Returns a connected, non-blocking socket with TCP_NODELAY and keepalive set. Throws
// ESerialError with a text in network terms and the errno behind it.
int connectToDeviceServer(const NetworkAddress& address,
                          std::chrono::milliseconds limit = NetworkConnectLimit);

// The errno that stands for a host name that could not be looked up.
inline constexpr int HostNotFound = EADDRNOTAVAIL;

// One line in network terms for a failed connection or line setting: err is the errno (EPROTO:
// the server refused a setting, named by refusedSetting, or COM-port control when it is empty;
// ETIME: it confirmed nothing in time).
std::string networkErrorText(const NetworkAddress& address, int err,
                             const std::string& refusedSetting = {});

} // namespace zuvo
