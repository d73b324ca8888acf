#pragma once
// The samples of the live chart, of `zuvoctl record --csv/--json` and `zuvoctl status --watch
// --csv` in one open, versioned format. CSV: UTF-8, comma, LF line ends, one comment line that
// names the format, its version and the wall time of the first row, then the header line, then
// one row a sample. Numbers are ASCII with a point in every locale; a value the reply did not
// carry is an empty field; signals are 0 or 1. JSON uses the same names as keys.

#include "device/ChartSample.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace zuvo {

inline constexpr int kSampleFormatVersion = 1;

// "# ZUVO samples, format 1, start 2024-05-02T14:03:07.250+02:00"
QString sampleCsvComment(const QDateTime& start);
// "time_s,position_mm,position_counts,speed_rpm,angle_deg,reed1,..."
QString sampleCsvHeader();
// One row, without its line end; time_s counts from `startS` on the sample's axis.
QString sampleCsvRow(const ChartSample& sample, double startS);
// Comment, header and a row for each sample; time_s counts from the first sample, whose wall
// time is `start`.
QByteArray sampleCsvText(const std::vector<ChartSample>& samples, const QDateTime& start);

// One sample with the CSV's names as keys; absent values are left out, signals are booleans.
QJsonObject sampleJson(const ChartSample& sample, double startS);
// {"format": "zuvo-samples", "format_version": 1, "start": ..., "samples": [...]}
QJsonObject samplesJson(const std::vector<ChartSample>& samples, const QDateTime& start);

} // namespace zuvo
