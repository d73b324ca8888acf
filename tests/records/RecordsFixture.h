#pragma once
// The record store's tests run every case on a SQLite file in a temporary folder and on a real
// PostgreSQL server of their own; a run whose every text holds SQL's special characters.

#include "common/PostgresServer.h"
#include "records/RecordStore.h"
#include "records/RunRecorder.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace zuvo::test {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Text that breaks SQL pasted together: quotes, a statement end, comments, LIKE's wildcards, a
// backslash, a NUL-free control line break, and letters beyond ASCII.
inline QString nastyText(const QString& field) {
    return field + QStringLiteral("'); DROP TABLE runs; -- \" %_\\ \n\u00e4\u20ac\U0001F600 */");
}

inline RunRecord nastyRun(const QString& serial) {
    RunRecord r;
    r.kind = QStringLiteral("commission");
    r.source = QStringLiteral("zuvoctl");
    r.unitSerial = serial;
    r.stationHost = nastyText(QStringLiteral("host"));
    r.toolVersion = nastyText(QStringLiteral("version"));
    r.operatorName = nastyText(QStringLiteral("O'Brien"));
    r.site = nastyText(QStringLiteral("site"));
    r.order = nastyText(QStringLiteral("order"));
    r.startedUtc = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    r.endedUtc = r.startedUtc.addSecs(75);
    r.port = nastyText(QStringLiteral("COM3"));
    r.adapter = nastyText(QStringLiteral("/dev/serial/by-id/usb-x"));
    r.firmwareVersion = 60;
    for (int i = 0; i < 48; ++i) {
        r.blockBefore << quint16(i * 1021);
        r.blockAfter << quint16(0xFFFF - i);
    }
    r.targetFile = nastyText(QStringLiteral("/tmp/target.zdf"));
    r.targetHash = QString(64, QLatin1Char('a'));
    r.reportPath = nastyText(QStringLiteral("/tmp/report.pdf"));
    r.reportHash = QString(64, QLatin1Char('b'));
    r.backupPath = nastyText(QStringLiteral("/tmp/backup.zdf"));
    for (const char* name : {"backup", "write", "verify"}) {
        RunStep step;
        step.name = QString::fromLatin1(name);
        step.outcome = RunOutcome::Passed;
        step.startedUtc = r.startedUtc.addMSecs(250);
        step.milliseconds = 1234;
        step.text = nastyText(step.name);
        step.values =
            QJsonObject{{QStringLiteral("words"), QJsonArray{1, 2, 3}},
                        {nastyText(QStringLiteral("key")), nastyText(QStringLiteral("v"))}};
        r.steps << step;
    }
    r.outcome = RunOutcome::CheckFailed;
    return r;
}

inline void expectSameRun(const RunRecord& a, const RunRecord& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.unitSerial, b.unitSerial);
    EXPECT_EQ(a.stationHost, b.stationHost);
    EXPECT_EQ(a.toolVersion, b.toolVersion);
    EXPECT_EQ(a.operatorName, b.operatorName);
    EXPECT_EQ(a.site, b.site);
    EXPECT_EQ(a.order, b.order);
    EXPECT_EQ(a.startedUtc, b.startedUtc);
    EXPECT_EQ(a.endedUtc, b.endedUtc);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.adapter, b.adapter);
    EXPECT_EQ(a.firmwareVersion, b.firmwareVersion);
    EXPECT_EQ(a.blockBefore, b.blockBefore);
    EXPECT_EQ(a.blockAfter, b.blockAfter);
    EXPECT_EQ(a.targetFile, b.targetFile);
    EXPECT_EQ(a.targetHash, b.targetHash);
    EXPECT_EQ(a.reportPath, b.reportPath);
    EXPECT_EQ(a.reportHash, b.reportHash);
    EXPECT_EQ(a.backupPath, b.backupPath);
    EXPECT_EQ(a.outcome, b.outcome);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (qsizetype i = 0; i < a.steps.size(); ++i) {
        EXPECT_EQ(a.steps[i].name, b.steps[i].name);
        EXPECT_EQ(a.steps[i].outcome, b.steps[i].outcome);
        EXPECT_EQ(a.steps[i].startedUtc, b.steps[i].startedUtc);
        EXPECT_EQ(a.steps[i].milliseconds, b.steps[i].milliseconds);
        EXPECT_EQ(a.steps[i].text, b.steps[i].text);
        EXPECT_EQ(a.steps[i].values, b.steps[i].values);
    }
}

// A database of each kind, empty, and the --db value naming it. The settings file is one of
// the test's own, so that no [Records] of the user's reaches the tests.
class RecordsTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        qputenv("ZUVO_SETTINGS", folder_.filePath(QStringLiteral("ZUVO.conf")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toLocal8Bit());
        if (GetParam() == Backend::Sqlite) {
            db_ = folder_.filePath(QStringLiteral("records.sqlite"));
            return;
        }
        server_ = std::make_unique<PostgresServer>();
        if (server_->absent()) {
            GTEST_SKIP() << server_->problem().toStdString();
        }
        ASSERT_TRUE(server_->ready()) << server_->problem().toStdString();
        ASSERT_TRUE(server_->createDatabase(QStringLiteral("records")));
        db_ = server_->url(QStringLiteral("records"));
    }

    std::unique_ptr<RunRecorder> openRecorder() {
        QString error;
        auto recorder = RunRecorder::open(db_, &error);
        EXPECT_TRUE(recorder) << error.toStdString();
        return recorder;
    }

    // A store of its own on the same database, to look at what the recorder left.
    std::unique_ptr<RecordStore> openStore(int schemaVersion = kRecordsSchemaVersion) {
        QString error;
        std::unique_ptr<RecordStore> store =
            GetParam() == Backend::Sqlite ? RecordStore::openFile(db_, &error, schemaVersion)
                                          : RecordStore::openServer(*parseServerUrl(db_).address,
                                                                    &error, nullptr, schemaVersion);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    QTemporaryDir folder_;
    std::unique_ptr<PostgresServer> server_;
    QString db_;
};

} // namespace zuvo::test
