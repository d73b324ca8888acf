/*
 * Keeps run records in an SQLite file or on a PostgreSQL server through Qt SQL. openFile and
 * openServer register a connection under a fresh name, and opened() opens it, turns on WAL for
 * SQLite and migrates the schema; the RecordStore then owns that connection until its destructor
 * removes it. Writes run inside a WriteTransaction: insertBegun records a run as begun, putRun
 * stores the whole run with its steps and blocks, and markSent flags it. runs, run and unsentRuns
 * read records back, and run also loads steps and blocks, refusing a block whose SHA-256 does not
 * match.
 */
#include "records/RecordStore.h"

#include "records/RecordsSql.h"
#include "records/RunFields.h"
#include "records/RunOrigin.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace zuvo {

namespace {

// How long a program waits for another that holds the records file.
constexpr int kBusyWaitMs = 10000;

// The 21 columns, in the order runValues binds them and runOfRow reads them by index; all three
// must change together.
const QString kRunColumns = QStringLiteral(
    "id, kind, source, unit_serial, station_host, tool_version, operator_name, site, "
    "order_number, started_utc, ended_utc, port, adapter, firmware_version, target_file, "
    "target_hash, report_path, report_hash, backup_path, outcome, sent");

// The atomic counter gives every store its own Qt connection name, even when stores are opened on
// several threads, so one store never replaces another's connection.
QString connectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("zuvo-records-%1").arg(next++);
}

// An empty text binds as a typed null, so the column stores NULL rather than an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// A text column that is never NULL: Qt binds a null QString as NULL.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// The values follow kRunColumns order, one per placeholder; a missing firmware version becomes a
// NULL int, and sent is stored as 1 or 0.
QVariantList runValues(const QString& id, const RunRecord& r, bool sent) {
    return {id,
            text(r.kind),
            text(r.source),
            text(r.unitSerial),
            text(r.stationHost),
            text(r.toolVersion),
            text(r.operatorName),
            text(r.site),
            text(r.order),
            utcText(r.startedUtc),
            textOrNull(utcText(r.endedUtc)),
            text(r.port),
            text(r.adapter),
            r.firmwareVersion ? QVariant(int(*r.firmwareVersion))
                              : QVariant(QMetaType::fromType<int>()),
            text(r.targetFile),
            text(r.targetHash),
            text(r.reportPath),
            text(r.reportHash),
            text(r.backupPath),
            outcomeName(r.outcome),
            sent ? 1 : 0};
}

// Reads the columns by their place in kRunColumns. A NULL firmware version leaves the optional
// empty, and an outcome name that is not recognised is read as Incomplete.
StoredRun runOfRow(const QSqlQuery& q) {
    StoredRun run;
    RunRecord& r = run.record;
    run.id = q.value(0).toString();
    r.kind = q.value(1).toString();
    r.source = q.value(2).toString();
    r.unitSerial = q.value(3).toString();
    r.stationHost = q.value(4).toString();
    r.toolVersion = q.value(5).toString();
    r.operatorName = q.value(6).toString();
    r.site = q.value(7).toString();
    r.order = q.value(8).toString();
    r.startedUtc = utcOfText(q.value(9).toString());
    r.endedUtc = utcOfText(q.value(10).toString());
    r.port = q.value(11).toString();
    r.adapter = q.value(12).toString();
    if (!q.value(13).isNull()) {
        r.firmwareVersion = std::uint8_t(q.value(13).toInt());
    }
    r.targetFile = q.value(14).toString();
    r.targetHash = q.value(15).toString();
    r.reportPath = q.value(16).toString();
    r.reportHash = q.value(17).toString();
    r.backupPath = q.value(18).toString();
    r.outcome = outcomeOfName(q.value(19).toString()).value_or(RunOutcome::Incomplete);
    run.sent = q.value(20).toInt() != 0;
    return run;
}

