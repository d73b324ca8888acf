#include "app/pages/ParameterTransfer.h"

#include "app/PollCycle.h"
#include "app/WindowRecords.h"
#include "app/pages/EditorMapping.h"
#include "device/RequestFrames.h"
#include "params/EditorModel.h"
#include "params/ParameterBlock.h"
#include "records/WriteRecording.h"
#include "session/BlockTransfer.h"
#include "session/Link.h"
#include "widgets/TColor.h"

#include "ui_TForm1.h"

#include <QWidget>

#include <algorithm>

namespace zuvo {

namespace {

const QString ReadCaption = QStringLiteral("Read Parameter-Block");
const QString DiscardEditsQuestion =
    QStringLiteral("The pages hold changes that were neither sent nor saved.\n"
                   "Read the controller's block and discard them?");

QString notSent(const QString& reasons) {
    return QStringLiteral("The Parameter-Block was not sent: ") + reasons + QLatin1Char('.');
}

} // namespace

ParameterTransfer::ParameterTransfer(Ui::TForm1& ui, QWidget& window, Link& link,
                                     PollCycle& pollCycle, EditorModel& model,
                                     EditorMapping& mapping, ParameterBlock& params,
                                     UserPrompts& prompts)
    : ui_(ui), prompts_(prompts), window_(window), link_(link), pollCycle_(pollCycle),
      model_(model), mapping_(mapping), params_(params) {
    QObject::connect(ui_.SaveParam, &QPushButton::clicked, &window_, [this] { SaveParamClick(); });
    QObject::connect(ui_.ReadParam, &QPushButton::clicked, &window_, [this] { ReadParamClick(); });
}

void ParameterTransfer::setPanel1Color(std::uint32_t color) {
    QFrame* panel = ui_.Panel1;
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, tcolor(color));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

void ParameterTransfer::SaveParamClick() {
    // Another exchange (this send, clicked again during its waits, or another command) owns the
    // link: a second send inside it would interleave its frames.
    std::optional<Exchange> exchange =
        pollCycle_.beginCommand(QStringLiteral("Send Parameter-Block"), ExchangeKind::Writes);
    if (!exchange) {
        return;
    }
    // A block arriving now would change the pages sent from; a read that was wanted follows.
    exchange->holdBlockReplies();
    exchange->resumeWith(kAfterSendPollMs);
    Ui::TForm1& ui = ui_;
    ui.ReadParam->setEnabled(false);

    // The words are those of the pages when Send was pressed, made as a command-line write makes
    // them: what is edited or loaded during the waits does not reach them.
    EditorMapping& mapping = mapping_;
    const int extra = link_.snapshot().state.ExtraWordCount;
    const ParameterValues pressed = model_.values();
    const std::optional<WordsToSend> words =
        mapping.checkPages() ? valuesSend(pressed, extra) : std::nullopt;
    const QString refused = words ? QString() : mapping.refusalText();
    exchange->quiet();
    std::optional<TransferResult> result;
    if (words) {
        RunRecord record = windowWriteRecord(link_, QStringLiteral("send"));
        WindowRun run = beginWindowRecord(record);
        result = transferBlock(
            *exchange, link_.blockOfThisOpening(), backupTargetOf(link_), *words,
            {.verify = true,
             .beforeFirstWord = [this] { setPanel1Color(tc::White); },
             // the window's send has no way out: it takes half a second
             .stop = {},
             .wordAcknowledged = [this](int done, int total) { showProgress(done, total); }});
        // The program's block holds what the controller was given, once any of it was.
        if (result->outcome != TransferOutcome::NotSent) {
            std::copy(words->words.begin(), words->words.end(),
                      params_.Slots.begin() + words->range.first);
        }
        showOutcome(*result);
        finishTransferRecord(record, *result);
        keepWindowRecord(run, record, pollCycle_);
        // The controller holds the values now, unless they were edited during the send.
        if (result->outcome == TransferOutcome::Verified && model_.values() == pressed) {
            model_.settle({ValueSource::Controller, {}});
        }
    }

    ui.ReadParam->setEnabled(true);
    exchange.reset();
    if (!words) {
        prompts_.message(notSent(refused));
    } else if (result->outcome != TransferOutcome::Verified) {
        prompts_.message(result->text);
    }
}

void ParameterTransfer::showProgress(int done, int total) {
    pollCycle_.showStatus(QStringLiteral("Sending Parameter-Block... %1/%2").arg(done).arg(total));
}

void ParameterTransfer::showOutcome(const TransferResult& result) {
    PollCycle& poll = pollCycle_;
    switch (result.outcome) {
    case TransferOutcome::NotSent:
        break;
    case TransferOutcome::PartlySent:
        // A send stopped on purpose did not miss an acknowledge.
        if (result.sent.stopped) {
            poll.showStatus(QStringLiteral("Parameter-Block partly sent"));
        } else {
            poll.showNoResponse();
        }
        setPanel1Color(tc::Red);
        break;
    case TransferOutcome::NotVerified:
        poll.showStatus(QStringLiteral("Parameter-Block sent, not verified"));
        break;
    case TransferOutcome::Differs:
        poll.showStatus(
            QStringLiteral("Parameter-Block sent, the controller reports other values"));
        setPanel1Color(tc::Red);
        break;
    case TransferOutcome::Verified:
        poll.showStatus(verifiedText());
        break;
    case TransferOutcome::Sent:
        break;
    }
}

void ParameterTransfer::ReadParamClick() {
    // A block read under a running command would replace the pages it works from.
    if (link_.exchangeRunning()) {
        pollCycle_.showBusy();
        return;
    }
    if (model_.edited() && !prompts_.confirm(DiscardEditsQuestion, ReadCaption)) {
        return;
    }
    if (!link_.askForBlock()) {
        pollCycle_.showBusy();
        return;
    }
    // The read is kept for when the port opens again; the user should know it waits.
    const LinkSnapshot link = link_.snapshot();
    if (link.portNumber < 1) {
        pollCycle_.showStatus(
            QStringLiteral(" No port is chosen: choose one with Setup > COM-Port "));
    } else if (!link.portOpen) {
        pollCycle_.showStatus(QStringLiteral(" COM%1 is not open: the block is read once the "
                                             "controller answers ")
                                  .arg(link.portNumber));
    }
}

} // namespace zuvo
