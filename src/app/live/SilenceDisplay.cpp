/*
 * Greys the live widgets and shows a status-bar note while the controller is silent, using a
 * ReplySilence to turn link events into changes. Connection changes feed its polled or portClosed,
 * and every recognised reply or sensor-words reply feeds replied, each stamped with the current
 * time. Only a WentStale or CameBack change touches the window, so events that change nothing
 * leave it as it is. The note label is made the first time it is needed and stays in the status
 * bar after that.
 */
#include "app/live/SilenceDisplay.h"

#include "app/PortTroubleLine.h"
#include "app/TimeOfDay.h"
#include "session/Link.h"
#include "ui_TForm1.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStatusBar>

namespace zuvo {

namespace {

// What a status reply or the sensor words draw.
std::vector<QWidget*> liveWidgets(Ui::TForm1& ui) {
    // The same list is used both to grey and to restore, so a widget added here gets both.
    return {ui.APos,    ui.ABSPos,     ui.AbGradient2, ui.AbValueInd1, ui.AbValueInd2, ui.Label18,
            ui.Label11, ui.AbCompass1, ui.Winkel,      ui.Reed1,       ui.Reed2,       ui.ADJ,
            ui.AbLED2,  ui.AbLED3,     ui.AbLED4,      ui.AbLED5,      ui.AbLED6,      ui.AbLED7};
}

} // namespace

SilenceDisplay::SilenceDisplay(Ui::TForm1& ui, Link& link) : ui_(ui) {
    connect(&link, &Link::connectionChanged, this,
            [this](Connection connection) { connectionChanged(connection); });
    connect(&link, &Link::replyRecognised, this,
            [this] { apply(silence_.replied(QDateTime::currentDateTime())); });
    connect(&link, &Link::sensorWordsReceived, this,
            [this] { apply(silence_.replied(QDateTime::currentDateTime())); });
}

void SilenceDisplay::connectionChanged(Connection connection) {
    const QDateTime now = QDateTime::currentDateTime();
    switch (connection) {
    case Connection::Answering:
    case Connection::Silent:
        // The flag tells ReplySilence whether this poll round got an answer; it decides when
        // silence turns stale.
        apply(silence_.polled(connection == Connection::Answering, now));
        break;
    case Connection::Unavailable:
    case Connection::Lost:
    case Connection::Unplugged:
        // Each way of losing the port counts the same, timed from now.
        apply(silence_.portClosed(now));
        break;
    case Connection::Reopened:
        break; // open again, but nothing has answered yet
    }
}

void SilenceDisplay::apply(ReplySilence::Change change) {
    if (change == ReplySilence::Change::WentStale) {
        showStale(true);
    } else if (change == ReplySilence::Change::CameBack) {
        showStale(false);
        // Only coming back clears the port's trouble line; going stale leaves whatever reason it
        // shows beside the note.
        PortTroubleLine::of(*ui_.StatusBar1).clear();
    }
}

QString SilenceDisplay::noteText() const {
    if (!silence_.stale()) {
        return {};
    }
    // Only the time of day of the start of the silence is shown, not its date.
    return QStringLiteral(" No answer from the controller since %1 ")
        .arg(timeOfDayText(silence_.silentSince().time()));
}

void SilenceDisplay::showStale(bool stale) {
    for (QWidget* widget : liveWidgets(ui_)) {
        if (stale) {
            auto* effect = new QGraphicsOpacityEffect(widget);
            effect->setOpacity(kStaleOpacity);
            widget->setGraphicsEffect(effect); // the widget owns it and deletes the one before
        } else {
            // Removing the effect deletes it and gives the widget its full opacity back.
            widget->setGraphicsEffect(nullptr);
        }
    }
    QLabel& line = note();
    // noteText reads silence_, which apply's caller has already updated, so coming back leaves an
    // empty, hidden note.
    line.setText(noteText());
    line.setVisible(stale);
    // Emitted after the widgets and note are updated, so listeners see the window as it now
    // stands.
    emit staleChanged(stale);
}

QLabel& SilenceDisplay::note() {
    // The label is parented to the status bar, which owns it; as a permanent widget it is not
    // covered by temporary messages.
    if (note_ == nullptr) {
        note_ = new QLabel(ui_.StatusBar1);
        note_->setObjectName(QStringLiteral("SilenceNote"));
        note_->setTextFormat(Qt::PlainText);
        ui_.StatusBar1->addPermanentWidget(note_);
    }
    return *note_;
}

} // namespace zuvo
