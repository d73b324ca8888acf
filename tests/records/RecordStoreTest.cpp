// A run kept and read back whole in each database, its texts bound and never pasted into SQL;
// the schema brought up from its first version, and a newer one refused untouched.

#include "RecordsFixture.h"

#include "records/RecordsSchema.h"
#include "records/RecordsSql.h"

#include <QSqlQuery>

namespace zuvo::test {

namespace {

int countOf(RecordStore& store, const QString& table) {
    QSqlQuery query(store.database());
    // The table names are the test's own constants.
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM ") + table));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

TEST_P(RecordsTest, ARunIsKeptIncompleteThenWholeWithEveryTextAsGiven) {
    auto recorder = openRecorder();
    ASSERT_TRUE(recorder);
    RunRecord record = nastyRun(nastyText(QStringLiteral("SN")));
    QString error;
    const QString id = recorder->begin(record, &error);
    ASSERT_FALSE(id.isEmpty()) << error.toStdString();

    auto store = openStore();
    ASSERT_TRUE(store);
    const auto begun = store->run(id, &error);
    ASSERT_TRUE(begun) << error.toStdString();
    EXPECT_EQ(begun->record.outcome, RunOutcome::Incomplete);
    EXPECT_TRUE(begun->record.steps.isEmpty());
    EXPECT_EQ(begun->record.operatorName, record.operatorName);

    const RecordResult result = recorder->finish(id, record);
    EXPECT_TRUE(result.recorded);
    EXPECT_FALSE(result.pending);
    EXPECT_EQ(result.text, QStringLiteral("Recorded as run ") + id);
    const auto kept = store->run(id, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    expectSameRun(kept->record, record);
    // Nothing was dropped or doubled by the texts.
    EXPECT_EQ(countOf(*store, QStringLiteral("runs")), 1);
    EXPECT_EQ(countOf(*store, QStringLiteral("steps")), 3);
    EXPECT_EQ(countOf(*store, QStringLiteral("blocks")), 2);

    // The filters and a shortened id take the texts literally too: "%" is no wildcard.
    const auto bySerial = store->runs({record.unitSerial, {}, {}}, &error);
    ASSERT_TRUE(bySerial);
    ASSERT_EQ(bySerial->size(), 1);
    EXPECT_EQ(bySerial->front().id, id);
    EXPECT_TRUE(store->runs({QStringLiteral("SN%"), {}, {}}, &error)->isEmpty());
    EXPECT_FALSE(store->run(QStringLiteral("%"), &error));
    EXPECT_TRUE(store->run(id.left(8), &error));
    const auto inRange = store->runs({{}, record.startedUtc, record.startedUtc.addSecs(1)}, &error);
    EXPECT_EQ(inRange->size(), 1);
    EXPECT_TRUE(store->runs({{}, record.startedUtc.addSecs(1), {}}, &error)->isEmpty());
}

TEST_P(RecordsTest, ARunWithNothingButItsKindIsKeptWithEmptyTexts) {
    auto recorder = openRecorder();
    ASSERT_TRUE(recorder);
    RunRecord record;
    record.kind = QStringLiteral("zero");
    record.steps << RunStep{};
    const QString begun = recorder->begin(record);
    const RecordResult result = recorder->finish(begun, record);
    ASSERT_TRUE(result.recorded) << result.text.toStdString();
    QString error;
    const auto kept = openStore()->run(result.runId, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    expectSameRun(kept->record, record);
}

TEST_P(RecordsTest, ATamperedBlockIsNotShownAsRecorded) {
    auto recorder = openRecorder();
    ASSERT_TRUE(recorder);
    RunRecord record = nastyRun(QStringLiteral("SN-1"));
    const QString begun = recorder->begin(record);
    const RecordResult result = recorder->finish(begun, record);
    ASSERT_TRUE(result.recorded) << result.text.toStdString();
    auto store = openStore();
    QString error;
    ASSERT_TRUE(execBound(store->database(),
                          QStringLiteral("UPDATE blocks SET words = ? WHERE side = ?"),
                          {QStringLiteral("0001"), QStringLiteral("after")}, &error));
    EXPECT_FALSE(store->run(result.runId, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not match its SHA-256")))
        << error.toStdString();
}

TEST_P(RecordsTest, AFirstVersionDatabaseIsUpgradedWithItsRuns) {
    QString id;
    {
        auto first = openStore(1);
        ASSERT_TRUE(first);
        QString error;
        EXPECT_EQ(recordsSchemaVersion(first->database(), &error), 1);
        id = QStringLiteral("00000000-0000-0000-0000-000000000001");
        ASSERT_EQ(first->putRun(id, nastyRun(QStringLiteral("SN-1")), true, false, &error),
                  RecordStore::Put::Stored)
            << error.toStdString();
    }
    auto recorder = openRecorder();
    ASSERT_TRUE(recorder);
    auto store = openStore();
    QString error;
    EXPECT_EQ(recordsSchemaVersion(store->database(), &error), kRecordsSchemaVersion);
    const auto kept = store->run(id, &error);
    ASSERT_TRUE(kept) << error.toStdString();
    expectSameRun(kept->record, nastyRun(QStringLiteral("SN-1")));
    // The second version's index is there.
    QSqlQuery query(store->database());
    ASSERT_TRUE(query.exec(GetParam() == Backend::Sqlite
                               ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                "type = 'index' AND name = 'runs_by_serial'")
                               : QStringLiteral("SELECT count(*) FROM pg_indexes WHERE "
                                                "indexname = 'runs_by_serial'")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}

TEST_P(RecordsTest, ANewerSchemaIsRefusedAndLeftUntouched) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        QString error;
        ASSERT_TRUE(execBound(store->database(),
                              QStringLiteral("UPDATE schema_version SET version = ?"),
                              {kRecordsSchemaVersion + 1}, &error));
    }
    QString error;
    EXPECT_FALSE(RunRecorder::open(db_, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer than this program knows")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n')));
    EXPECT_FALSE(error.contains(QString::fromUtf8(PostgresServer::kPassword)));
    // Looked at without the migration: nothing was written.
    QSqlDatabase raw = QSqlDatabase::addDatabase(
        GetParam() == Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
        QStringLiteral("raw"));
    if (GetParam() == Backend::Sqlite) {
        raw.setDatabaseName(db_);
    } else {
        const ServerAddress server = *parseServerUrl(db_).address;
        raw.setHostName(server.socketFolder);
        raw.setDatabaseName(server.database);
        raw.setUserName(server.user);
        raw.setPassword(server.password);
    }
    {
        ASSERT_TRUE(raw.open());
        EXPECT_EQ(recordsSchemaVersion(raw, &error), kRecordsSchemaVersion + 1);
        QSqlQuery query(raw);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM runs")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
        raw.close();
    }
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

INSTANTIATE_TEST_SUITE_P(Each, RecordsTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

} // namespace zuvo::test