// Runs `statement`, asked again while another program holds the file. Switching to WAL takes
// the file for itself a moment, and SQLite answers that busy at once instead of waiting.
bool execWhileBusy(QSqlQuery& query, const QString& statement) {
    const QDeadlineTimer deadline(kBusyWaitMs);
    while (!query.exec(statement)) {
        const QString code = query.lastError().nativeErrorCode();
        // These are SQLite's busy and locked result codes. Any other error fails at once; these
        // two are retried every 10 ms until the 10 s deadline.
        const bool busy = code == QLatin1String("5") || code == QLatin1String("6");
        if (!busy || deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// Opens `db` and brings it to the schema; the connection is removed again on failure.
std::unique_ptr<QSqlDatabase> opened(const QString& name, int schemaVersion, const QString& what,
                                     QString* error, bool* reached = nullptr) {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    QString why;
    bool ok = db.open();
    if (reached) {
        *reached = ok;
    }
    if (!ok) {
        why = QStringLiteral("cannot open %1: %2").arg(what, sqlErrorText(db.lastError()));
    }
    if (ok && !isPostgres(db)) {
        QSqlQuery query(db);
        // WAL lets readers go on beside a writer; NORMAL is safe with it.
        ok = execWhileBusy(query, QStringLiteral("PRAGMA journal_mode=WAL")) &&
             query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (!ok) {
            why = QStringLiteral("cannot write %1: %2").arg(what, sqlErrorText(query.lastError()));
        }
    }
    if (ok && !migrateRecords(db, schemaVersion, &why)) {
        why = what + QStringLiteral(": ") + why;
        ok = false;
    }
    // The local handle is dropped before removeDatabase, as Qt expects no QSqlDatabase to still
    // refer to a connection it removes.
    if (!ok) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (error) {
            *error = why;
        }
        return nullptr;
    }
    // On success the caller receives a copy of the open handle, which the new RecordStore keeps.
    return std::make_unique<QSqlDatabase>(db);
}

} // namespace

RecordStore::RecordStore(QSqlDatabase db, QString name)
    : db_(std::move(db)), name_(std::move(name)) {}

// Same order as on a failed open: close, let go of the handle, then remove the connection by its
// name.
RecordStore::~RecordStore() {
    const QString connection = db_.connectionName();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

std::unique_ptr<RecordStore> RecordStore::openFile(const QString& path, QString* error,
                                                   int schemaVersion) {
    const QString what = QStringLiteral("the records file %1").arg(path);
    const QFileInfo info(path);
    // The parent folder is made first, so SQLite can create the file there.
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot write %1: its folder cannot be made").arg(what);
        return nullptr;
    }
    if (info.isDir()) {
        *error = QStringLiteral("cannot write %1: it is a folder").arg(what);
        return nullptr;
    }
    const QString connection = connectionName();
    {
        // Kept in its own scope so this handle is gone before opened looks the connection up
        // again. The busy timeout lets SQLite wait for ordinary locks on its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
    }
    auto ready = opened(connection, schemaVersion, what, error);
    if (!ready) {
        return nullptr;
    }
    return std::unique_ptr<RecordStore>(new RecordStore(*ready, path));
}

std::unique_ptr<RecordStore> RecordStore::openServer(const ServerAddress& server, QString* error,
                                                     bool* reached, int schemaVersion) {
    const QString connection = connectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        // A socket folder, when one is given, takes the place of the host name.
        db.setHostName(server.socketFolder.isEmpty() ? server.host : server.socketFolder);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        db.setUserName(server.user);
        db.setPassword(server.password);
        // connect_timeout limits the wait for an unreachable server to 5 s.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    auto ready =
        opened(connection, schemaVersion,
               QStringLiteral("the records server %1").arg(server.shownUrl()), error, reached);
    if (!ready) {
        return nullptr;
    }
    return std::unique_ptr<RecordStore>(new RecordStore(*ready, server.shownUrl()));
}

bool RecordStore::insertBegun(const QString& id, const RunRecord& record, bool sent,
                              QString* error) {
    // Whatever the record says, it is stored as incomplete with no end time; its steps and blocks
    // are not written here.
    RunRecord begun = record;
    begun.outcome = RunOutcome::Incomplete;
    begun.endedUtc = QDateTime();
    WriteTransaction transaction(db_);
    if (!transaction.ok()) {
        *error = transaction.error();
        return false;
    }
    return execBound(db_,
                     QStringLiteral("INSERT INTO runs (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(kRunColumns),
                     runValues(id, begun, sent), error) &&
           transaction.commit(error);
}

RecordStore::Put RecordStore::putRun(const QString& id, const RunRecord& record, bool sent,
                                     bool onlyOnce, QString* error) {
    WriteTransaction transaction(db_);
    if (!transaction.ok()) {
        *error = transaction.error();
        return Put::Failed;
    }
    // With onlyOnce, an existing row is kept when its outcome is complete or the new record is
    // itself incomplete, and the caller gets AlreadyThere. Only a stored incomplete run is
    // replaced by a finished one. The transaction is still committed, to end it.
    if (onlyOnce) {
        QSqlQuery found(db_);
        if (!execBound(db_, QStringLiteral("SELECT outcome FROM runs WHERE id = ?"), {id}, error,
                       &found)) {
            return Put::Failed;
        }
        if (found.next()) {
            const bool keptComplete =
                found.value(0).toString() != outcomeName(RunOutcome::Incomplete);
            if (keptComplete || record.outcome == RunOutcome::Incomplete) {
                return transaction.commit(error) ? Put::AlreadyThere : Put::Failed;
            }
        }
    }
    // Otherwise the run is replaced whole: its steps and blocks are deleted first, then the row,
    // and everything is inserted again.
    const QVariantList key{id};
    bool ok = execBound(db_, QStringLiteral("DELETE FROM steps WHERE run_id = ?"), key, error) &&
              execBound(db_, QStringLiteral("DELETE FROM blocks WHERE run_id = ?"), key, error) &&
              execBound(db_, QStringLiteral("DELETE FROM runs WHERE id = ?"), key, error) &&
              execBound(db_,
                        QStringLiteral("INSERT INTO runs (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(kRunColumns),
                        runValues(id, record, sent), error);
    // Each step's index becomes its position, which loadDetails orders by; the step's values are
    // stored as compact JSON text.
    for (qsizetype i = 0; ok && i < record.steps.size(); ++i) {
        const RunStep& step = record.steps[i];
        ok = execBound(
            db_,
            QStringLiteral("INSERT INTO steps (run_id, position, name, outcome, "
                           "started_utc, milliseconds, text, step_values) VALUES (?, "
                           "?, ?, ?, ?, ?, ?, ?)"),
            {id, int(i), text(step.name), outcomeName(step.outcome),
             textOrNull(utcText(step.startedUtc)), step.milliseconds, text(step.text),
             QString::fromUtf8(QJsonDocument(step.values).toJson(QJsonDocument::Compact))},
            error);
    }
    // An empty block is skipped rather than stored, and counts as success.
    const auto putBlock = [&](const QString& side, const QVector<quint16>& words) {
        return words.isEmpty() ||
               execBound(db_,
                         QStringLiteral("INSERT INTO blocks (run_id, side, words, sha256) VALUES "
                                        "(?, ?, ?, ?)"),
                         {id, side, blockWordsText(words), blockHash(words)}, error);
    };
    ok = ok && putBlock(QStringLiteral("before"), record.blockBefore) &&
         putBlock(QStringLiteral("after"), record.blockAfter);
    // Any failed statement skips the commit, and the result is Failed.
    return ok && transaction.commit(error) ? Put::Stored : Put::Failed;
}

std::optional<QList<StoredRun>> RecordStore::runs(const RunFilter& filter, QString* error) {
    // 1 = 1 lets each filter append its own AND clause. since is inclusive and until exclusive,
    // both compared on the stored UTC text.
    QString sql = QStringLiteral("SELECT %1 FROM runs WHERE 1 = 1").arg(kRunColumns);
    QVariantList values;
    if (!filter.serial.isEmpty()) {
        sql += QStringLiteral(" AND unit_serial = ?");
        values << filter.serial;
    }
    if (filter.since.isValid()) {
        sql += QStringLiteral(" AND started_utc >= ?");
        values << utcText(filter.since);
    }
    if (filter.until.isValid()) {
        sql += QStringLiteral(" AND started_utc < ?");
        values << utcText(filter.until);
    }
    sql += QStringLiteral(" ORDER BY started_utc, id");
    QSqlQuery query(db_);
    if (!execBound(db_, sql, values, error, &query)) {
        return std::nullopt;
    }
    QList<StoredRun> found;
    while (query.next()) {
        found << runOfRow(query);
    }
    return found;
}

std::optional<StoredRun> RecordStore::run(const QString& id, QString* error) {
    QSqlQuery query(db_);
    // A prefix, as the listing shows ids cut short; its LIKE wildcards are taken literally.
    QString pattern = id;
    // Backslashes are doubled first, so the escapes added for % and _ are not doubled themselves.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // Rows come in id order, so an exact id sorts before every longer id it prefixes and ends the
    // loop as the only match. With runs ab12 and ab123, "ab12" finds one run, while "ab1" names 2
    // runs and is refused.
    if (!execBound(db_,
                   QStringLiteral("SELECT %1 FROM runs WHERE id = ? OR id LIKE ? ESCAPE '\\' "
                                  "ORDER BY id")
                       .arg(kRunColumns),
                   {id, pattern + QLatin1Char('%')}, error, &query)) {
        return std::nullopt;
    }
    QList<StoredRun> found;
    while (query.next()) {
        found << runOfRow(query);
        if (found.back().id == id) {
            found = {found.back()};
            break;
        }
    }
    if (found.size() != 1) {
        *error =
            found.isEmpty()
                ? QStringLiteral("no run %1 in %2").arg(id, name_)
                : QStringLiteral("%1 names %2 runs: give more of the id").arg(id).arg(found.size());
        return std::nullopt;
    }
    StoredRun run = found.front();
    // Only the one run found has its steps and blocks loaded.
    if (!loadDetails(run, error)) {
        return std::nullopt;
    }
    return run;
}

bool RecordStore::loadDetails(StoredRun& run, QString* error) {
    QSqlQuery steps(db_);
    if (!execBound(db_,
                   QStringLiteral("SELECT name, outcome, started_utc, milliseconds, text, "
                                  "step_values FROM steps WHERE run_id = ? ORDER BY position"),
                   {run.id}, error, &steps)) {
        return false;
    }
    while (steps.next()) {
        RunStep step;
        step.name = steps.value(0).toString();
        step.outcome = outcomeOfName(steps.value(1).toString()).value_or(RunOutcome::Incomplete);
        step.startedUtc = utcOfText(steps.value(2).toString());
        step.milliseconds = steps.value(3).toLongLong();
        step.text = steps.value(4).toString();
        // Text that is not a JSON object gives an empty object.
        step.values = QJsonDocument::fromJson(steps.value(5).toString().toUtf8()).object();
        run.record.steps << step;
    }
    QSqlQuery blocks(db_);
    if (!execBound(db_, QStringLiteral("SELECT side, words, sha256 FROM blocks WHERE run_id = ?"),
                   {run.id}, error, &blocks)) {
        return false;
    }
    while (blocks.next()) {
        // Any side other than before is taken as after.
        const QString side = blocks.value(0).toString();
        const auto words = blockWordsOfText(blocks.value(1).toString());
        // A block is only worth keeping when it is the one recorded.
        if (!words || blockHash(*words) != blocks.value(2).toString()) {
            *error =
                QStringLiteral("run %1: the block %2 does not match its SHA-256").arg(run.id, side);
            return false;
        }
        (side == QLatin1String("before") ? run.record.blockBefore : run.record.blockAfter) = *words;
    }
    return true;
}

std::optional<QStringList> RecordStore::unsentRuns(QString* error) {
    QSqlQuery query(db_);
    // Unsent runs come oldest first, ordered by start time and then by id.
    if (!execBound(db_,
                   QStringLiteral("SELECT id FROM runs WHERE sent = ? ORDER BY started_utc, id"),
                   {0}, error, &query)) {
        return std::nullopt;
    }
    QStringList ids;
    while (query.next()) {
        ids << query.value(0).toString();
    }
    return ids;
}

bool RecordStore::markSent(const QString& id, RunOutcome outcome, QString* error) {
    WriteTransaction transaction(db_);
    if (!transaction.ok()) {
        *error = transaction.error();
        return false;
    }
    // The outcome condition leaves sent at 0 when the stored outcome is no longer the one given,
    // so such a run stays in unsentRuns.
    return execBound(db_, QStringLiteral("UPDATE runs SET sent = ? WHERE id = ? AND outcome = ?"),
                     {1, id, outcomeName(outcome)}, error) &&
           transaction.commit(error);
}

} // namespace zuvo
