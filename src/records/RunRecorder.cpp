#include "records/RunRecorder.h"

#include "records/RecordStore.h"
#include "records/RecordsLocation.h"
#include "session/Settings.h"

#include <QUuid>

namespace zuvo {

struct RunRecorder::Parts {
    std::unique_ptr<RecordStore> local;
    std::optional<ServerAddress> address;
    std::unique_ptr<RecordStore> server; // none while it cannot be reached
    QString serverProblem;               // why it could not, the last time
    QStringList begunOnServer;

    // The server's connection, opened again when it was lost.
    RecordStore* server_() {
        if (!server && address) {
            server = RecordStore::openServer(*address, &serverProblem);
        }
        return server.get();
    }
    void dropServer(const QString& why) {
        server.reset();
        serverProblem = why;
    }
};

RunRecorder::RunRecorder() : parts_(std::make_unique<Parts>()) {}
RunRecorder::~RunRecorder() = default;

std::unique_ptr<RunRecorder> RunRecorder::open(const QString& dbOption, QString* error) {
    const RecordsLocation location = recordsLocation(dbOption, readRecordsDatabase());
    if (!location.error.isEmpty()) {
        *error = location.error;
        return nullptr;
    }
    std::unique_ptr<RunRecorder> recorder(new RunRecorder());
    Parts& parts = *recorder->parts_;
    parts.local = RecordStore::openFile(location.localFile, error);
    if (!parts.local) {
        return nullptr;
    }
    parts.address = location.server;
    if (parts.address) {
        bool reached = false;
        parts.server = RecordStore::openServer(*parts.address, &parts.serverProblem, &reached);
        // A server that answers but cannot take runs (a newer schema, no rights) is no passing
        // trouble: keeping runs locally for it would only hide it.
        if (!parts.server && reached) {
            *error = parts.serverProblem;
            return nullptr;
        }
    }
    return recorder;
}

QString RunRecorder::description() const {
    return parts_->address ? parts_->address->shownUrl() : parts_->local->name();
}

bool RunRecorder::hasServer() const {
    return parts_->address.has_value();
}

QString RunRecorder::begin(RunRecord& record, QString* error) {
    if (!record.startedUtc.isValid()) {
        record.startedUtc = QDateTime::currentDateTimeUtc();
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    if (RecordStore* server = parts_->server_()) {
        if (server->insertBegun(id, record, true, &why)) {
            parts_->begunOnServer << id;
            return id;
        }
        parts_->dropServer(why);
    }
    if (!parts_->local->insertBegun(id, record, !hasServer(), &why)) {
        if (error) {
            *error = why;
        }
        return {};
    }
    return id;
}

RecordResult RunRecorder::finish(const QString& begunId, const RunRecord& record) {
    const QString id =
        begunId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : begunId;
    RecordResult result{false, false, id, {}};
    QString why;
    if (parts_->begunOnServer.removeAll(id) > 0) {
        // Once more on a new connection when the old one was lost meanwhile.
        for (int attempt = 0; attempt < 2; ++attempt) {
            RecordStore* server = parts_->server_();
            if (!server) {
                break;
            }
            if (server->putRun(id, record, true, false, &why) == RecordStore::Put::Stored) {
                result.recorded = true;
                result.text = QStringLiteral("Recorded as run %1").arg(id);
                // Whatever waited locally goes along.
                if (unsentCount() > 0) {
                    const SyncResult synced = sync();
                    if (synced.sent > 0) {
                        result.text += QStringLiteral(" (%1 earlier run(s) sent)").arg(synced.sent);
                    }
                }
                return result;
            }
            parts_->dropServer(why);
        }
    }
    if (parts_->local->putRun(id, record, !hasServer(), false, &why) != RecordStore::Put::Stored) {
        result.text = QStringLiteral("Not recorded: %1").arg(why);
        return result;
    }
    result.recorded = true;
    if (!hasServer()) {
        result.text = QStringLiteral("Recorded as run %1").arg(id);
        return result;
    }
    sync();
    QString left;
    const auto unsent = parts_->local->unsentRuns(&left);
    result.pending = !unsent || unsent->contains(id);
    result.text =
        result.pending
            ? QStringLiteral("Recorded locally (server unreachable: %1), to be sent later with "
                             "\"zuvoctl records sync\": run %2")
                  .arg(parts_->serverProblem, id)
            : QStringLiteral("Recorded as run %1").arg(id);
    return result;
}

SyncResult RunRecorder::sync() {
    SyncResult result;
    QString why;
    if (!hasServer()) {
        result.ok = true;
        result.text = QStringLiteral("No records server is named: the runs stay in %1")
                          .arg(parts_->local->name());
        return result;
    }
    const auto unsent = parts_->local->unsentRuns(&why);
    if (!unsent) {
        result.text = QStringLiteral("cannot read %1: %2").arg(parts_->local->name(), why);
        return result;
    }
    result.left = int(unsent->size());
    RecordStore* server = unsent->isEmpty() ? nullptr : parts_->server_();
    for (const QString& id : *unsent) {
        if (!server) {
            break;
        }
        const auto run = parts_->local->run(id, &why);
        if (!run) {
            continue;
        }
        const RecordStore::Put put = server->putRun(id, run->record, true, true, &why);
        if (put == RecordStore::Put::Failed) {
            parts_->dropServer(why);
            break;
        }
        if (parts_->local->markSent(id, run->record.outcome, &why)) {
            --result.left;
            result.sent += put == RecordStore::Put::Stored ? 1 : 0;
        }
    }
    result.ok = result.left == 0;
    if (result.ok) {
        result.text = QStringLiteral("%1 run(s) sent to %2").arg(result.sent).arg(description());
    } else if (!parts_->server) {
        result.text = QStringLiteral("%1 run(s) sent; %2 left unsent (server unreachable: %3)")
                          .arg(result.sent)
                          .arg(result.left)
                          .arg(parts_->serverProblem);
    } else {
        result.text = QStringLiteral("%1 run(s) sent; %2 left unsent: %3")
                          .arg(result.sent)
                          .arg(result.left)
                          .arg(why);
    }
    return result;
}

RecordStore* RunRecorder::readingStore(QString* error) {
    if (!hasServer()) {
        return parts_->local.get();
    }
    RecordStore* server = parts_->server_();
    if (!server && error) {
        *error = QStringLiteral("the records server is unreachable: ") + parts_->serverProblem;
    }
    return server;
}

RecordStore& RunRecorder::localStore() {
    return *parts_->local;
}

int RunRecorder::unsentCount() {
    if (!hasServer()) {
        return 0;
    }
    QString why;
    const auto unsent = parts_->local->unsentRuns(&why);
    return unsent ? int(unsent->size()) : 0;
}

} // namespace zuvo
