// What the window's figures share: the window started against a device on a pseudo-terminal,
// a device side that reads requests and writes replies, and the main thread's CPU time.
#pragma once

#include "app/TForm1.h"
#include "sim/PtyEndpoint.h"

#include <QTemporaryDir>

#include <string>

namespace zuvo::bench {

double threadCpuSeconds();

// The window started as at program start, with the device at `path` as the stored port COM1
// and a settings file of its own.
class BenchWindow {
public:
    explicit BenchWindow(const std::string& path);
    ~BenchWindow();

    QTemporaryDir folder_;
    TForm1 form;
};

// A status reply: no reed, angle 0x100, standing still, position 0, temperature fine.
inline const std::string StatusReply = "\x02"
                                       "0000"
                                       "0100"
                                       "0000"
                                       "00000000"
                                       "10"
                                       "\x03";

// Reads from the device until a whole request (up to its ETX) has come; false on silence.
bool readRequest(sim::PtyEndpoint& device, int timeoutMs);

bool writeAll(sim::PtyEndpoint& device, const std::string& bytes);

} // namespace zuvo::bench
