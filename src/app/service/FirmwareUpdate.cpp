#include "app/service/FirmwareUpdate.h"

#include "app/PollCycle.h"
#include "app/Views.h"
#include "app/WindowRecords.h"
#include "app/WindowTitle.h"
#include "params/BackupFile.h"
#include "records/RunOrigin.h"
#include "records/WriteRecording.h"
#include "serial/ConnectionTexts.h"
#include "serial/NetworkAddress.h"
#include "service/Xmodem.h"
#include "session/BlockTransfer.h"
#include "session/EventWait.h"
#include "session/Link.h"
#include "ui_TForm1.h"
#include "widgets/TColor.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace zuvo {

namespace {

constexpr int kSettleMs = 200;

void setStatus(Ui::TForm1& ui, const QString& text) {
    ui.StatusBar1->showMessage(text);
}

void setStatusRed(Ui::TForm1& ui, const QString& text) {
    QPalette palette = ui.StatusBar1->palette();
    palette.setColor(QPalette::Window, tcolor(tc::Red));
    ui.StatusBar1->setPalette(palette);
    setStatus(ui, text);
}

} // namespace

FirmwareUpdate::FirmwareUpdate(Ui::TForm1& ui, QWidget& window, const WindowTitle& title,
                               Link& link, PollCycle& pollCycle, Views& views,
                               QFileDialog& openDialog)
    : ui_(ui), window_(window), title_(title), link_(link), pollCycle_(pollCycle), views_(views),
      openDialog_(openDialog) {
    QObject::connect(ui_.FlashUpdate1, &QAction::triggered, &window_,
                     [this] { FlashUpdate1Click(); });
    QObject::connect(ui_.Button5, &QPushButton::clicked, &window_, [this] { Button5Click(); });
    // Closing the window during the update cancels it, as Cancel does; the window then goes.
    QObject::connect(&link_, &Link::closingDuringExchange, &window_, [this] { Button5Click(); });
}

void FirmwareUpdate::FlashUpdate1Click() {
    if (running_) {
        return;
    }
    // One exchange with the controller at a time; the update holds the link from start to end.
    std::optional<Exchange> exchange =
        pollCycle_.beginCommand(QStringLiteral("Flash Update"), ExchangeKind::Writes);
    if (!exchange) {
        return;
    }
    exchange_ = &*exchange;
    // Polling restarts at the end whatever the timer did before.
    exchange_->resumeWith(link_.snapshot().pollIntervalMs);
    running_ = true;
    cancelled_ = false;
    lockWindow(true);
    run();
    backToNormal();
    lockWindow(false);
    exchange_ = nullptr;
    running_ = false;
}

void FirmwareUpdate::Button5Click() {
    if (!running_) {
        return;
    }
    cancelled_ = true;
    if (transfer_ == nullptr || !transfer_->inFlashMode()) {
        // Still waiting for the bootloader: the window is back at once, the wait ends with it.
        views_.show(View::Normal);
    }
    if (transfer_ != nullptr) {
        transfer_->cancel();
    }
}

