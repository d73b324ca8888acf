#pragma once
// The record store's tables, one migration a version. Version 1 is the first schema; version 2
// adds the indexes the listing's filters (serial number, dates) use.

#include <QSqlDatabase>
#include <QString>

namespace zuvo {

inline constexpr int kRecordsSchemaVersion = 2;

// The version the database holds: 0 for an empty one; -1 with `error` when it cannot be read.
int recordsSchemaVersion(QSqlDatabase& db, QString* error);

// Brings the database up to `target` in one write transaction (so that two programs opening a
// new database at once make its tables once). A database newer than `target` is refused and
// left untouched. False with `error` saying why.
bool migrateRecords(QSqlDatabase& db, int target, QString* error);

} // namespace zuvo
