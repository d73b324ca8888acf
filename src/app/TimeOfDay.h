#pragma once
// A time of day as the window's clock shows it: the locale's long format with seconds, without
// a time zone.

#include <QString>
#include <QTime>

namespace zuvo {

QString timeOfDayText(const QTime& time);

} // namespace zuvo
