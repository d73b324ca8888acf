#pragma once
// A command that writes to the controller, as the service commands open it: its own exchange,
// quiet before the first frame, polling resumed at a set interval afterwards, and (for those
// that ask for it) "Read Parameter-Block" greyed until the command returns.

#include "session/Link.h"

class QWidget;

namespace zuvo {

class WriteCommand {
public:
    // `greyed` (may be null) is disabled now and enabled again when the command ends, before
    // its exchange ends.
    WriteCommand(Exchange exchange, QWidget* greyed);
    WriteCommand(WriteCommand&& other) noexcept;
    WriteCommand(const WriteCommand&) = delete;
    WriteCommand& operator=(const WriteCommand&) = delete;
    WriteCommand& operator=(WriteCommand&&) = delete;
    ~WriteCommand();

    Exchange& operator*() { return exchange_; }
    Exchange* operator->() { return &exchange_; }

private:
    Exchange exchange_;
    QWidget* greyed_;
};

} // namespace zuvo
