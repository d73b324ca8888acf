// zuvoctl flash: the firmware update of the window, confirmed on stdin unless --yes.

#include "ctl/CtlCommands.h"
#include "ctl/CtlOutput.h"
#include "ctl/CtlRecords.h"
#include "ctl/CtlSession.h"
#include "records/RunOrigin.h"
#include "records/WriteRecording.h"
#include "serial/NetworkAddress.h"
#include "service/UpdateRounds.h"
#include "service/Xmodem.h"
#include "session/BlockTransfer.h"
#include "session/FirmwareTransfer.h"

#include <QDir>

#include <cstdio>
#include <string>

namespace zuvo {

namespace {

// The window's confirmation, answered on stdin.
bool confirmed(const UpdateImageFacts& facts) {
    // The prompt goes to stderr, which leaves stdout for the command's results.
    print(stderr, updateConfirmationText(facts) + QStringLiteral("\n\nType yes to update: "));
    char line[64] = {};
    // End of input or a read error counts as a refusal, and the newline ends the prompt's line. At
    // most 63 bytes of the answer are read.
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        print(stderr, QStringLiteral("\n"));
        return false;
    }
    // The answer is trimmed and lowercased, so "Yes", " y " and "YES" all confirm, and anything
    // else refuses.
    const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
    return answer == QLatin1String("yes") || answer == QLatin1String("y");
}

// The controller's block saved before its firmware changes, as the window saves it. A controller
// whose firmware is broken may answer nothing but the update: --no-backup lets it through.
std::optional<CtlFailure> backUpBeforeUpdate(CtlSession& session, RunRecord& record) {
    // readBlock retries through ask. On failure its text gets a hint about --no-backup, and
    // nothing of the update has been sent yet.
    if (auto failure = session.readBlock()) {
        failure->text +=
            QStringLiteral("; the update was not started (give --no-backup to update a "
                           "controller that answers nothing else)");
        return failure;
    }
    const BlockBackupResult backup =
        backUpBlock(session.exchange(), session.block(), backupTargetOf(session.link()));
    // A backup that could not be made ends the command with ExitUsage before the transfer starts.
    if (!backup.ok()) {
        return CtlFailure{ExitUsage,
                          QStringLiteral("the update was not started: ") + oneLine(backup.problem)};
    }
    // The backup is noted in the record, which is kept later together with the run.
    setBackup(record, backup);
    print(stdout, QStringLiteral("the block before the update is saved in %1\n")
                      .arg(QDir::toNativeSeparators(backup.path)));
    return std::nullopt;
}

} // namespace

