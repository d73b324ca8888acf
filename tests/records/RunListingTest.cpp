// The listing's CSV and the dates its filters take.

#include "records/RunListing.h"

#include <gtest/gtest.h>

namespace zuvo {

TEST(RunListingTest, CsvQuotesWhatNeedsItAndKeepsFormulasText) {
    StoredRun run;
    run.id = QStringLiteral("id-1");
    run.record.startedUtc = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
    run.record.kind = QStringLiteral("write");
    run.record.unitSerial = QStringLiteral("A,\"B\"\nC");
    run.record.operatorName = QStringLiteral("=HYPERLINK(\"x\")");
    run.record.stationHost = QStringLiteral("M\u00fcller");
    run.record.port = QStringLiteral("-3");
    const QByteArray csv = runsCsv({run});
    const QList<QByteArray> lines = csv.split('\n');
    ASSERT_EQ(lines.size(), 4); // the quoted serial holds a line break
    EXPECT_EQ(lines[0], "Run,Started (UTC),Kind,Serial,Outcome,Operator,Station,Port,Sent\r");
    EXPECT_EQ(csv.mid(csv.indexOf("\r\n") + 2),
              QStringLiteral("id-1,2025-03-04T05:06:07Z,write,\"A,\"\"B\"\"\nC\",incomplete,"
                             "\"'=HYPERLINK(\"\"x\"\")\",M\u00fcller,-3,yes\r\n")
                  .toUtf8());
}

TEST(RunListingTest, DatesAreDaysOrTimesInUtc) {
    const QDateTime day(QDate(2025, 3, 4), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(parseRecordsDate(QStringLiteral("2025-03-04"), false), day);
    EXPECT_EQ(parseRecordsDate(QStringLiteral("2025-03-04"), true), day.addDays(1));
    EXPECT_EQ(parseRecordsDate(QStringLiteral("2025-03-04T10:00"), false), day.addSecs(36000));
    EXPECT_EQ(parseRecordsDate(QStringLiteral("2025-03-04T10:00:00+02:00"), true),
              day.addSecs(8 * 3600));
    for (const char* bad : {"", "2025-02-30", "04.03.2025", "2025-3-4", "yesterday",
                            "2025-03-04T25:00", "2025-03-04 10:00"}) {
        EXPECT_FALSE(parseRecordsDate(QString::fromLatin1(bad), false)) << bad;
    }
}

} // namespace zuvo
