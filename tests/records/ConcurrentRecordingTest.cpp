// Two programs recording into one database at once: every run is there once, whole, with its
// own steps and blocks.

#include "RecordsFixture.h"

#include <QProcess>

#include <set>

namespace zuvo::test {

TEST_P(RecordsTest, TwoProgramsRecordingAtOnceLoseAndMixNothing) {
    constexpr int kRuns = 15;
    QProcess first;
    QProcess second;
    for (auto [process, tag] : {std::pair{&first, "A"}, std::pair{&second, "B"}}) {
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZUVO_RECORD_RUNS),
                       {db_, QString::fromLatin1(tag), QString::number(kRuns)});
    }
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    QString error;
    const auto runs = store->runs({}, &error);
    ASSERT_TRUE(runs) << error.toStdString();
    EXPECT_EQ(runs->size(), 2 * kRuns);
    std::set<QString> serials;
    for (const StoredRun& listed : *runs) {
        const auto run = store->run(listed.id, &error);
        ASSERT_TRUE(run) << error.toStdString();
        serials.insert(run->record.unitSerial);
        EXPECT_EQ(run->record.outcome, RunOutcome::Passed);
        ASSERT_EQ(run->record.steps.size(), 4);
        for (const RunStep& step : run->record.steps) {
            EXPECT_EQ(step.text, run->record.unitSerial);
        }
        ASSERT_EQ(run->record.blockBefore.size(), 48);
        EXPECT_EQ(run->record.blockBefore[1], quint16(qHash(run->record.unitSerial) + 1));
    }
    EXPECT_EQ(serials.size(), std::size_t(2 * kRuns));
}

} // namespace zuvo::test
