#include "records/RunListing.h"

#include "params/ParameterComparison.h"
#include "records/RunFields.h"
#include "records/RunOrigin.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace zuvo {

namespace {

QString shownTime(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

QString csvField(QString field) {
    if (field.startsWith(QLatin1Char('=')) || field.startsWith(QLatin1Char('+')) ||
        field.startsWith(QLatin1Char('@'))) {
        field.prepend(QLatin1Char('\''));
    }
    static const QRegularExpression special(QStringLiteral("[\",\r\n]"));
    if (field.contains(special) || field.startsWith(QLatin1Char(' ')) ||
        field.endsWith(QLatin1Char(' '))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QByteArray csvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) {
        quoted << csvField(field);
    }
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject blockJson(const QVector<quint16>& words) {
    QJsonArray array;
    for (const quint16 word : words) {
        array << int(word);
    }
    return {{QStringLiteral("words"), array}, {QStringLiteral("sha256"), blockHash(words)}};
}

} // namespace

QStringList runListTitles() {
    return {QStringLiteral("Run"),     QStringLiteral("Started (UTC)"), QStringLiteral("Kind"),
            QStringLiteral("Serial"),  QStringLiteral("Outcome"),       QStringLiteral("Operator"),
            QStringLiteral("Station"), QStringLiteral("Port"),          QStringLiteral("Sent")};
}

QStringList runListRow(const StoredRun& run, bool fullId) {
    const RunRecord& r = run.record;
    return {fullId ? run.id : run.id.left(8),
            shownTime(r.startedUtc),
            r.kind,
            r.unitSerial,
            outcomeName(r.outcome),
            r.operatorName,
            r.stationHost,
            r.port,
            run.sent ? QStringLiteral("yes") : QStringLiteral("no")};
}

QByteArray runsCsv(const QList<StoredRun>& runs) {
    QByteArray csv = csvLine(runListTitles());
    for (const StoredRun& run : runs) {
        csv += csvLine(runListRow(run, true));
    }
    return csv;
}

QJsonObject runJson(const StoredRun& run, bool details) {
    const RunRecord& r = run.record;
    QJsonObject json{
        {QStringLiteral("id"), run.id},
        {QStringLiteral("kind"), r.kind},
        {QStringLiteral("source"), r.source},
        {QStringLiteral("unit_serial"), textOrNull(r.unitSerial)},
        {QStringLiteral("station_host"), r.stationHost},
        {QStringLiteral("tool_version"), r.toolVersion},
        {QStringLiteral("operator"), r.operatorName},
        {QStringLiteral("site"), textOrNull(r.site)},
        {QStringLiteral("order"), textOrNull(r.order)},
        {QStringLiteral("started_utc"), shownTime(r.startedUtc)},
        {QStringLiteral("ended_utc"), textOrNull(shownTime(r.endedUtc))},
        {QStringLiteral("port"), textOrNull(r.port)},
        {QStringLiteral("adapter"), textOrNull(r.adapter)},
        {QStringLiteral("firmware_version"),
         r.firmwareVersion ? QJsonValue(int(*r.firmwareVersion)) : QJsonValue()},
        {QStringLiteral("target_file"), textOrNull(r.targetFile)},
        {QStringLiteral("target_sha256"), textOrNull(r.targetHash)},
        {QStringLiteral("report_path"), textOrNull(r.reportPath)},
        {QStringLiteral("report_sha256"), textOrNull(r.reportHash)},
        {QStringLiteral("backup_path"), textOrNull(r.backupPath)},
        {QStringLiteral("outcome"), outcomeName(r.outcome)},
        {QStringLiteral("sent"), run.sent},
    };
    if (details) {
        QJsonArray steps;
        for (const RunStep& step : r.steps) {
            steps << QJsonObject{
                {QStringLiteral("name"), step.name},
                {QStringLiteral("outcome"), outcomeName(step.outcome)},
                {QStringLiteral("started_utc"), textOrNull(shownTime(step.startedUtc))},
                {QStringLiteral("milliseconds"), double(step.milliseconds)},
                {QStringLiteral("text"), step.text},
                {QStringLiteral("values"), step.values}};
        }
        json.insert(QStringLiteral("steps"), steps);
        json.insert(QStringLiteral("block_before"),
                    r.blockBefore.isEmpty() ? QJsonValue() : QJsonValue(blockJson(r.blockBefore)));
        json.insert(QStringLiteral("block_after"),
                    r.blockAfter.isEmpty() ? QJsonValue() : QJsonValue(blockJson(r.blockAfter)));
    }
    return json;
}

QString runText(const StoredRun& run) {
    const RunRecord& r = run.record;
    QString text;
    const auto line = [&](const QString& label, const QString& value) {
        if (!value.isEmpty()) {
            text += QStringLiteral("%1 %2\n").arg(label + QLatin1Char(':'), -10).arg(value);
        }
    };
    const auto withHash = [](const QString& path, const QString& hash) {
        return hash.isEmpty() ? path : QStringLiteral("%1 (SHA-256 %2)").arg(path, hash);
    };
    line(QStringLiteral("Run"), run.id);
    line(QStringLiteral("Kind"), QStringLiteral("%1 (%2)").arg(r.kind, r.source));
    line(QStringLiteral("Outcome"), outcomeName(r.outcome));
    line(QStringLiteral("Serial"), r.unitSerial);
    line(QStringLiteral("Started"), shownTime(r.startedUtc));
    line(QStringLiteral("Ended"), shownTime(r.endedUtc));
    line(QStringLiteral("Operator"), r.operatorName);
    line(QStringLiteral("Station"),
         QStringLiteral("%1, ZuvoTool %2").arg(r.stationHost, r.toolVersion));
    line(QStringLiteral("Site"), r.site);
    line(QStringLiteral("Order"), r.order);
    line(QStringLiteral("Port"), r.port);
    line(QStringLiteral("Adapter"), r.adapter);
    line(QStringLiteral("Firmware"),
         r.firmwareVersion ? QString::number(*r.firmwareVersion) : QString());
    line(QStringLiteral("Target"), withHash(r.targetFile, r.targetHash));
    line(QStringLiteral("Report"), withHash(r.reportPath, r.reportHash));
    line(QStringLiteral("Backup"), r.backupPath);
    if (!run.sent) {
        text += QStringLiteral("Kept locally, not yet sent to the server.\n");
    }
    if (!r.steps.isEmpty()) {
        text += QStringLiteral("\nSteps:\n");
        for (const RunStep& step : r.steps) {
            text += QStringLiteral("  %1 %2 %3 ms  %4\n")
                        .arg(step.name, -14)
                        .arg(outcomeName(step.outcome), -13)
                        .arg(step.milliseconds, 7)
                        .arg(step.text);
        }
    }
    const auto blockLine = [&](const QString& label, const QVector<quint16>& words) {
        if (!words.isEmpty()) {
            text += QStringLiteral("%1: %2 words, SHA-256 %3\n")
                        .arg(label)
                        .arg(words.size())
                        .arg(blockHash(words));
        }
    };
    if (!r.blockBefore.isEmpty() || !r.blockAfter.isEmpty()) {
        text += QLatin1Char('\n');
        blockLine(QStringLiteral("Block before"), r.blockBefore);
        blockLine(QStringLiteral("Block after"), r.blockAfter);
        text += QLatin1Char('\n');
    }
    if (!r.blockBefore.isEmpty() && !r.blockAfter.isEmpty()) {
        text += comparisonText(compareParameters(blockValues(r.blockBefore),
                                                 blockValues(r.blockAfter), QLatin1Char('.')),
                               QStringLiteral("Before"), QStringLiteral("After"));
    } else if (!r.blockBefore.isEmpty() || !r.blockAfter.isEmpty()) {
        const QVector<quint16>& words = r.blockBefore.isEmpty() ? r.blockAfter : r.blockBefore;
        text += r.blockBefore.isEmpty() ? QStringLiteral("After:\n") : QStringLiteral("Before:\n");
        for (const ParameterRow& row : parameterRows(blockValues(words), QLatin1Char('.'))) {
            text +=
                QStringLiteral("  %1 %2\n").arg(row.label + QLatin1Char(':'), -34).arg(row.value);
        }
    }
    return text;
}

std::optional<QDateTime> parseRecordsDate(const QString& text, bool dayEnd) {
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (day.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid()) {
            return std::nullopt;
        }
        return QDateTime(dayEnd ? date.addDays(1) : date, QTime(0, 0), Qt::UTC);
    }
    static const QRegularExpression time(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?(Z|[+-]\\d{2}:\\d{2})?$"));
    if (!time.match(text).hasMatch()) {
        return std::nullopt;
    }
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    if (parsed.timeSpec() == Qt::LocalTime) {
        parsed.setTimeSpec(Qt::UTC);
    }
    return parsed.toUTC();
}

} // namespace zuvo
