// zuvoctl read and report: the controller's block as a parameter file with its [BLOCK] section,
// and the commissioning report.

#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "ctl/CtlRecording.h"
#include "ctl/CtlSession.h"
#include "ctl/CtlSteps.h"
#include "params/BackupFile.h"
#include "params/BackupStore.h"
#include "params/EditorText.h"
#include "params/FileNumber.h"
#include "params/OutputFileCheck.h"
#include "params/ParameterComparison.h"
#include "params/ParameterValues.h"
#include "params/ZdfContent.h"
#include "report/ReportContent.h"
#include "report/ReportPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace zuvo {

// Refuses to run without -o. The output is checked before any port is opened, so a file that
// cannot be written fails with ExitUsage before the controller is asked anything.
int runRead(const CtlArguments& arguments) {
    const QString path = arguments.value(QStringLiteral("-o"));
    if (path.isEmpty()) {
        return fail(ExitUsage, QStringLiteral("read needs -o FILE.ZDF"));
    }
    OutputTarget target(path);
    if (!target.ok()) {
        return fail(ExitUsage, QStringLiteral("cannot make a temporary file for standard output"));
    }
    // The file check counts only when the output is a real file. Standard output goes through the
    // target's temporary file.
    if (const OutputFileCheck output = checkOutputFile(path); !target.toStdout() && !output.ok()) {
        return fail(ExitUsage, unwritableFileText(QStringLiteral("parameter file"), path, output));
    }
    CtlSession session;
    // Any failure to open the port or read the block ends the command with that failure's own code
    // and text.
    if (const auto failure = session.openAndReadBlock(arguments)) {
        return fail(*failure);
    }
    const ParameterBlockReply& reply = session.block();
    // The file "Save to File" writes when the pages show this block. A block whose values the
    // pages cannot hold keeps only its [BLOCK] section, as a backup does: the words are what
    // matters, and zuvoctl restore sends them.
    const QLocale locale;
    const ParameterValues values = blockValues(reply.words);
    const std::optional<ZdfContent> content = fileContent(values, fileDecimalSeparator(locale));
    BlockBackup backup;
    backup.words = reply.words;
    backup.calibration10V = reply.kali10V;
    backup.calibration4mA = reply.kali4mA;
    // A firmware version the session never learned is written as 0.
    backup.firmwareVersion = session.firmwareVersion().value_or(0);
    backup.port = session.linkNumber();
    backup.devicePath = session.devicePath();
    backup.time = QDateTime::currentDateTime();
    IniFile ini = IniFile::replacing(target.path());
    // Short-circuit order: a failed page write skips the block section and the save. Any of the
    // three failing ends with ExitUsage, naming the file.
    if ((content && !writeZdf(ini, *content, locale)) || !writeBlockSection(ini, backup) ||
        !ini.save()) {
        return fail(ExitUsage, QStringLiteral("cannot write %1: check the folder and its "
                                              "permissions")
                                   .arg(QDir::toNativeSeparators(ini.path())));
    }
    // The target is finished only after a successful save, and a failure here is reported
    // separately as a standard-output failure.
    if (!target.finish()) {
        return fail(ExitUsage,
                    QStringLiteral("cannot write the parameter file to standard output"));
    }
    // A block-only file is still a success. The message lists each value the editor cannot hold,
    // joined by semicolons, and the exit is ExitDone.
    if (!content) {
        QStringList unusable;
        for (const ValueField field : unusableFields(values)) {
            unusable << unusableFieldText(field, values);
        }
        print(
            target.messages(),
            QStringLiteral("%1 words read from %2 into %3, as a block section only: the "
                           "editor cannot hold the block's values (%4)\n")
                .arg(reply.words.size())
                .arg(session.portName(), target.shownName(), unusable.join(QStringLiteral("; "))));
        return ExitDone;
    }
    print(target.messages(), QStringLiteral("%1 words read from %2 into %3\n")
                                 .arg(reply.words.size())
                                 .arg(session.portName(), target.shownName()));
    return ExitDone;
}

// Same output checks as read, plus an optional recording time. The report is written even when the
// recording fails part way.
int runReport(const CtlArguments& arguments) {
    const QString path = arguments.value(QStringLiteral("-o"));
    if (path.isEmpty()) {
        return fail(ExitUsage, QStringLiteral("report needs -o FILE.pdf"));
    }
    const QString recordText = arguments.value(QStringLiteral("--record-seconds"));
    // An absent --record-seconds means no recording. A value that is given but not parsed is a
    // usage error before anything else.
    const std::optional<int> recordSeconds = parseSeconds(recordText);
    if (!recordText.isEmpty() && !recordSeconds) {
        return fail(ExitUsage,
                    QStringLiteral("bad --record-seconds: %1 (give 1 to 86400)").arg(recordText));
    }
    // Before the port and the recording: a report that cannot be written is known at once.
    OutputTarget target(path);
    if (!target.ok()) {
        return fail(ExitUsage, QStringLiteral("cannot make a temporary file for standard output"));
    }
    if (const OutputFileCheck output = checkOutputFile(path); !target.toStdout() && !output.ok()) {
        return fail(ExitUsage, unwritableFileText(QStringLiteral("report"), path, output));
    }
    CtlSession session;
    if (const auto failure = session.openAndReadBlock(arguments)) {
        return fail(*failure);
    }
    const ParameterBlockReply& reply = session.block();
    // The controller's own edge measurement: the check as the window runs it on the same words.
    const SectorReading sectors = readSectorCheck(session);
    CommissioningReport report = sessionReport(session, reply, sectors.check);
    const ParameterValues values = blockValues(reply.words);
    // The report names the newest file in the default backup folder. Site, serial and technician
    // come straight from the arguments and may be empty.
    report.lastBackupFile = newestBackupName(defaultBackupFolder());
    report.site = arguments.value(QStringLiteral("--site"));
    report.cylinderSerial = arguments.value(QStringLiteral("--serial"));
    report.technician = arguments.value(QStringLiteral("--technician"));
    // The exchange is ended here, before recordPositions uses the same session.
    session.endExchange();
    // The travel of this run as the report's plot; what was recorded before a fault is kept.
    std::optional<CtlFailure> recordingFailure;
    if (recordSeconds) {
        print(target.messages(), QStringLiteral("recording for %1 s\n").arg(*recordSeconds));
        CtlRecording recording = recordPositions(session, *recordSeconds);
        // Samples go into the report only when the block's values give a geometry. Otherwise the
        // report has no plot, even though the run was recorded.
        if (const std::optional<Geometry> geometry = valuesGeometry(values)) {
            report.recording = reportSamples(recording.record, *geometry);
        }
        // The failure is kept, not returned: the PDF is written and announced first, and then the
        // command exits with the recording's code.
        recordingFailure = std::move(recording.failure);
    }

    const ReportWriteResult written = writeReportPdf(report, target.path());
    if (!written.ok) {
        return fail(ExitUsage, written.error);
    }
    if (!target.finish()) {
        return fail(ExitUsage, QStringLiteral("cannot write the report to standard output"));
    }
    print(target.messages(), QStringLiteral("commissioning report of %1 written to %2\n")
                                 .arg(session.portName(), target.shownName()));
    if (recordingFailure) {
        return fail(recordingFailure->code,
                    recordingFailure->text + QStringLiteral(" during the recording; the report "
                                                            "shows what was recorded before"));
    }
    return ExitDone;
}

} // namespace zuvo
