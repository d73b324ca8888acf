#pragma once
// One records database (a SQLite file or a PostgreSQL server) on a connection of its own,
// brought to the current schema when opened. Every value is a bound parameter; every run is
// written in one transaction.

#include "records/RecordsLocation.h"
#include "records/RecordsSchema.h"
#include "records/RunRecord.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

namespace zuvo {

struct StoredRun {
    QString id;
    RunRecord record;
    bool sent = true; // false: kept locally, not yet on the server
};

struct RunFilter {
    QString serial;  // empty: every unit
    QDateTime since; // invalid: no bound
    QDateTime until; // exclusive; invalid: no bound
};

class RecordStore {
public:
    // A SQLite file (its folder made when missing), WAL and a busy timeout, so that several
    // programs record into it at once. Nothing when it cannot be written, with `error`.
    // `reached` tells whether the database answered (so that the failure is its schema or
    // rights, not the way to it).
    static std::unique_ptr<RecordStore> openFile(const QString& path, QString* error,
                                                 int schemaVersion = kRecordsSchemaVersion);
    static std::unique_ptr<RecordStore> openServer(const ServerAddress& server, QString* error,
                                                   bool* reached = nullptr,
                                                   int schemaVersion = kRecordsSchemaVersion);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // The file's path or the server's URL without password.
    const QString& name() const { return name_; }

    // A new run row marked incomplete.
    bool insertBegun(const QString& id, const RunRecord& record, bool sent, QString* error);

    enum class Put { Stored, AlreadyThere, Failed };
    // Run `id` whole (row, steps, blocks), in place of what is kept of it; with `onlyOnce`, a run
    // kept here complete already stays as it is (AlreadyThere), and so does an incomplete one
    // when `record` is incomplete too: sending twice stores once.
    Put putRun(const QString& id, const RunRecord& record, bool sent, bool onlyOnce,
               QString* error);

    // The runs (without steps and blocks) in order of their start.
    std::optional<QList<StoredRun>> runs(const RunFilter& filter, QString* error);
    // The run whose id is `id` or starts with it, in full; nothing when none or several do.
    std::optional<StoredRun> run(const QString& id, QString* error);
    // The runs not yet sent, in order of their start.
    std::optional<QStringList> unsentRuns(QString* error);
    // Marks run `id` sent when its outcome is still `outcome` (a run completed meanwhile is news).
    bool markSent(const QString& id, RunOutcome outcome, QString* error);

    // The connection, for the tests' look at the tables.
    QSqlDatabase& database() { return db_; }

private:
    RecordStore(QSqlDatabase db, QString name);
    bool loadDetails(StoredRun& run, QString* error);
    QSqlDatabase db_;
    QString name_;
};

} // namespace zuvo
