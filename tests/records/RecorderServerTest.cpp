// A server that goes away mid-run, that refuses the password or cannot be reached: the run is
// kept locally, said so, and sent once when the server is back. URLs and paths that cannot be
// used are refused before a run starts.

#include "RecordsFixture.h"

#include "common/ScratchFile.h"
#include "common/Ser2netServer.h"
#include "records/RecordsLocation.h"

namespace zuvo::test {

namespace {

class ServerRecordsTest : public RecordsTest {};

int serverRunsWithId(RecordStore& server, const QString& id) {
    QString error;
    const auto all = server.runs({}, &error);
    EXPECT_TRUE(all) << error.toStdString();
    return all ? int(std::count_if(all->begin(), all->end(),
                                   [&](const StoredRun& run) { return run.id == id; }))
               : -1;
}

} // namespace

TEST_P(ServerRecordsTest, AServerStoppedMidRunGetsTheRunOnceWhenBack) {
    auto recorder = openRecorder();
    ASSERT_TRUE(recorder);
    RunRecord record = nastyRun(QStringLiteral("SN-7"));
    QString error;
    const QString id = recorder->begin(record, &error);
    ASSERT_FALSE(id.isEmpty()) << error.toStdString();

    server_->stop();
    const RecordResult result = recorder->finish(id, record);
    EXPECT_TRUE(result.recorded);
    EXPECT_TRUE(result.pending);
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("Recorded locally (server unreachable: ")))
        << result.text.toStdString();
    EXPECT_EQ(recorder->unsentCount(), 1);
    const auto local = recorder->localStore().run(id, &error);
    ASSERT_TRUE(local) << error.toStdString();
    expectSameRun(local->record, record);
    EXPECT_FALSE(recorder->sync().ok);

    ASSERT_TRUE(server_->start()) << server_->problem().toStdString();
    // The next run sends the waiting one along.
    RunRecord next = nastyRun(QStringLiteral("SN-8"));
    const QString nextBegun = recorder->begin(next);
    const RecordResult nextResult = recorder->finish(nextBegun, next);
    EXPECT_FALSE(nextResult.pending) << nextResult.text.toStdString();
    EXPECT_EQ(recorder->unsentCount(), 0);
    const SyncResult again = recorder->sync();
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.sent, 0);

    auto server = openStore();
    ASSERT_TRUE(server);
    EXPECT_EQ(serverRunsWithId(*server, id), 1);
    const auto kept = server->run(id, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    expectSameRun(kept->record, record);
    EXPECT_EQ(server->runs({}, &error)->size(), 2);
}

TEST_P(ServerRecordsTest, ARunThatNeverReachedTheServerIsSentBySync) {
    server_->stop();
    // Opening does not need the server: its runs are kept locally.
    auto recorder = openRecorder();
    ASSERT_TRUE(recorder);
    RunRecord record = nastyRun(QStringLiteral("SN-9"));
    QString error;
    const QString id = recorder->begin(record, &error);
    ASSERT_FALSE(id.isEmpty()) << error.toStdString();
    EXPECT_EQ(recorder->localStore().run(id, &error)->record.outcome, RunOutcome::Incomplete);
    EXPECT_TRUE(recorder->finish(id, record).pending);

    ASSERT_TRUE(server_->start()) << server_->problem().toStdString();
    // Another program syncs the same file: each run still reaches the server once.
    QString openError;
    auto other = RunRecorder::open(db_, &openError);
    ASSERT_TRUE(other) << openError.toStdString();
    const SyncResult synced = other->sync();
    EXPECT_TRUE(synced.ok) << synced.text.toStdString();
    EXPECT_EQ(synced.sent, 1);
    EXPECT_EQ(recorder->sync().sent, 0);
    auto server = openStore();
    EXPECT_EQ(serverRunsWithId(*server, id), 1);
    expectSameRun(server->run(id, &error)->record, record);
}

TEST_P(ServerRecordsTest, AWrongPasswordOrAnUnreachableHostKeepsTheRunLocally) {
    const quint16 closedPort = freeLoopbackPorts(1).at(0);
    const QString wrongPassword = QStringLiteral("not-the-password");
    for (const QString& url : {server_->url(QStringLiteral("records"), wrongPassword),
                               QStringLiteral("postgresql://zuvo:%1@127.0.0.1:%2/records")
                                   .arg(wrongPassword)
                                   .arg(closedPort)}) {
        SCOPED_TRACE(url.toStdString());
        QString error;
        auto recorder = RunRecorder::open(url, &error);
        ASSERT_TRUE(recorder) << error.toStdString();
        RunRecord record = nastyRun(QStringLiteral("SN-1"));
        const QString begun = recorder->begin(record);
        const RecordResult result = recorder->finish(begun, record);
        EXPECT_TRUE(result.recorded);
        EXPECT_TRUE(result.pending);
        EXPECT_TRUE(
            result.text.startsWith(QStringLiteral("Recorded locally (server unreachable: ")))
            << result.text.toStdString();
        EXPECT_FALSE(result.text.contains(wrongPassword));
        EXPECT_FALSE(result.text.contains(QLatin1Char('\n')));
        EXPECT_TRUE(recorder->localStore().run(result.runId, &error));
    }
}

