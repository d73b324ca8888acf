#include "records/RecordsSchema.h"

#include "records/RecordsSql.h"

#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace zuvo {

namespace {

// Times are ISO 8601 text in UTC with milliseconds, which sorts as time in both databases; block
// words are four hex digits each, blank-separated, with the SHA-256 of their bytes.
const std::vector<QStringList>& migrations() {
    static const std::vector<QStringList> all = {
        // Version 1.
        {QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
         QStringLiteral("INSERT INTO schema_version (version) VALUES (0)"),
         QStringLiteral(
             "CREATE TABLE runs ("
             "id TEXT PRIMARY KEY, kind TEXT NOT NULL, source TEXT NOT NULL, "
             "unit_serial TEXT NOT NULL, station_host TEXT NOT NULL, tool_version TEXT NOT NULL, "
             "operator_name TEXT NOT NULL, site TEXT NOT NULL, order_number TEXT NOT NULL, "
             "started_utc TEXT NOT NULL, ended_utc TEXT, port TEXT NOT NULL, "
             "adapter TEXT NOT NULL, firmware_version INTEGER, target_file TEXT NOT NULL, "
             "target_hash TEXT NOT NULL, report_path TEXT NOT NULL, report_hash TEXT NOT NULL, "
             "backup_path TEXT NOT NULL, outcome TEXT NOT NULL, sent INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE blocks ("
                        "run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
                        "side TEXT NOT NULL, words TEXT NOT NULL, sha256 TEXT NOT NULL, "
                        "PRIMARY KEY (run_id, side))"),
         QStringLiteral("CREATE TABLE steps ("
                        "run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
                        "position INTEGER NOT NULL, name TEXT NOT NULL, outcome TEXT NOT NULL, "
                        "started_utc TEXT, milliseconds BIGINT NOT NULL, text TEXT NOT NULL, "
                        "step_values TEXT NOT NULL, PRIMARY KEY (run_id, position))")},
        // Version 2.
        {QStringLiteral("CREATE INDEX runs_by_serial ON runs (unit_serial)"),
         QStringLiteral("CREATE INDEX runs_by_start ON runs (started_utc)"),
         QStringLiteral("CREATE INDEX runs_unsent ON runs (sent)")},
    };
    return all;
}

bool hasVersionTable(QSqlDatabase& db, QString* error) {
    QSqlQuery query(db);
    const QString sql =
        isPostgres(db)
            ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_name = ? "
                             "AND table_schema = current_schema()")
            : QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!execBound(db, sql, {QStringLiteral("schema_version")}, error, &query) || !query.next()) {
        return false;
    }
    return query.value(0).toInt() > 0;
}

} // namespace

int recordsSchemaVersion(QSqlDatabase& db, QString* error) {
    QString why;
    if (!hasVersionTable(db, &why)) {
        if (!why.isEmpty()) {
            if (error) {
                *error = why;
            }
            return -1;
        }
        return 0;
    }
    QSqlQuery query(db);
    if (!execBound(db, QStringLiteral("SELECT max(version) FROM schema_version"), {}, error,
                   &query) ||
        !query.next()) {
        return -1;
    }
    return query.value(0).toInt();
}

bool migrateRecords(QSqlDatabase& db, int target, QString* error) {
    // Reading first spares a read-only database and a newer one any write.
    QString why;
    int version = recordsSchemaVersion(db, &why);
    if (version < 0) {
        *error = QStringLiteral("cannot read the schema version: ") + why;
        return false;
    }
    const auto newer = [&](int found) {
        *error = QStringLiteral("the records database has schema version %1, newer than this "
                                "program knows (%2): use a newer ZuvoTool")
                     .arg(found)
                     .arg(target);
        return false;
    };
    if (version > target) {
        return newer(version);
    }
    if (version == target) {
        return true;
    }
    WriteTransaction transaction(db);
    if (!transaction.ok()) {
        *error = QStringLiteral("cannot write the records database: ") + transaction.error();
        return false;
    }
    if (isPostgres(db) && !execBound(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                                     {qlonglong(0x7a75766f)}, error)) {
        return false;
    }
    // Another program may have migrated it meanwhile.
    version = recordsSchemaVersion(db, &why);
    if (version < 0) {
        *error = QStringLiteral("cannot read the schema version: ") + why;
        return false;
    }
    if (version > target) {
        return newer(version);
    }
    for (int next = version + 1; next <= target; ++next) {
        for (const QString& statement : migrations().at(std::size_t(next - 1))) {
            if (!execBound(db, statement, {}, &why)) {
                *error = QStringLiteral("cannot bring the records database to schema version "
                                        "%1: %2")
                             .arg(next)
                             .arg(why);
                return false;
            }
        }
    }
    if (!execBound(db, QStringLiteral("UPDATE schema_version SET version = ?"), {target}, &why) ||
        !transaction.commit(&why)) {
        *error = QStringLiteral("cannot write the records database: ") + why;
        return false;
    }
    return true;
}

} // namespace zuvo
