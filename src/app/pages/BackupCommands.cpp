/*
 * Restores a backup file to the controller and compares a file with the controller's parameters. A
 * restore reads the file's block section sized by the controller's extra words, builds the words
 * to send and asks the user. It then runs a verified block transfer inside a poll-cycle command
 * exchange and records the run. The read-back goes to the dispatcher so the pages show the
 * controller. A comparison uses the block already read in this opening, or reads one with block
 * replies held, and hands the rows to showComparison.
 */
#include "app/pages/BackupCommands.h"

#include "app/PollCycle.h"
#include "app/WindowRecords.h"
#include "app/live/ReceiveDispatcher.h"
#include "app/pages/ComparisonDialog.h"
#include "app/pages/ParameterTransfer.h"
#include "params/BackupStore.h"
#include "params/EditorText.h"
#include "params/ParameterBlock.h"
#include "records/WriteRecording.h"
#include "session/BlockTransfer.h"
#include "session/Link.h"
#include "widgets/TColor.h"

#include "ui_TForm1.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace zuvo {

namespace {

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// The first arg fills %1 to %4 and each later arg fills the lowest marker left, so firmware,
// stroke, turns and word count go to %5 to %8.
QString restoreQuestion(const QString& fileName, const BackupSummary& summary, int toPort) {
    return QStringLiteral("Restore the backup %1 to the controller on %2?\n\n"
                          "Saved:\t%3\n"
                          "Port:\t%4\n"
                          "Firmware:\t%5\n"
                          "Stroke:\t%6 mm\n"
                          "Turns:\t%7\n\n"
                          "Its %8 words are sent exactly as they were saved and then read back.")
        .arg(fileName, portName(toPort), QLocale().toString(summary.time, QLocale::LongFormat),
             portName(summary.port))
        .arg(summary.firmwareVersion)
        .arg(summary.strokeMm)
        .arg(summary.turns)
        .arg(summary.wordCount);
}

BackupCommands::BackupCommands(Ui::TForm1& ui, QWidget& window, Link& link, PollCycle& pollCycle,
                               ReceiveDispatcher& dispatcher, ParameterTransfer& transfer,
                               QFileDialog& openDialog, UserPrompts& prompts)
    : ui_(ui), prompts_(prompts), window_(window), link_(link), pollCycle_(pollCycle),
      dispatcher_(dispatcher), transfer_(transfer), openDialog_(openDialog) {
    QObject::connect(ui_.RestoreBackup1, &QAction::triggered, &window_,
                     [this] { RestoreBackupClick(); });
    QObject::connect(ui_.CompareWithFile1, &QAction::triggered, &window_,
                     [this] { CompareWithFileClick(); });
    // The default shows a modal dialog; the member can be replaced, since it is public.
    showComparison = [this](const std::vector<ComparisonRow>& rows, const QString& fileName) {
        ComparisonDialog dialog(rows, fileName, &window_);
        dialog.exec();
    };
}

void BackupCommands::RestoreBackupClick() {
    const QString folder = defaultBackupFolder();
    // The dialog starts in the default backup folder when it exists, else in the home folder.
    QFileDialog dialog(&window_, QStringLiteral("Restore Backup"),
                       QFileInfo(folder).isDir() ? folder : QDir::homePath(),
                       QStringLiteral("Backups (*.ZDF);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An empty path means the user cancelled.
    const QString path = prompts_.chooseFile(dialog);
    if (!path.isEmpty()) {
        restore(path);
    }
}

void BackupCommands::CompareWithFileClick() {
    // The same dialog object is used on every call, so it opens where it was last left.
    const QString path = prompts_.chooseFile(openDialog_);
    if (!path.isEmpty()) {
        compareWith(path);
    }
}

bool BackupCommands::restore(const QString& path) {
    // The controller's extra word count decides how many words the file must hold and how they are
    // sent.
    const int extra = link_.snapshot().state.ExtraWordCount;
    const IniFile ini(path);
    // An unreadable file becomes a read with no backup and a problem text, so both failures reach
    // the same message below.
    const BlockSectionRead read =
        ini.loadState() == IniFile::LoadState::Loaded
            ? readBlockSection(ini, receivedWordCount(extra))
            : BlockSectionRead{std::nullopt, QStringLiteral("the file cannot be read")};
    const std::optional<WordsToSend> send = read ? restoreSend(*read.backup, extra) : std::nullopt;
    if (!send) {
        prompts_.message(QStringLiteral("The backup %1 cannot be restored: %2. Nothing was sent.")
                             .arg(fileNameOf(path), read.problem));
        return false;
    }
    const int port = link_.snapshot().portNumber;
    // Declining sends nothing and returns false.
    if (!prompts_.confirm(restoreQuestion(fileNameOf(path), summarizeBackup(*read.backup), port),
                          QStringLiteral("Restore Backup"))) {
        return false;
    }

    std::optional<Exchange> exchange =
        pollCycle_.beginCommand(QStringLiteral("Restore Backup"), ExchangeKind::Writes);
    // Without an exchange no command could start, and nothing is sent.
    if (!exchange) {
        return false;
    }
    // Block replies are held, so the pages change only when the read-back is applied below.
    exchange->holdBlockReplies();
    exchange->resumeWith(ParameterTransfer::kAfterSendPollMs);
    // ReadParam stays disabled during the transfer and is enabled again whatever the outcome.
    ui_.ReadParam->setEnabled(false);
    exchange->quiet();
    ParameterTransfer& transfer = transfer_;
    // The run record is labelled "restore", names the file, begins before the transfer, and is
    // finished with its result and kept.
    RunRecord record = windowWriteRecord(link_, QStringLiteral("restore"));
    setTargetFile(record, path);
    WindowRun run = beginWindowRecord(record);
    // With verify set, the words are read back after sending; the panel turns white before the
    // first word and progress follows each acknowledgement.
    const TransferResult result = transferBlock(
        *exchange, link_.blockOfThisOpening(), backupTargetOf(link_), *send,
        {.verify = true,
         .beforeFirstWord = [&transfer] { transfer.setPanel1Color(tc::White); },
         .stop = {},
         .wordAcknowledged = [&transfer](int done,
                                         int total) { transfer.showProgress(done, total); }});
    transfer.showOutcome(result);
    finishTransferRecord(record, result);
    keepWindowRecord(run, record, pollCycle_);
    ui_.ReadParam->setEnabled(true);
    // The exchange ends before the read-back is applied and any message is shown.
    exchange.reset();
    // The pages show what the controller holds now.
    if (result.readBack) {
        dispatcher_.applyBlock(*result.readBack);
    }
    // Every outcome other than Verified tells the user the transfer's text.
    if (result.outcome != TransferOutcome::Verified) {
        prompts_.message(result.text);
    }
    // Only NotSent returns false; a failed verify still counts as sent.
    return result.outcome != TransferOutcome::NotSent;
}

void BackupCommands::compareWith(const QString& path) {
    // The file's values come with a problem text when they cannot be used.
    const FileValues file = parameterFileValues(IniFile(path));
    if (!file.values) {
        prompts_.message(
            QStringLiteral("%1 cannot be compared: %2.").arg(fileNameOf(path), file.problem));
        return;
    }
    // A block already read in this opening is reused, so the controller is asked only when none is
    // held.
    std::optional<ParameterBlockReply> block = link_.blockOfThisOpening();
    if (!block) {
        std::optional<Exchange> exchange =
            pollCycle_.beginCommand(QStringLiteral("Compare with File"));
        if (!exchange) {
            return;
        }
        // The block read for the comparison does not replace what the pages show.
        exchange->holdBlockReplies();
        exchange->quiet();
        LinkAnswer<ParameterBlockReply> read = exchange->readBlock(kBlockReadMs);
        block = std::move(read.value);
        // Taken before the reset, which ends the exchange.
        const bool closing = exchange->closing();
        exchange.reset();
        if (closing) {
            return; // the window goes: nothing is compared
        }
        if (!block) {
            prompts_.message(
                read.result == LinkResult::PortLost
                    ? QStringLiteral("The port was lost while the controller's block was read; "
                                     "nothing was compared.")
                    : QStringLiteral("The controller did not answer the read of its block; "
                                     "nothing was compared."));
            return;
        }
    }
    // The controller's values go first and the file's second, with the system's decimal separator
    // for the text.
    showComparison(
        compareParameters(blockValues(block->words), *file.values, systemDecimalSeparator()),
        fileNameOf(path));
}

} // namespace zuvo