INSTANTIATE_TEST_SUITE_P(Server, ServerRecordsTest, testing::Values(Backend::Postgres),
                         backendName);

TEST(RecordsLocationTest, ServerUrlsAreReadStrictly) {
    const auto good =
        parseServerUrl(QStringLiteral("postgresql://line%40a:p%3Ass%2Fw@db.plant:6543/records"));
    ASSERT_TRUE(good.address) << good.error.toStdString();
    EXPECT_EQ(good.address->user, QStringLiteral("line@a"));
    EXPECT_EQ(good.address->password, QStringLiteral("p:ss/w"));
    EXPECT_EQ(good.address->host, QStringLiteral("db.plant"));
    EXPECT_EQ(good.address->port, 6543);
    EXPECT_EQ(good.address->database, QStringLiteral("records"));
    EXPECT_FALSE(good.address->shownUrl().contains(QStringLiteral("p:ss")));

    const auto socket = parseServerUrl(QStringLiteral("postgres://u@/records?host=/run/pg"));
    ASSERT_TRUE(socket.address) << socket.error.toStdString();
    EXPECT_EQ(socket.address->socketFolder, QStringLiteral("/run/pg"));
    EXPECT_EQ(parseServerUrl(QStringLiteral("postgresql://u@[::1]/r")).address->host,
              QStringLiteral("::1"));
    EXPECT_EQ(parseServerUrl(QStringLiteral("postgresql://u@h/r")).address->port, 5432);

    for (const char* bad :
         {"postgresql://", "postgresql://u:p@host", "postgresql://u:p@host/",
          "postgresql://u:p@host:abc/db", "postgresql://u:p@host:0/db",
          "postgresql://u:p@host:99999/db", "postgresql://u@host/db/x",
          "postgresql://u@host/db?sslmode=disable", "postgresql://u@/db?host=relative",
          "postgresql://u@/db", "postgresql://u:p@ho st/db", "postgresql://u@host/db#x",
          "postgresql://u@host/db\n"}) {
        SCOPED_TRACE(bad);
        const auto parse = parseServerUrl(QString::fromLatin1(bad));
        EXPECT_FALSE(parse.address);
        EXPECT_TRUE(parse.error.startsWith(QStringLiteral("unusable database URL: ")));
        EXPECT_FALSE(parse.error.contains(QLatin1Char('\n')));
    }
}

TEST(RecordsLocationTest, ADatabaseThatCannotBeWrittenOrUsedIsRefusedSayingWhy) {
    QTemporaryDir folder;
    qputenv("ZUVO_SETTINGS", folder.filePath(QStringLiteral("ZUVO.conf")).toLocal8Bit());
    writeScratchFile(folder.filePath(QStringLiteral("file")), "not a folder");
    QDir(folder.path()).mkdir(QStringLiteral("folder.sqlite"));
    writeScratchFile(folder.filePath(QStringLiteral("junk.sqlite")), QByteArray(4096, 'x'));
    const struct {
        QString db;
        QString says;
    } cases[] = {
        {folder.filePath(QStringLiteral("file/records.sqlite")), QStringLiteral("cannot be made")},
        {folder.filePath(QStringLiteral("folder.sqlite")), QStringLiteral("it is a folder")},
        {folder.filePath(QStringLiteral("junk.sqlite")), QStringLiteral("junk.sqlite")},
        {QStringLiteral("postgresql://u:secret@host:port/db"),
         QStringLiteral("unusable database URL")},
        {QStringLiteral("mysql://u:secret@host/db"), QStringLiteral("unusable database")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db.toStdString());
        QString error;
        EXPECT_FALSE(RunRecorder::open(c.db, &error));
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        EXPECT_FALSE(error.contains(QStringLiteral("secret")));
    }
    // The settings' [Records] is taken when --db is not given.
    writeScratchFile(folder.filePath(QStringLiteral("ZUVO.conf")),
                     "[Records]\nDatabase=postgresql://u:secret@/db?host=relative\n");
    QString error;
    EXPECT_FALSE(RunRecorder::open(QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("socket folder"))) << error.toStdString();
}

} // namespace zuvo::test
