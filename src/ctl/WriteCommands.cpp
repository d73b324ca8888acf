// zuvoctl write, restore and diff: a parameter file or a backup to the controller, each write
// backed up first and read back after as the window's send is, and the controller's block
// compared with a file as the window's "Compare with File" shows it.

#include "ctl/CtlCommands.h"
#include "ctl/CtlFiles.h"
#include "ctl/CtlOutput.h"
#include "ctl/CtlRecords.h"
#include "ctl/CtlSession.h"
#include "params/BackupFile.h"
#include "params/EditorText.h"
#include "params/IniFile.h"
#include "params/InputFileCheck.h"
#include "params/ParameterComparison.h"
#include "params/ParameterValues.h"
#include "params/ZdfContent.h"
#include "records/WriteRecording.h"
#include "session/BlockTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>

namespace zuvo {

namespace {

// The exit status and the one line a transfer ends with; a verified or unverified-by-choice send
// prints its line on stdout.
int transferEnd(const TransferResult& result, const QString& what, const QString& portName) {
    // Verified and Sent both succeed with one stdout line, and Differs exits ExitCheckFailed.
    // NotSent, PartlySent and NotVerified fall through to the failure handling below.
    switch (result.outcome) {
    case TransferOutcome::Verified:
    case TransferOutcome::Sent: {
        const QString how = result.outcome == TransferOutcome::Verified
                                ? QStringLiteral("sent and verified")
                                : QStringLiteral("sent, not read back (--no-verify)");
        // The count is result.sent.acknowledged, the words the controller acknowledged.
        print(stdout, QStringLiteral("%1: %2 words %3 on %4; the block before is saved in %5\n")
                          .arg(what)
                          .arg(result.sent.acknowledged)
                          .arg(how, portName, shownPath(result.backup.path)));
        return ExitDone;
    }
    case TransferOutcome::Differs:
        return fail(ExitCheckFailed,
                    QStringLiteral("verification failed: ") + oneLine(result.text));
    case TransferOutcome::NotSent:
    case TransferOutcome::PartlySent:
    case TransferOutcome::NotVerified:
        break;
    }
    QString text = oneLine(result.text);
    // Only a NotSent run whose backup block was read but not saved exits ExitUsage. Every other
    // failure, a partial send included, exits ExitNoAnswer.
    if (result.outcome == TransferOutcome::NotSent && result.backup.block && !result.backup.ok()) {
        return fail(ExitUsage, text); // the backup folder, not the controller
    }
    // After a partial send, the message names the backup to restore.
    if (result.outcome == TransferOutcome::PartlySent) {
        text += QStringLiteral(" Run zuvoctl restore %1 to put it back.")
                    .arg(shownPath(result.backup.path));
    }
    return fail(ExitNoAnswer, text);
}

// Backup, send and (unless --no-verify) read-back of `send`, Ctrl-C ending the send before its
// next word; the run recorded as `kind` with the file at `path`.
int transfer(CtlSession& session, const WordsToSend& send, bool verify, const QString& path,
             const QString& kind, const CtlArguments& arguments) {
    // The run record is begun before the transfer and kept after it whatever the outcome, so a
    // refused or cut-off send is recorded too. The exit status is decided only after the record is
    // kept.
    const QString what = QFileInfo(path).fileName();
    RunRecord record = ctlWriteRecord(session, kind);
    setTargetFile(record, path);
    WriteRun run = beginCtlRecord(arguments, record);
    InterruptWatch interrupt;
    // Only verify and stop are set: stop returns true once an interrupt has arrived, and the
    // first-word and per-word callbacks stay empty.
    const TransferResult result =
        transferBlock(session.exchange(), session.block(), backupTargetOf(session.link()), send,
                      {.verify = verify,
                       .beforeFirstWord = {},
                       .stop = [&interrupt] { return interrupt.interrupted(); },
                       .wordAcknowledged = {}});
    // The exchange is ended before the record is finished and the result is printed.
    session.endExchange();
    finishTransferRecord(record, result);
    keepCtlRecord(run, record);
    return transferEnd(result, what, session.portName());
}

} // namespace

// The file is read and checked before the port is opened, so a bad file ends the command without
// touching the controller.
int runWrite(const CtlArguments& arguments) {
    const FileParameters file = fileParameters(arguments.operands.value(0), FileUse::Send);
    if (!file.sendBlock) {
        return fail(file.failure);
    }
    CtlSession session;
    if (const auto opened = session.openAndReadBlock(arguments)) {
        return fail(*opened);
    }
    // The controller's length of block decides how many words go.
    return transfer(session, blockSend(*file.sendBlock, session.block().extraWordCount),
                    !arguments.has(QStringLiteral("--no-verify")), file.path,
                    QStringLiteral("write"), arguments);
}

int runRestore(const CtlArguments& arguments) {
    const CommandFile file = readCommandFile(arguments.operands.value(0));
    if (!file.ini) {
        return fail(file.failure);
    }
    const QString& path = file.path;
    const IniFile& ini = *file.ini;
    const auto refused = [&path](const QString& problem) {
        return fail(ExitUsage, QStringLiteral("the backup %1 cannot be restored: %2; nothing was "
                                              "sent")
                                   .arg(shownPath(path), problem));
    };
    // The backup's block section is first checked without a word count, before any port is opened.
    // The count is only known once the controller's block has been read.
    if (const BlockSectionRead damaged = readBlockSection(ini); !damaged) {
        return refused(damaged.problem);
    }
    CtlSession session;
    if (const auto opened = session.openAndReadBlock(arguments)) {
        return fail(*opened);
    }
    // The controller's length of block decides how many words the backup must have.
    const int extra = session.block().extraWordCount;
    // The section is read again, now expecting receivedWordCount(extra) words.
    const BlockSectionRead read = readBlockSection(ini, receivedWordCount(extra));
    // send is empty both when that read fails and when restoreSend refuses. The message tells the
    // two apart by whether the read succeeded.
    const std::optional<WordsToSend> send = read ? restoreSend(*read.backup, extra) : std::nullopt;
    if (!send) {
        return refused(read ? QStringLiteral("its length does not fit the controller's block")
                            : read.problem);
    }
    // The backup's summary is printed before anything is sent.
    const BackupSummary summary = summarizeBackup(*read.backup);
    print(stdout, QStringLiteral("restoring %1 (saved %2 from %3, firmware %4, stroke %5 mm, "
                                 "%6 turns)\n")
                      .arg(QFileInfo(path).fileName(), summary.time.toString(Qt::ISODate),
                           portName(summary.port))
                      .arg(summary.firmwareVersion)
                      .arg(summary.strokeMm)
                      .arg(summary.turns));
    // A restore always verifies, whatever --no-verify says.
    return transfer(session, *send, true, path, QStringLiteral("restore"), arguments);
}

// Compares the controller's block with a parameter file or backup row by row. In both output forms
// the exit status is ExitCheckFailed when any row differs; for example, 3 differing rows give
// ExitCheckFailed and 0 give ExitDone.
int runDiff(const CtlArguments& arguments) {
    const FileParameters file = fileParameters(arguments.operands.value(0), FileUse::Compare);
    if (!file.values) {
        return fail(file.failure);
    }
    const QString& path = file.path;
    CtlSession session;
    if (const auto opened = session.openAndReadBlock(arguments)) {
        return fail(*opened);
    }
    // The exchange ends right after the block is read, since the comparison needs nothing more
    // from the controller.
    session.endExchange();
    const std::vector<ComparisonRow> rows = compareParameters(
        blockValues(session.block().words), *file.values, systemDecimalSeparator());
    const auto differing = std::count_if(rows.begin(), rows.end(),
                                         [](const ComparisonRow& row) { return row.differs; });
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonObject out = session.portJson();
        out.insert("file", QFileInfo(path).absoluteFilePath());
        out.insert("file_is_backup", file.fromBlockSection);
        out.insert("differing", static_cast<qint64>(differing));
        out.insert("rows", comparisonJson(rows));
        printJson(out);
    } else {
        print(stdout,
              comparisonText(rows, QStringLiteral("Controller (%1)").arg(session.portName()),
                             QFileInfo(path).fileName()));
    }
    return differing == 0 ? ExitDone : ExitCheckFailed;
}

} // namespace zuvo
