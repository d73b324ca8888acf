#include "records/RunOrigin.h"

#include "serial/SerialAdapters.h"

#include <QSysInfo>

#include <array>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zuvo {

namespace {

const std::array<std::pair<RunOutcome, const char*>, 6> kOutcomeNames{{
    {RunOutcome::Incomplete, "incomplete"},
    {RunOutcome::Passed, "passed"},
    {RunOutcome::CheckFailed, "check-failed"},
    {RunOutcome::NoAnswer, "no-answer"},
    {RunOutcome::Refused, "refused"},
    {RunOutcome::Skipped, "skipped"},
}};

} // namespace

QString currentUserName() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

RunRecord newRunRecord(const QString& kind, const QString& source, const QString& toolVersion,
                       int portNumber, const QString& devicePath,
                       std::optional<std::uint8_t> firmwareVersion) {
    RunRecord record;
    record.kind = kind;
    record.source = source;
    record.stationHost = QSysInfo::machineHostName();
    record.toolVersion = toolVersion;
    record.operatorName = currentUserName();
    record.startedUtc = QDateTime::currentDateTimeUtc();
    if (portNumber > 0) {
        record.port = QStringLiteral("COM%1").arg(portNumber);
    }
    if (!devicePath.isEmpty()) {
        record.adapter = stableAdapterPath(devicePath);
    }
    record.firmwareVersion = firmwareVersion;
    return record;
}

QVector<quint16> runWords(const std::vector<std::uint16_t>& words) {
    return QVector<quint16>(words.begin(), words.end());
}

void finishSingleWrite(RunRecord& record, RunOutcome outcome, const QString& text,
                       const QJsonObject& values) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    RunStep step;
    step.name = record.kind;
    step.outcome = outcome;
    step.startedUtc = record.startedUtc;
    step.milliseconds = record.startedUtc.isValid() ? record.startedUtc.msecsTo(now) : 0;
    step.text = text;
    step.values = values;
    record.steps << step;
    record.outcome = outcome;
    record.endedUtc = now;
}

QString outcomeName(RunOutcome outcome) {
    for (const auto& [value, name] : kOutcomeNames) {
        if (value == outcome) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("incomplete");
}

std::optional<RunOutcome> outcomeOfName(const QString& name) {
    for (const auto& [value, text] : kOutcomeNames) {
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace zuvo