void FirmwareUpdate::run() {
    handlePendingEvents();
    // A raw network port cannot switch the parity: refused before a file is asked for.
    if (const QString reason = fixedLineReason(link_.devicePath()); !reason.isEmpty()) {
        message(QLatin1Char(' ') + reason.left(1).toUpper() + reason.mid(1) +
                QStringLiteral(". Nothing was sent. "));
        return;
    }
    // The file comes first, so that the confirmation names what is sent and where, and a file
    // that is no image is refused before the user is asked.
    const QString path = chooseFile();
    if (path.isEmpty() || cancelled_) {
        return;
    }
    const FirmwareImage image = readFirmwareImage(path);
    if (!image.problem.isEmpty()) {
        message(QLatin1Char(' ') + image.problem.left(1).toUpper() + image.problem.mid(1) +
                QLatin1Char(' '));
        return;
    }
    if (!confirm(updateConfirmationText({path, static_cast<std::uint64_t>(image.bytes.size()),
                                         portName(link_.snapshot().portNumber)}))) {
        return;
    }
    // A poll reply still on its way is not taken for the bootloader's.
    exchange_->pause(kSettleMs);
    if (cancelled_) {
        return;
    }
    RunRecord record = windowWriteRecord(link_, QStringLiteral("firmware-update"));
    setTargetFile(record, path);
    if (!backUpBlock(record)) {
        return;
    }

    views_.show(View::Update);
    Ui::TForm1& ui = ui_;
    FirmwareTransfer::Observer observer;
    observer.stageLabel = [&ui](const QString& text) { ui.Label25->setText(text); };
    observer.faultLabel = [&ui](const QString& text) { ui.Label26->setText(text); };
    // The bar counts the pages rounded to the nearest whole number and runs one page ahead.
    const std::uint64_t shown =
        xmodemProgressMaximum(static_cast<std::uint64_t>(image.bytes.size()));
    // A maximum of 0 would turn the bar into a busy indicator.
    const int maximum = static_cast<int>(std::clamp<std::uint64_t>(shown, 1, INT_MAX));
    observer.progress = [&ui, maximum](std::uint64_t page, std::uint64_t) {
        ui.ProgressBar1->setMaximum(maximum);
        ui.ProgressBar1->setValue(
            page == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(page + 1, maximum)));
    };
    observer.queueFull = [&ui] { setStatus(ui, QStringLiteral("USB waiting")); };
    observer.portLost = [&ui, this] { setStatusRed(ui, disconnectedText(link_.devicePath())); };
    observer.message = [this](const QString& text) { message(text); };
    FirmwareTransfer transfer(*exchange_, image.bytes, limits_, std::move(observer));
    WindowRun run = beginWindowRecord(record);
    transfer_ = &transfer;
    const FirmwareOutcome outcome = transfer.run();
    transfer_ = nullptr;
    finishSingleWrite(
        record, outcome == FirmwareOutcome::Delivered ? RunOutcome::Passed : RunOutcome::NoAnswer,
        outcome == FirmwareOutcome::Delivered ? QStringLiteral("delivered")
                                              : QStringLiteral("not delivered"),
        {{QStringLiteral("bytes"), qint64(image.bytes.size())}});
    keepWindowRecord(run, record, pollCycle_);
    // The give-ups have said their own; the other endings say how the controller is left,
    // unless the window is closing (a closing window cancels the update).
    if (exchange_->closing()) {
        return;
    }
    switch (outcome) {
    case FirmwareOutcome::Delivered:
        message(updateDeliveredText(path, static_cast<std::uint64_t>(image.bytes.size())));
        break;
    case FirmwareOutcome::Cancelled:
        // Cancelled before the bootloader answered: nothing of the image went out.
        if (transfer.eotSent()) {
            message(QStringLiteral("Flash update cancelled: ") +
                    updateIncompleteText(QStringLiteral("run Flash Update")));
        }
        break;
    case FirmwareOutcome::PortLost:
        message(QStringLiteral("Flash update stopped, the port was lost: ") +
                updateIncompleteText(QStringLiteral("reconnect and run Flash Update")));
        break;
    case FirmwareOutcome::GaveUp:
        break;
    }
}

void FirmwareUpdate::backToNormal() {
    // The link's end takes the frames again and resumes polling with the timer's interval.
    exchange_->end();
    handlePendingEvents();
    views_.show(View::Normal);
}

bool FirmwareUpdate::backUpBlock(RunRecord& record) {
    // A block read now is the controller's as it stands, not something to show on the pages.
    exchange_->holdBlockReplies();
    const BlockBackupResult backup =
        zuvo::backUpBlock(*exchange_, link_.blockOfThisOpening(), backupTargetOf(link_));
    setBackup(record, backup);
    if (backup.ok()) {
        return true;
    }
    // The window is closing: the update is not started, and nobody is left to tell.
    if (backup.readResult == LinkResult::Closing) {
        return false;
    }
    if (!backup.block && backup.readResult == LinkResult::NoReply) {
        // A controller whose firmware is broken may answer nothing but the update: it must stay
        // possible, but only when the user knows that its settings are not saved.
        return confirm(QStringLiteral("The controller's parameters could not be saved before the "
                                      "update: ") +
                       backup.problem +
                       QStringLiteral("\nUpdate anyway, without a backup of the parameters?"));
    }
    message(QStringLiteral("The update was not started: ") + backup.problem);
    return false;
}

bool FirmwareUpdate::confirm(const QString& text) {
    if (hooks_.confirm) {
        return hooks_.confirm(text);
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Confirmation"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, &window_);
    return box.exec() == QMessageBox::Ok;
}

QString FirmwareUpdate::chooseFile() {
    if (hooks_.chooseFile) {
        return hooks_.chooseFile();
    }
    if (openDialog_.exec() != QDialog::Accepted) {
        return {};
    }
    return openDialog_.selectedFiles().value(0);
}

void FirmwareUpdate::message(const QString& text) {
    if (hooks_.message) {
        hooks_.message(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title_.caption(), text, QMessageBox::Ok, &window_);
    box.exec();
}

void FirmwareUpdate::lockWindow(bool locked) {
    ui_.MainMenu1->setEnabled(!locked);
    ui_.ReadParam->setEnabled(!locked);
    ui_.SaveParam->setEnabled(!locked);
    // No view of the user's own (the recording view) while the update runs.
    views_.setLocked(locked);
}

} // namespace zuvo
