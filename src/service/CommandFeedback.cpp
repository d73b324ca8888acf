/*
 * Builds the status-bar line for a command that writes one frame. The line holds the command's
 * name, the frame's bytes without STX and ETX as Latin-1 characters, and a phrase for what became
 * of the frame.
 */
#include "service/CommandFeedback.h"

namespace zuvo {

QString frameCharacters(const Frame& frame) {
    QString text;
    for (const std::uint8_t byte : frame) {
        // STX and ETX are dropped wherever they sit, not only at the ends. Every other byte
        // becomes exactly one character.
        if (byte != kStx && byte != kEtx) {
            text += QChar::fromLatin1(static_cast<char>(byte));
        }
    }
    return text;
}

QString frameFeedbackText(const QString& command, const Frame& frame, FrameFate fate) {
    QString what;
    switch (fate) {
    case FrameFate::Queued:
        what = QStringLiteral("goes out with the next poll");
        break;
    case FrameFate::Sent:
        what = QStringLiteral("sent, waiting for the controller");
        break;
    case FrameFate::Acknowledged:
        what = QStringLiteral("sent and acknowledged");
        break;
    case FrameFate::NotAcknowledged:
        what = QStringLiteral("sent, not acknowledged");
        break;
    case FrameFate::NoPort:
        what = QStringLiteral("not sent, no port is open");
        break;
    }
    return QStringLiteral(" %1: %2 %3 ").arg(command, frameCharacters(frame), what);
}

} // namespace zuvo
