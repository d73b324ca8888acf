/*
 * Holds a command's exchange and keeps one widget greyed for the command's lifetime; the
 * destructor enables it again.
 */
#include "app/WriteCommand.h"

#include <QWidget>

#include <utility>

namespace zuvo {

WriteCommand::WriteCommand(Exchange exchange, QWidget* greyed)
    : exchange_(std::move(exchange)), greyed_(greyed) {
    if (greyed_ != nullptr) {
        greyed_->setEnabled(false);
    }
}

// Nulling the source's pointer leaves only the new object to re-enable the widget.
WriteCommand::WriteCommand(WriteCommand&& other) noexcept
    : exchange_(std::move(other.exchange_)), greyed_(std::exchange(other.greyed_, nullptr)) {}

WriteCommand::~WriteCommand() {
    if (greyed_ != nullptr) {
        greyed_->setEnabled(true);
    }
}

} // namespace zuvo