int runFlash(const CtlArguments& arguments) {
    // The first operand is the image path; when it is missing, an empty path reaches
    // readFirmwareImage.
    const QString path = arguments.operands.value(0);
    // Refused before the port is opened: nothing reaches the controller.
    const FirmwareImage image = readFirmwareImage(path);
    if (!image.problem.isEmpty()) {
        return fail(ExitUsage, image.problem);
    }
    CtlSession session;
    if (const auto failure = session.open(arguments)) {
        return fail(*failure);
    }
    // A device refused by fixedLineReason ends the command here, after the port was opened but
    // before anything is written.
    if (const QString reason = fixedLineReason(session.devicePath()); !reason.isEmpty()) {
        return fail(ExitUsage, reason + QStringLiteral("; nothing was sent"));
    }
    // --yes skips the prompt. The prompt shows the path, the image size in bytes and the port
    // name.
    if (!arguments.has(QStringLiteral("--yes")) &&
        !confirmed({path, static_cast<std::uint64_t>(image.bytes.size()), session.portName()})) {
        return fail(ExitNoAnswer, QStringLiteral("the update was not confirmed: nothing was sent"));
    }
    RunRecord record = ctlWriteRecord(session, QStringLiteral("firmware-update"));
    setTargetFile(record, path);
    // The backup runs before beginCtlRecord, so the run is begun only after the backup is saved or
    // skipped with --no-backup.
    if (!arguments.has(QStringLiteral("--no-backup"))) {
        if (const auto failure = backUpBeforeUpdate(session, record)) {
            return fail(*failure);
        }
    }

    WriteRun run = beginCtlRecord(arguments, record);
    ProgressOutput progress(stdout);
    QString lastStage;
    FirmwareTransfer::Observer observer;
    // Texts starting with "Page" only feed the bar. Any other stage is printed, but not again when
    // it repeats the previous one.
    observer.stageLabel = [&](const QString& text) {
        // Pages go into the bar; the waiting rounds are lines of their own.
        if (!text.startsWith(QLatin1String("Page")) && text != lastStage) {
            progress.line(text);
        }
        lastStage = text;
    };
    observer.faultLabel = [&](const QString& text) { progress.line(text.trimmed()); };
    // Pages done: the one being sent is not yet.
    observer.progress = [&](std::uint64_t page, std::uint64_t pages) {
        progress.update(page > 0 ? page - 1 : 0, pages, QStringLiteral("pages"));
    };
    observer.queueFull = [&] { progress.line(QStringLiteral("USB waiting")); };
    QString message;
    observer.message = [&](const QString& text) { message = oneLine(text); };

    FirmwareTransfer transfer(session.exchange(), image.bytes, UpdateLimits{}, observer);
    // An interrupt while the watch exists cancels the transfer.
    InterruptWatch interrupt([&transfer] { transfer.cancel(); });
    const FirmwareOutcome outcome = transfer.run();
    // Only a delivered image fills the bar, using a page count derived from the image size,
    // because the last page reported was counted as not yet done.
    if (outcome == FirmwareOutcome::Delivered) {
        const std::uint64_t pages = xmodemPageCount(static_cast<std::uint64_t>(image.bytes.size()));
        progress.update(pages, pages, QStringLiteral("pages"));
    }
    progress.finish();
    // The exchange ends before the record is kept and the outcome is printed.
    session.endExchange();
    // Only Delivered is recorded as passed. Cancel, a lost port and giving up are all recorded as
    // NoAnswer, with the transfer's last message and the image size in bytes.
    finishSingleWrite(
        record, outcome == FirmwareOutcome::Delivered ? RunOutcome::Passed : RunOutcome::NoAnswer,
        message, {{QStringLiteral("bytes"), qint64(image.bytes.size())}});
    // The record is kept before the outcome is said, so any notice about the recording comes first
    // on stderr.
    keepCtlRecord(run, record);

    switch (outcome) {
    case FirmwareOutcome::Delivered:
        print(stdout,
              QStringLiteral("%1 (%2 bytes) on %3\n")
                  .arg(updateDeliveredText(path, static_cast<std::uint64_t>(image.bytes.size())))
                  .arg(image.bytes.size())
                  .arg(session.portName()));
        return ExitDone;
    case FirmwareOutcome::Cancelled:
        // Whether EOT went out tells a transfer ended midway apart from one stopped before any
        // block was sent.
        return fail(ExitNoAnswer,
                    transfer.eotSent()
                        ? QStringLiteral("update cancelled: the transfer was ended with EOT, "
                                         "parity is back to none; ") +
                              updateIncompleteText(QStringLiteral("run flash"))
                        : QStringLiteral("update cancelled before the bootloader answered: no "
                                         "block was sent, parity is back to none"));
    case FirmwareOutcome::PortLost:
        return fail(
            ExitNoAnswer,
            QStringLiteral("the port %1 went away during the update: ").arg(session.portName()) +
                updateIncompleteText(QStringLiteral("reconnect and run flash")));
    case FirmwareOutcome::GaveUp:
        break;
    }
    // GaveUp ends here with the transfer's last message, or with a default text when it gave none.
    return fail(ExitNoAnswer,
                (message.isEmpty() ? QStringLiteral("the bootloader did not answer") : message) +
                    QStringLiteral(" (parity is back to none)"));
}

} // namespace zuvo
