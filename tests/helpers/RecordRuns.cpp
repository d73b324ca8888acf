// Records COUNT runs into the database DB, each with the unit serial TAG-i and steps and blocks
// of its own, as a station would; the record store's tests start several at once. Exit 0 when
// every run was recorded (on the server where there is one).

#include "records/RunOrigin.h"
#include "records/RunRecorder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: zuvo_record_runs DB TAG COUNT\n");
        return 2;
    }
    QString error;
    auto recorder = zuvo::RunRecorder::open(arguments[1], &error);
    if (!recorder) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString& tag = arguments[2];
    const int count = arguments[3].toInt();
    for (int i = 0; i < count; ++i) {
        const QString serial = QStringLiteral("%1-%2").arg(tag).arg(i);
        zuvo::RunRecord record =
            zuvo::newRunRecord(QStringLiteral("commission"), QStringLiteral("zuvoctl"),
                               QStringLiteral("t"), 3, QString(), 60);
        record.unitSerial = serial;
        const QString id = recorder->begin(record, &error);
        if (id.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        for (int k = 0; k < 48; ++k) {
            record.blockBefore << quint16(qHash(serial) + k);
            record.blockAfter << quint16(qHash(serial) - k);
        }
        for (int step = 0; step < 4; ++step) {
            zuvo::RunStep s;
            s.name = QStringLiteral("step%1").arg(step);
            s.outcome = zuvo::RunOutcome::Passed;
            s.text = serial;
            record.steps << s;
        }
        record.outcome = zuvo::RunOutcome::Passed;
        record.endedUtc = QDateTime::currentDateTimeUtc();
        const zuvo::RecordResult result = recorder->finish(id, record);
        if (!result.recorded || result.pending) {
            std::fprintf(stderr, "%s\n", qPrintable(result.text));
            return 1;
        }
    }
    return 0;
}
