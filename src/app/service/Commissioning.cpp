/*
 * Turns the service page's controls into controller commands: the zero position word, the two
 * calibration points, the relay tests and the test-data read. Each button first asks the poll
 * cycle for the link, and returns without doing anything when no command or exchange is granted.
 * The zero position and the calibration points go out as single-word write frames and are kept as
 * window run records. The zero position and the relay tests hand their frames to feedback_, which
 * reports the controller's answer later in the status bar. The calibration labels are filled once
 * at construction and again on every track-bar change.
 */
#include "app/service/Commissioning.h"

#include "app/PollCycle.h"
#include "app/WindowRecords.h"
#include "app/pages/EditorMapping.h"
#include "device/RequestFrames.h"
#include "records/RunOrigin.h"
#include "service/TestData.h"
#include "session/Link.h"
#include "ui_TForm1.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <span>

namespace zuvo {

namespace {

// Milliseconds handed to each command as the interval that polling resumes with afterwards. The
// zero write awaits no acknowledge, so its value is the shortest.
constexpr int kZeroResumeMs = 100;
constexpr int kCalibrationResumeMs = 1500;
constexpr int kTestDataResumeMs = 200;

} // namespace

Commissioning::Commissioning(Ui::TForm1& ui, QWidget& window, Link& link, PollCycle& pollCycle,
                             EditorMapping& mapping)
    : ui_(ui), window_(window), link_(link), pollCycle_(pollCycle), mapping_(mapping),
      feedback_(link, pollCycle) {
    // Every handler is connected with window_ as context, so the connections end when the window
    // is destroyed.
    QObject::connect(ui.LMDButton1, &QPushButton::clicked, &window_, [this] { LMDButton1Click(); });
    QObject::connect(ui.Kali_4mA, &QSlider::valueChanged, &window_, [this] { Kali_4mAChange(); });
    QObject::connect(ui.Kali_10V, &QSlider::valueChanged, &window_, [this] { Kali_10VChange(); });
    QObject::connect(ui.Kalibrierung, &QPushButton::clicked, &window_,
                     [this] { KalibrierungClick(); });
    QObject::connect(ui.Button2, &QPushButton::clicked, &window_, [this] { Button2Click(); });
    QObject::connect(ui.Button3, &QPushButton::clicked, &window_, [this] { Button3Click(); });
    QObject::connect(ui.Button10, &QPushButton::clicked, &window_, [this] { Button10Click(); });
    // A track bar loaded with the value it already holds reports no change; the labels must
    // not show a value other than the one "Set" would send.
    Kali_4mAChange();
    Kali_10VChange();
}

void Commissioning::LMDButton1Click() {
    const QString name = QStringLiteral("Set Zero Position");
    std::optional<WriteCommand> command =
        pollCycle_.beginWriteCommand(name, kZeroResumeMs, PollCycle::ReadButton::Left);
    if (!command) {
        return;
    }
    // The compass holds the raw digit; the direction bit counts only while its button is shown.
    const double shown = std::clamp(ui_.Winkel->value(), 0.0, 1023.0);
    const bool counterClockwise = ui_.BT->isChecked() && !ui_.BT->isHidden();
    // The word is built from the rounded angle, and the same rounded value is written into the run
    // record below.
    const auto word =
        zeroPositionWord(static_cast<std::uint32_t>(std::lround(shown)), counterClockwise);
    const Frame frame = writeWordFrame(kZeroWordIndex, word);
    RunRecord record = windowWriteRecord(link_, QStringLiteral("zero"));
    WindowRun run = beginWindowRecord(record);
    // Nothing waits for the acknowledge here: the status bar hears it when it comes. A failed
    // send has said "USB disconnected" already.
    const bool sent = (*command)->send(frame) == LinkResult::Sent;
    if (sent) {
        feedback_.awaitAcknowledge(name, frame);
    }
    // A frame that went out is recorded as passed even though its acknowledge is never checked;
    // only a failed send is recorded as no answer.
    finishSingleWrite(record, sent ? RunOutcome::Passed : RunOutcome::NoAnswer,
                      sent ? QStringLiteral("sent; its acknowledge is not awaited")
                           : QStringLiteral("not sent: the port was lost"),
                      {{QStringLiteral("angle"), int(std::lround(shown))},
                       {QStringLiteral("counter_clockwise"), counterClockwise},
                       {QStringLiteral("word"), int(word)}});
    keepWindowRecord(run, record, pollCycle_);
}

void Commissioning::Kali_4mAChange() {
    ui_.K1->setText(QString::number(ui_.Kali_4mA->value()));
}

void Commissioning::Kali_10VChange() {
    ui_.K2->setText(QString::number(ui_.Kali_10V->value()));
}

void Commissioning::KalibrierungClick() {
    std::optional<WriteCommand> command = pollCycle_.beginWriteCommand(
        QStringLiteral("Calibration"), kCalibrationResumeMs, PollCycle::ReadButton::Greyed);
    if (!command) {
        return;
    }
    Ui::TForm1& ui = ui_;
    // The block keeps the editor's values; none of it is sent here.
    mapping_.SetVars();
    // The 10 V point is sent first, then the 4 mA point. Because the loop stops at the first
    // failure, a 10 V point that is not acknowledged leaves the 4 mA point unsent.
    const std::pair<std::uint8_t, int> points[] = {
        {kCalibration10VIndex, ui.Kali_10V->value()},
        {kCalibration4mAIndex, ui.Kali_4mA->value()},
    };
    RunRecord record = windowWriteRecord(link_, QStringLiteral("calibration"));
    WindowRun run = beginWindowRecord(record);
    QJsonObject values;
    // Starts as Acknowledged so that, after the loop, it holds the result of the last send
    // attempted.
    LinkResult written = LinkResult::Acknowledged;
    for (const auto& [index, position] : points) {
        // Out-of-range positions are clamped rather than wrapped: -5 sends 0, and 70000 sends
        // 65535.
        const auto value = static_cast<std::uint16_t>(std::clamp(position, 0, 0xFFFF));
        // Recorded before the send, so the run record also names the point whose write failed.
        values.insert(index == kCalibration10VIndex ? QStringLiteral("point_10v")
                                                    : QStringLiteral("point_4ma"),
                      int(value));
        written = (*command)->sendAndWaitForAck(writeWordFrame(index, value));
        if (written != LinkResult::Acknowledged) {
            // A window that is closing did not ask the controller; there is nothing to say then.
            if (written != LinkResult::Closing) {
                pollCycle_.showNoResponse();
            }
            break;
        }
    }
    const bool acknowledged = written == LinkResult::Acknowledged;
    finishSingleWrite(record, acknowledged ? RunOutcome::Passed : RunOutcome::NoAnswer,
                      acknowledged ? QStringLiteral("both points acknowledged")
                                   : QStringLiteral("not acknowledged"),
                      values);
    keepWindowRecord(run, record, pollCycle_);
}

void Commissioning::askRelayTest(int selector, const QString& name) {
    // The poll tick sends it; while another exchange runs the tick is not polling.
    if (!link_.requestRelayTest(selector)) {
        // The request is refused when another exchange holds the link. The user sees the busy
        // status, and feedback_ is not told of a test that will not be sent.
        pollCycle_.showBusy();
        return;
    }
    // The frame given to feedback_ is built from the same selector as the request, so it can match
    // the test that the poll tick sends.
    feedback_.relayTestAsked(name, selector, relayTestFrame(static_cast<std::uint8_t>(selector)));
}

void Commissioning::Button2Click() {
    askRelayTest(1, QStringLiteral("Relais1"));
}

void Commissioning::Button3Click() {
    askRelayTest(2, QStringLiteral("Relais2"));
}

void Commissioning::Button10Click() {
    std::optional<Exchange> exchange =
        pollCycle_.beginCommand(QStringLiteral("Read/Reset - Testdata"));
    if (!exchange) {
        return;
    }
    exchange->resumeWith(kTestDataResumeMs);
    exchange->quiet();
    const LinkAnswer<std::vector<std::uint8_t>> text =
        exchange->collectUntilSilent(testDataFrame(), kTestDataSilenceMs);
    // When no reply came or it could not be split into lines, the memo keeps its previous text.
    if (text.value) {
        if (const auto lines = testDataLines(*text.value)) {
            ui_.Memo4->setPlainText(lines->join(QLatin1Char('\n')));
        }
    }
}

} // namespace zuvo
