/*
 * Builds parts of a CommissioningReport from raw data. Words are numbered by their position in the
 * block. Position samples are converted from hundredths of a turn to millimetres. The newest
 * backup name is the file name of the front entry listBackups returns.
 */
#include "report/ReportContent.h"

#include "params/BackupStore.h"

#include <QFileInfo>
#include <QStringList>

namespace zuvo {

std::vector<ReportWord> reportWords(std::span<const std::uint16_t> words) {
    std::vector<ReportWord> rows;
    rows.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        rows.push_back({static_cast<int>(i), words[i]});
    }
    return rows;
}

std::vector<ReportSample> reportSamples(const PositionRecord& record, const Geometry& geometry) {
    std::vector<ReportSample> samples;
    if (!geometry.valid()) {
        return samples;
    }
    // Hundredths of a turn, `turns` turns over the stroke.
    const double mmPerHundredth =
        static_cast<double>(geometry.strokeMm) / (static_cast<double>(geometry.turns) * 100.0);
    // With a 200 mm stroke over 10 turns, 200 / 1000 gives 0.2 mm per hundredth, so a reading of
    // 250 becomes 50 mm; times pass through unchanged.
    samples.reserve(static_cast<std::size_t>(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        samples.push_back({static_cast<double>(record.timeMs(i)),
                           static_cast<double>(record.hundredths(i)) * mmPerHundredth});
    }
    return samples;
}

QString newestBackupName(const QString& folder) {
    const std::vector<BackupEntry> backups = listBackups(folder);
    // The front entry of listBackups is taken as the newest; only its file name, not its folder,
    // goes on the paper.
    return backups.empty() ? QString() : QFileInfo(backups.front().path).fileName();
}

} // namespace zuvo
