#pragma once
// Where the records go: a PostgreSQL server named by a URL ("--db" or the settings' [Records]
// Database), and always a local SQLite file (the user's own, or the file "--db" names), which
// keeps the runs a server could not take.

#include <QString>

#include <optional>

namespace zuvo {

struct ServerAddress {
    QString user;
    QString password;
    QString host; // a name or address; empty for a Unix socket
    QString socketFolder;
    int port = 5432;
    QString database;
    // The URL without the password, for messages.
    QString shownUrl() const;
    bool operator==(const ServerAddress&) const = default;
};

// True when `text` starts with "postgresql://" or "postgres://", well formed or not.
bool isServerUrl(const QString& text);

struct ServerUrlParse {
    std::optional<ServerAddress> address;
    QString error; // one line: what is wrong and the form; empty when usable
};

// "postgresql://user:pass@host:port/dbname", optionally "?host=/socket/folder" (then the host
// part may be empty); user and password percent-encoded where needed.
ServerUrlParse parseServerUrl(const QString& url);

// $XDG_DATA_HOME/ZUVO/records.sqlite (~/.local/share when unset or relative).
QString defaultRecordsFile();

struct RecordsLocation {
    QString localFile;
    std::optional<ServerAddress> server;
    QString error; // why the location cannot be used
};

// From the --db value (a server URL or a SQLite file; empty for none), else the settings' value,
// else the default file. A server keeps the default local file.
RecordsLocation recordsLocation(const QString& dbOption, const QString& settingsValue);

} // namespace zuvo
