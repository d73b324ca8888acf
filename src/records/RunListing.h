#pragma once
// Runs as people and scripts read them: the listing's columns (the same in zuvoctl and the
// window's History dialog), CSV for a spreadsheet, JSON, and the dates the filters take.

#include "records/RecordStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace zuvo {

QStringList runListTitles();
// One row under runListTitles(): the id cut to its first 8 characters unless `fullId`.
QStringList runListRow(const StoredRun& run, bool fullId);

// Titles and rows as CSV: UTF-8, comma, CRLF, ISO dates, fields quoted where needed, and a
// field that a spreadsheet would take for a formula ("=", "+", "@") kept as text with a "'".
QByteArray runsCsv(const QList<StoredRun>& runs);

// The run as JSON; with `details` also its steps and blocks (words and SHA-256).
QJsonObject runJson(const StoredRun& run, bool details);

// The run in full for a person: fields, steps, and the block before and after as parameter
// values side by side.
QString runText(const StoredRun& run);

// "2025-03-04" (that day from 00:00 UTC; with `dayEnd` the next day's start, so that --until
// includes the day) or an ISO 8601 time ("2025-03-04T10:00:00Z"; UTC when no zone is given).
std::optional<QDateTime> parseRecordsDate(const QString& text, bool dayEnd);

} // namespace zuvo
