/*
 * Links the link's signals to the window. Ticks refresh the clock label, connection changes drive
 * lamp AbLED1 and the status bar, and line errors show a fixed warning. beginCommand and
 * beginWriteCommand are the gate for the window's commands. link_.begin gives nothing while
 * another exchange runs, and the status bar then names that exchange. A write command also sets
 * when polling resumes and is wrapped in a WriteCommand, together with the ReadParam button when
 * that button is to be greyed.
 */
#include "app/PollCycle.h"

#include "app/PortTroubleLine.h"
#include "app/TimeOfDay.h"
#include "device/ConnectionLamp.h"
#include "serial/ConnectionTexts.h"
#include "session/Link.h"
#include "ui_TForm1.h"
#include "widgets/TColor.h"

#include <QTime>
#include <QWidget>

namespace zuvo {

namespace {

const QString LineErrors =
    QStringLiteral(" Communication errors. Check comport, cable and connector ");

} // namespace

PollCycle::PollCycle(Ui::TForm1& ui, QWidget& window, Link& link)
    : ui_(ui), window_(window), link_(link) {
    // With window_ as context, these connections end when the window is destroyed.
    QObject::connect(&link, &Link::ticked, &window_, [this] { showClock(); });
    QObject::connect(&link, &Link::connectionChanged, &window_,
                     [this](Connection connection) { showConnection(connection); });
    QObject::connect(&link, &Link::lineErrors, &window_, [this] { showStatus(LineErrors); });
}

void PollCycle::showClock() {
    ui_.Label15->setText(timeOfDayText(QTime::currentTime()));
}

void PollCycle::showConnection(Connection connection) {
    LedIndicator& lamp = *ui_.AbLED1;
    switch (connection) {
    case Connection::Answering:
    case Connection::Silent:
        // A poll goes out: the lamp is green exactly when the previous one was answered, and
        // turns orange or green again only when bytes or a reply come.
        lamp.setChecked(connection == Connection::Answering);
        // The off colour is set to red, so an unchecked lamp after a poll shows red.
        lamp.setColorOff(tcolor(tc::Red));
        break;
    case Connection::Reopened:
        // Reopened leaves the lamp as it is; the next poll's Answering or Silent sets it.
        showStatus(reconnectedText(link_.devicePath()));
        break;
    case Connection::Unavailable:
        lamp.setChecked(false);
        explainReopenFailure();
        break;
    case Connection::Lost:
    case Connection::Unplugged:
        // The same way for a failed send and a vanished device; the ticks reopen the port
        // once the device is back.
        showStatus(disconnectedText(link_.devicePath()));
        lamp.setChecked(false);
        break;
    }
    // The caption is redrawn after every change, because the port's number or open state may have
    // moved with it.
    showLampCaption();
}

void PollCycle::showLampCaption() {
    const LinkSnapshot link = link_.snapshot();
    ui_.AbLED1->setCaption(connectionLampCaption(link.portNumber, link.portOpen));
}

void PollCycle::explainReopenFailure() {
    const Link& link = link_;
    // With no stored reopen error, nothing is added to the status bar.
    if (const std::optional<ESerialError>& failure = link.lastReopenError()) {
        PortTroubleLine::of(*ui_.StatusBar1).explain(link.snapshot().portNumber, *failure);
    }
}

std::optional<Exchange> PollCycle::beginCommand(const QString& name, ExchangeKind kind) {
    std::optional<Exchange> exchange = link_.begin(name, kind);
    // A refused command gets nullopt, and the busy text tells the user why.
    if (!exchange) {
        showBusy();
    }
    return exchange;
}

std::optional<WriteCommand> PollCycle::beginWriteCommand(const QString& name, int resumeMs,
                                                         ReadButton readButton) {
    std::optional<Exchange> exchange = beginCommand(name, ExchangeKind::Writes);
    if (!exchange) {
        return std::nullopt;
    }
    // The resume time is set on the exchange before it is moved into the WriteCommand.
    exchange->resumeWith(resumeMs);
    // nullptr means the command greys no button.
    std::optional<WriteCommand> command(std::in_place, std::move(*exchange),
                                        readButton == ReadButton::Greyed ? ui_.ReadParam : nullptr);
    (*command)->quiet();
    return command;
}

bool PollCycle::exchangeRunning() const {
    return link_.exchangeRunning();
}

void PollCycle::showStatus(const QString& text) {
    ui_.StatusBar1->showMessage(text);
}

QStatusBar* PollCycle::statusBar() const {
    return ui_.StatusBar1;
}

void PollCycle::showNoResponse() {
    showStatus(QStringLiteral(" !!! No response from \u00B5C !!! "));
}

void PollCycle::showBusy() {
    // %1 is the name of the exchange that holds the link.
    showStatus(QStringLiteral(" Controller busy: %1 is running ").arg(link_.runningExchange()));
}

} // namespace zuvo
