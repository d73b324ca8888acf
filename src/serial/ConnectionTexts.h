// The status texts for a port that went away and came back: the USB adapter's for a local port,
// the device server's for a network port.
#pragma once

#include <QString>

namespace zuvo {

QString disconnectedText(const QString& devicePath);
QString reconnectedText(const QString& devicePath);

} // namespace zuvo
