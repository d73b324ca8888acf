/*
 * Writes chart samples as CSV text or as JSON objects in one format. Both walk the traces in
 * chartTrace order, put position_counts right after the position column, and count time_s from the
 * first sample. Numbers are formatted by fileNumber with a point separator, so the text does not
 * follow the locale. The JSON parses that same rounded text back, so both outputs carry equal
 * values.
 */
#include "service/SampleExport.h"

#include "params/FileNumber.h"

#include <QJsonArray>
#include <QStringList>

namespace zuvo {

namespace {

constexpr int kTimeDecimals = 3;
constexpr int kMillimetreDecimals = 3;

QString pointNumber(double value, int decimals) {
    return fileNumber(value, QLatin1Char('.'), decimals);
}

QString wallTime(const QDateTime& time) {
    // Converting to a fixed offset equal to the time's own offset keeps the same instant and
    // wall-clock reading while pinning the offset that is printed.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

QString sampleCsvComment(const QDateTime& start) {
    return QStringLiteral("# ZUVO samples, format %1, start %2")
        .arg(kSampleFormatVersion)
        .arg(wallTime(start));
}

QString sampleCsvHeader() {
    QStringList names{QStringLiteral("time_s")};
    for (int i = 0; i < kChartTraceCount; ++i) {
        names << chartTraceColumn(chartTrace(i));
        // position_counts must stay directly after the position column, in the same place
        // sampleCsvRow writes it. The header and the rows change together.
        if (chartTrace(i) == ChartTrace::PositionMm) {
            names << QStringLiteral("position_counts");
        }
    }
    return names.join(QLatin1Char(','));
}

QString sampleCsvRow(const ChartSample& sample, double startS) {
    QStringList fields{pointNumber(sample.timeS - startS, kTimeDecimals)};
    for (int i = 0; i < kChartTraceCount; ++i) {
        const ChartTrace trace = chartTrace(i);
        const std::optional<double> value = sample.value(trace);
        if (trace == ChartTrace::PositionMm) {
            // When the position is absent, both of its fields are left empty. Every row therefore
            // keeps the header's field count.
            fields << (value ? pointNumber(*value, kMillimetreDecimals) : QString());
            fields << (value ? QString::number(sample.positionCounts) : QString());
        } else {
            // Speed, angle and the signals are whole numbers.
            fields << (value ? QString::number(static_cast<qint64>(*value)) : QString());
        }
    }
    return fields.join(QLatin1Char(','));
}

QByteArray sampleCsvText(const std::vector<ChartSample>& samples, const QDateTime& start) {
    QString text =
        sampleCsvComment(start) + QLatin1Char('\n') + sampleCsvHeader() + QLatin1Char('\n');
    // With no samples, startS is 0 and the text holds only the comment line and the header line.
    const double startS = samples.empty() ? 0.0 : samples.front().timeS;
    for (const ChartSample& sample : samples) {
        text += sampleCsvRow(sample, startS) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QJsonObject sampleJson(const ChartSample& sample, double startS) {
    // The same text as the CSV's, so that both files give the same value.
    QJsonObject out{{"time_s", pointNumber(sample.timeS - startS, kTimeDecimals).toDouble()}};
    for (int i = 0; i < kChartTraceCount; ++i) {
        const ChartTrace trace = chartTrace(i);
        const std::optional<double> value = sample.value(trace);
        if (!value) {
            continue;
        }
        if (trace == ChartTrace::PositionMm) {
            out.insert(chartTraceColumn(trace),
                       pointNumber(*value, kMillimetreDecimals).toDouble());
            out.insert("position_counts", sample.positionCounts);
        } else if (isSignal(trace)) {
            // Any nonzero signal value is written as true.
            out.insert(chartTraceColumn(trace), *value != 0.0);
        } else {
            out.insert(chartTraceColumn(trace), static_cast<qint64>(*value));
        }
    }
    return out;
}

QJsonObject samplesJson(const std::vector<ChartSample>& samples, const QDateTime& start) {
    QJsonArray rows;
    const double startS = samples.empty() ? 0.0 : samples.front().timeS;
    for (const ChartSample& sample : samples) {
        rows.append(sampleJson(sample, startS));
    }
    return QJsonObject{{"format", "zuvo-samples"},
                       {"format_version", kSampleFormatVersion},
                       {"start", wallTime(start)},
                       {"samples", rows}};
}

} // namespace zuvo
