#pragma once
// What the status bar says about a command that writes one frame to the controller: the frame as
// the controller reads it, and whether the controller took it.

#include "device/FrameBytes.h"

#include <QString>

namespace zuvo {

enum class FrameFate {
    Queued,          // goes out with the next poll
    Sent,            // on the line, the answer awaited
    Acknowledged,    // the controller answered it
    NotAcknowledged, // no answer in time
    NoPort,          // not sent: no port is open
};

// The characters between STX and ETX: "SP00FFE0", "QS01".
QString frameCharacters(const Frame& frame);

// " Set Zero Position: SP00FFE0 sent and acknowledged "
QString frameFeedbackText(const QString& command, const Frame& frame, FrameFate fate);

} // namespace zuvo
