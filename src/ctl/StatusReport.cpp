/*
 * Turns one decoded status reply into JSON fields and into aligned "name  value" lines, and
 * describes a known firmware version in both forms. Each part of the reply that is empty is left
 * out of both outputs; only reply_bytes is always in the JSON. The text shows the raw angle counts
 * and reed state, while the JSON adds degrees for both. The firmware helpers are separate from the
 * status ones and read only the KnownVersion they are given.
 */
#include "ctl/StatusReport.h"

#include "device/ReedEdges.h"
#include "device/ReplyFrames.h"
#include "service/MillimetreText.h"

#include <QStringList>

namespace zuvo {

namespace {

// The temperature LED becomes the key temperature_warning. panelWarning appears only here; the
// text form does not show it.
QJsonObject inputsJson(const InputStates& in) {
    return QJsonObject{
        {"push_button_s1", in.pushButtonS1},
        {"push_button_s2", in.pushButtonS2},
        {"input1", in.input1},
        {"input2", in.input2},
        {"input3", in.input3},
        {"temperature_warning", in.temperatureLed},
        {"panel_warning", in.panelWarning},
    };
}

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

QJsonObject statusJson(const LiveStatus& status) {
    QJsonObject out{{"reply_bytes", static_cast<int>(status.length)}};
    // Every group other than reply_bytes needs its optional part. reed_state_deg is read whenever
    // reed_state is set.
    if (status.bits) {
        out.insert("reed1", status.bits->reed1);
        out.insert("reed2", status.bits->reed2);
        out.insert("sensor_misaligned", status.bits->sensorMisaligned);
        out.insert("zone", status.bits->zone);
    }
    if (status.reedState) {
        out.insert("reed_state", *status.reedState);
        out.insert("reed_state_deg", *status.reedStateDegrees);
    }
    if (status.winkelDigit) {
        // angle_deg comes from angleDegrees of the raw counts, and both are stored as 64-bit
        // integers.
        out.insert("angle_counts", static_cast<qint64>(*status.winkelDigit));
        out.insert("angle_deg", static_cast<qint64>(angleDegrees(*status.winkelDigit)));
    }
    if (status.rpm) {
        out.insert("speed_rpm", *status.rpm);
    }
    if (status.position) {
        out.insert("position_counts", status.position->counts);
        out.insert("revolutions", status.position->revolutions);
        out.insert("position_mm", status.position->mm);
        out.insert("stroke_fraction", status.position->strokeFraction);
    }
    if (status.reedTurnCount) {
        out.insert("reed_turn_count", *status.reedTurnCount);
    }
    if (status.inputs) {
        out.insert("inputs", inputsJson(*status.inputs));
    }
    return out;
}

QString statusText(const LiveStatus& status, QChar decimalSeparator) {
    QStringList lines;
    const auto line = [&lines](const char* name, const QString& value) {
        // Names are left-aligned in 18 characters; for example, "Speed" gets 13 spaces, then two
        // more before "1200 RPM".
        lines << QStringLiteral("%1  %2").arg(QLatin1String(name), -18).arg(value);
    };
    // The line order is fixed: position, speed, angle, reed state, bits, reed turn count, inputs.
    if (status.position) {
        line("Position",
             millimetreText(status.position->mm, decimalSeparator) + QStringLiteral("mm"));
        line("Position counts", QString::number(status.position->counts));
        line("Revolutions", QString::number(status.position->revolutions));
    }
    if (status.rpm) {
        line("Speed", QStringLiteral("%1 RPM").arg(*status.rpm));
    }
    if (status.winkelDigit) {
        line("Angle", QString::number(*status.winkelDigit));
    }
    if (status.reedState) {
        line("Reed state", QString::number(*status.reedState));
    }
    if (status.bits) {
        line("Reed1", onOff(status.bits->reed1));
        line("Reed2", onOff(status.bits->reed2));
        line("Sensor misaligned",
             status.bits->sensorMisaligned ? QStringLiteral("yes") : QStringLiteral("no"));
        line("Zone", QString::number(status.bits->zone));
    }
    if (status.reedTurnCount) {
        line("Reed turn count", QString::number(*status.reedTurnCount));
    }
    if (status.inputs) {
        const InputStates& in = *status.inputs;
        line("Push buttons",
             QStringLiteral("S1 %1, S2 %2").arg(onOff(in.pushButtonS1), onOff(in.pushButtonS2)));
        line("Inputs", QStringLiteral("1 %1, 2 %2, 3 %3")
                           .arg(onOff(in.input1), onOff(in.input2), onOff(in.input3)));
        line("Temperature", in.temperatureLed ? QStringLiteral("warning") : QStringLiteral("ok"));
    }
    // Every line, the last included, ends in a newline, so a status with no parts gives just "\n".
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString firmwareVersionText(const KnownVersion& known) {
    const QString version = QString::fromStdString(versionCaption(known.version));
    // Unknown breaks out of the switch to reach "not known"; a remembered time is shown in local
    // time.
    switch (known.source) {
    case KnownVersion::Source::Announced:
        return version + QStringLiteral(" (announced now)");
    case KnownVersion::Source::Remembered:
        return version + QStringLiteral(" (remembered from %1, not announced in this run)")
                             .arg(known.announcedAt.toLocalTime().toString(
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case KnownVersion::Source::Unknown:
        break;
    }
    return QStringLiteral("not known");
}

void insertFirmwareVersion(QJsonObject& out, const KnownVersion& known) {
    switch (known.source) {
    case KnownVersion::Source::Announced:
        out.insert("firmware_version_source", "announced");
        break;
    case KnownVersion::Source::Remembered:
        out.insert("firmware_version_source", "remembered");
        // The time is re-expressed at its own UTC offset so the ISO text carries that offset.
        out.insert("firmware_version_announced_at",
                   known.announcedAt.toOffsetFromUtc(known.announcedAt.offsetFromUtc())
                       .toString(Qt::ISODate));
        break;
    case KnownVersion::Source::Unknown:
        // Unknown returns before the number is added, so firmware_version is absent in that case.
        out.insert("firmware_version_source", "unknown");
        return;
    }
    out.insert("firmware_version", versionNumber(known.version));
}

} // namespace zuvo
