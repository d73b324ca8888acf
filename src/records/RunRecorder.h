#pragma once
// The front ends' one door to the record store. A recorder is opened from the --db value, else
// the settings' [Records] section, else the user's own SQLite file; with a server named, the
// local file keeps what the server could not take and sends it later, exactly once.
//
// A run: `begin` keeps it as "incomplete" (one transaction) and gives its id; `finish` keeps
// all of it (run, steps, blocks) in one transaction. Use a recorder on the thread that opened it.

#include "records/RunRecord.h"

#include <QString>

#include <memory>

namespace zuvo {

class RecordStore;

// How keeping a run went, in one line for stderr or the status bar.
struct RecordResult {
    bool recorded = false; // kept: on the server, or in the local file
    bool pending = false;  // kept in the local file only, to be sent to the server later
    QString runId;
    // "Recorded as run <id>", "Recorded locally (server unreachable: ...), to be sent later",
    // "Not recorded: <why>".
    QString text;
};

// What a sync sent.
struct SyncResult {
    bool ok = false; // every unsent run reached the server (or there is no server)
    int sent = 0;
    int left = 0; // still unsent
    QString text; // one line
};

class RunRecorder {
public:
    // The recorder for `dbOption` (a --db value: "postgresql://user:pass@host:port/db" with an
    // optional "?host=/socket/dir", or a SQLite file path; empty for the settings or the
    // default). Nothing when the store cannot be used (a malformed URL, a database file that
    // cannot be written, a schema newer than this program knows), with `error` saying why in
    // one line: a run must not start then. An unreachable server is no refusal: its runs are
    // kept locally.
    static std::unique_ptr<RunRecorder> open(const QString& dbOption, QString* error);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Keeps `record` as an incomplete run and gives its new id (a UUID); sets
    // `record.startedUtc` when it is not set. Empty when nothing could be kept, with `error`.
    QString begin(RunRecord& record, QString* error = nullptr);
    // Keeps the whole of run `id` (its outcome, steps and blocks as `record` holds them) in one
    // transaction; a run whose `begin` failed (empty id) is kept under a new id. Never throws.
    RecordResult finish(const QString& id, const RunRecord& record);
    // Sends the runs the local file holds unsent to the server; each once.
    SyncResult sync();

    // Where the runs go: the server's URL without its password, or the SQLite file.
    QString description() const;
    // True when runs go to a server (and the local file only keeps what it could not take).
    bool hasServer() const;

    // The store to list and read runs from: the server when one is named (nothing, with `error`,
    // while it cannot be reached), else the local file.
    RecordStore* readingStore(QString* error);
    // The local file, which with a server holds the runs not yet sent.
    RecordStore& localStore();
    // How many runs the local file holds unsent (0 without a server).
    int unsentCount();

private:
    RunRecorder();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace zuvo
