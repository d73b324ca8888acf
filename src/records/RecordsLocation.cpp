#include "records/RecordsLocation.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace zuvo {

namespace {

const QString kUrlForm = QStringLiteral("postgresql://USER:PASSWORD@HOST:PORT/DATABASE "
                                        "(or ...@/DATABASE?host=/socket/folder)");

ServerUrlParse refused(const QString& why) {
    return {std::nullopt,
            QStringLiteral("unusable database URL: %1; the form is %2").arg(why, kUrlForm)};
}

bool hasControlCharacters(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

} // namespace

QString ServerAddress::shownUrl() const {
    QString shown = QStringLiteral("postgresql://");
    if (!user.isEmpty()) {
        shown += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    }
    shown += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (!host.isEmpty()) {
        shown += QLatin1Char(':') + QString::number(port);
    }
    shown += QLatin1Char('/') + database;
    if (!socketFolder.isEmpty()) {
        shown += QStringLiteral("?host=") + socketFolder;
    }
    return shown;
}

bool isServerUrl(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerUrlParse parseServerUrl(const QString& url) {
    if (!isServerUrl(url)) {
        return refused(QStringLiteral("it does not start with postgresql://"));
    }
    if (hasControlCharacters(url) || url.contains(QLatin1Char(' '))) {
        return refused(QStringLiteral("it holds blanks or control characters"));
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        // Qt's text goes on to quote the URL, password and all.
        return refused(parsed.errorString().section(QLatin1Char(';'), 0, 0));
    }
    ServerAddress address;
    address.user = parsed.userName(QUrl::FullyDecoded);
    address.password = parsed.password(QUrl::FullyDecoded);
    address.host = parsed.host(QUrl::FullyDecoded);
    if (parsed.port() == 0) {
        return refused(QStringLiteral("port 0"));
    }
    // QUrl takes ":abc" as no port at all; a port written must be a number.
    const QString authority = parsed.authority(QUrl::FullyEncoded);
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    if (colon > authority.lastIndexOf(QLatin1Char(']')) &&
        colon > authority.lastIndexOf(QLatin1Char('@')) && parsed.port() < 0) {
        return refused(QStringLiteral("the port is not a number"));
    }
    address.port = parsed.port(5432);
    QString path = parsed.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2 ||
        path.indexOf(QLatin1Char('/'), 1) >= 0) {
        return refused(QStringLiteral("no database name after the host"));
    }
    address.database = path.mid(1);
    if (parsed.hasFragment()) {
        return refused(QStringLiteral("a '#' part"));
    }
    const QUrlQuery query(parsed);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("host")) {
            return refused(QStringLiteral("unknown parameter \"%1\"").arg(key));
        }
        if (!value.startsWith(QLatin1Char('/'))) {
            return refused(QStringLiteral("host= must name a socket folder (an absolute path)"));
        }
        address.socketFolder = value;
    }
    if (address.host.isEmpty() && address.socketFolder.isEmpty()) {
        return refused(QStringLiteral("no host"));
    }
    if (!address.socketFolder.isEmpty() && !address.host.isEmpty()) {
        return refused(QStringLiteral("both a host and a socket folder"));
    }
    return {address, {}};
}

QString defaultRecordsFile() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/ZUVO/records.sqlite");
}

RecordsLocation recordsLocation(const QString& dbOption, const QString& settingsValue) {
    RecordsLocation location;
    location.localFile = defaultRecordsFile();
    const QString chosen = dbOption.trimmed().isEmpty() ? settingsValue.trimmed() : dbOption;
    if (chosen.isEmpty()) {
        return location;
    }
    if (isServerUrl(chosen)) {
        const ServerUrlParse parse = parseServerUrl(chosen);
        location.server = parse.address;
        location.error = parse.error;
        return location;
    }
    if (chosen.contains(QStringLiteral("://"))) {
        // The text is not shown: it may hold a password.
        location.error =
            QStringLiteral("unusable database: a URL other than %1, and no SQLite file")
                .arg(kUrlForm);
        return location;
    }
    location.localFile = QDir::cleanPath(QDir::current().absoluteFilePath(chosen));
    return location;
}

} // namespace zuvo
