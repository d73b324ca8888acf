// zuvoctl commission as a line runs it: one cylinder against the wire it needs, and four at once
// against one alone.
#include "BenchFigure.h"

#include "sim/Simulator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace zuvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double ByteMs = 10 * 1000.0 / 9600;
// The test data ends when the controller has been silent this long (the window's pause).
constexpr double TestDataSilenceMs = 1728;

sim::SimOptions pacedStandingStill() {
    sim::SimOptions options;
    options.pace = true;
    options.rpm = 0;
    return options;
}

struct Station {
    std::vector<std::unique_ptr<sim::Simulator>> sims;
    QTemporaryDir folder;
    QString target;

    explicit Station(int cylinders) {
        for (int i = 0; i < cylinders; ++i) {
            sims.push_back(std::make_unique<sim::Simulator>(pacedStandingStill()));
            sims.back()->start();
        }
        target = folder.filePath("bench.ZDF");
        QFile file(target);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("[ZYLINDER]\nLENGTH=500\nGEAR=60\nDIRECTION=1\n[OUTPUT]\nHYSTERESIS=0.25\n"
                       "Funktion1=1\n[ANALOG]\nFunktion=517\n[ANLAUF]\nFunktion1=3082\n"
                       "Funktion2=9557\n[POSITION]\nPos1=100\nAnalog2=500\n");
        }
    }

    // Runs commission on the first `ports` simulators; the time from its start to its end and its
    // JSON, or a negative time when it failed.
    std::pair<double, QJsonObject> run(int ports, int round) {
        QString map;
        QStringList numbers;
        QStringList serials;
        for (int i = 0; i < ports; ++i) {
            map += QStringLiteral("%1%2=%3")
                       .arg(i == 0 ? QString() : QStringLiteral(","))
                       .arg(i + 1)
                       .arg(QString::fromStdString(sims[static_cast<std::size_t>(i)]->slavePath()));
            numbers << QString::number(i + 1);
            serials << QStringLiteral("B%1-%2").arg(round).arg(i + 1);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZUVO_PORTS", map);
        environment.insert("ZUVO_SETTINGS", folder.filePath("ZUVO.conf"));
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardErrorFile(QProcess::nullDevice());
        const auto start = Clock::now();
        process.start(QStringLiteral(ZUVOCTL),
                      {"commission", target, "--port", numbers.join(','), "--serial",
                       serials.join(','), "--report-dir", folder.path(), "--json"});
        if (!process.waitForFinished(5 * 60 * 1000) || process.exitCode() != 0) {
            std::fprintf(stderr, "zuvoctl commission on %d ports: status %d\n", ports,
                         process.exitCode());
            return {-1, {}};
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return {ms, QJsonDocument::fromJson(process.readAllStandardOutput()).object()};
    }
};

// The steps that talk to the controller, as the run timed them: the block read and its backup,
// the words and their acknowledges, the read-back, the sector words and the test data.
double wireStepsMs(const QJsonObject& run) {
    double ms = 0;
    for (const QJsonValue& step : run["steps"].toArray()) {
        if (step["name"].toString() != QLatin1String("report")) {
            ms += step["ms"].toDouble();
        }
    }
    return ms;
}

void singleFigure() {
    Station station(1);
    constexpr int Rounds = 3;
    double steps = 0;
    double whole = 0;
    double floorMs = 0;
    for (int round = 0; round < Rounds; ++round) {
        station.sims[0]->clearLog();
        const auto [ms, run] = station.run(1, round);
        if (ms < 0) {
            return;
        }
        whole += ms;
        steps += wireStepsMs(run);
        // Every byte both ways (requests, words, acknowledges, replies), then the silence that
        // ends the test data.
        std::size_t bytes = 0;
        for (const sim::Simulator::LineChunk& chunk : station.sims[0]->lineLog()) {
            bytes += chunk.bytes.size();
        }
        floorMs = static_cast<double>(bytes) * ByteMs + TestDataSilenceMs;
        if (round == 0) {
            std::printf("  %zu bytes on the line (block read, 36 words and acknowledges, "
                        "read-back, sector words,\n  test data) and the %.0f ms silence that "
                        "ends the test data\n",
                        bytes, TestDataSilenceMs);
        }
    }
    std::printf("  mean of %d runs; the whole process took %.1f ms (start, records, the report "
                "PDF)\n",
                Rounds, whole / Rounds);
    printFloorFigure("zuvoctl commission, steps", steps / Rounds, floorMs, 1.05);
}

void stationFigure() {
    Station station(4);
    constexpr int Rounds = 3;
    double alone = 1e12;
    double four = 1e12;
    for (int round = 0; round < Rounds; ++round) {
        const double one = station.run(1, 2 * round).first;
        const double all = station.run(4, 2 * round + 1).first;
        if (one < 0 || all < 0) {
            return;
        }
        alone = std::min(alone, one);
        four = std::min(four, all);
    }
    std::printf("  best of %d, whole processes: one cylinder %.1f ms, four at once %.1f ms\n",
                Rounds, alone, four);
    printFloorFigure("commission, 4 ports / 1 port", four, alone, 1.10);
}

RegisterFigure singleRegistration{
    "commission",
    "zuvoctl commission of one cylinder at 9600 baud: the steps that talk to the controller "
    "against the bytes they move and the test data's pause",
    singleFigure};
RegisterFigure stationRegistration{
    "commission-station",
    "zuvoctl commission of four simulated cylinders at once against one alone", stationFigure};

} // namespace

} // namespace zuvo::bench
