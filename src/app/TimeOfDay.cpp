/*
 * Formats a time in the locale's long time format with each 't' (the time zone field) removed; the
 * format is built once and reused.
 */
#include "app/TimeOfDay.h"

#include <QLocale>

namespace zuvo {

QString timeOfDayText(const QTime& time) {
    static const QString format = [] {
        QString f = QLocale().timeFormat(QLocale::LongFormat);
        f.remove(QLatin1Char('t'));
        return f.trimmed();
    }();
    return QLocale().toString(time, format);
}

} // namespace zuvo
