/*
 * Memorises the absolute position of one control module in encoder counts and writes it into
 * another. GetPosition1Click copies the counts from the link's snapshot, and Label27MouseDown
 * takes a value typed in millimetres instead. Both keep the value in the shared DisplayState,
 * where kNoMemoryPosition means nothing is memorised. SetPosiotn1Click sends that value as one
 * write command through PollCycle and records the run. The label shows millimetres made with the
 * editor's stroke and turns, and labelGeometry_ remembers which, so relabel can convert again when
 * those fields change.
 */
#include "app/service/ModuleReplacement.h"

#include "app/PollCycle.h"
#include "app/UserPrompts.h"
#include "app/WindowRecords.h"
#include "app/pages/EditorMapping.h"
#include "app/pages/ParameterTransfer.h"
#include "device/DisplayState.h"
#include "device/RequestFrames.h"
#include "records/RunOrigin.h"
#include "service/PositionInput.h"
#include "session/Link.h"
#include "ui_TForm1.h"
#include "widgets/TColor.h"

#include <QInputDialog>
#include <QLocale>
#include <QWidget>

namespace zuvo {

namespace {

// The first character of the default locale's decimal point. Typed millimetres are read with it
// and the label is written with it, so what the label shows can be typed back.
QChar decimalSeparator() {
    return QLocale().decimalPoint().at(0);
}

} // namespace

ModuleReplacement::ModuleReplacement(Ui::TForm1& ui, QWidget& window, Link& link,
                                     PollCycle& pollCycle, DisplayState& display,
                                     EditorMapping& mapping, ParameterTransfer& transfer)
    : ui_(ui), window_(window), link_(link), pollCycle_(pollCycle), display_(display),
      mapping_(mapping), transfer_(transfer) {
    // A cancelled dialog gives nullopt, while an accepted empty field still gives an empty string.
    inputBox_ = [this](const QString& title, const QString& prompt,
                       const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(&window_, title, prompt, QLineEdit::Normal, text, &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    messageBox_ = UserPrompts::showMessage;

    QObject::connect(ui.GetPosition1, &QAction::triggered, &window_,
                     [this] { GetPosition1Click(); });
    QObject::connect(ui.SetPosiotn1, &QAction::triggered, &window_, [this] { SetPosiotn1Click(); });
    QObject::connect(ui.Label27, &ClickLabel::pressed, &window_,
                     [this](Qt::MouseButton button, const QPoint&) { Label27MouseDown(button); });
    // The memory is kept in counts; the label's millimetres follow the cylinder it is shown for.
    QObject::connect(ui.Laenge, &QLineEdit::textChanged, &window_, [this] { relabel(); });
    QObject::connect(ui.Turns, &QLineEdit::textChanged, &window_, [this] { relabel(); });
}

// Nothing changes when the editor has no valid geometry, when the label was never made from one,
// when the geometry is the one already used, or when no position is memorised. Memorised counts
// labelled with one stroke are shown again in millimetres of the new stroke, and the counts
// themselves stay as they were.
void ModuleReplacement::relabel() {
    const std::optional<Geometry> geometry = mapping_.editedGeometry();
    if (!geometry || !labelGeometry_ || *geometry == *labelGeometry_ ||
        display_.MemoryPositionCounts == kNoMemoryPosition) {
        return;
    }
    labelGeometry_ = geometry;
    ui_.Label27->setText(memoryLabel(display_.MemoryPositionCounts, *geometry, decimalSeparator()));
}

// The label shows the memory position in mm, which takes the editor's stroke and turns; without
// them it would show a position that is not the one "Set Position" writes, so nothing is taken.
void ModuleReplacement::GetPosition1Click() {
    const std::optional<Geometry> geometry = mapping_.editedGeometry();
    if (!geometry) {
        messageBox_(kNoGeometryMessage);
        return;
    }
    DisplayState& state = display_;
    // The position of the module connected now, as the link last saw it, replaces any earlier
    // memory.
    state.MemoryPositionCounts = link_.snapshot().state.LastPositionCounts;
    labelGeometry_ = geometry;
    ui_.Label27->setText(memoryLabel(state.MemoryPositionCounts, *geometry, decimalSeparator()));
    ui_.Label27->show();
}

void ModuleReplacement::Label27MouseDown(Qt::MouseButton button) {
    if (button != Qt::RightButton) {
        return;
    }
    const std::optional<QString> typed =
        inputBox_(QStringLiteral("Enter absolute Position"),
                  QStringLiteral("Position to set in zylinder [mm]: "), QStringLiteral("0,00"));
    if (!typed) {
        return;
    }
    // readMemoryInput converts with the editor's geometry, which may be absent. Without counts,
    // its message says why, and the memory and label stay as they were.
    const MemoryInput input =
        readMemoryInput(*typed, mapping_.editedGeometry(), decimalSeparator());
    if (!input.counts) {
        messageBox_(input.message);
        return;
    }
    display_.MemoryPositionCounts = *input.counts;
    // The geometry the typed value was converted with becomes relabel's reference.
    labelGeometry_ = mapping_.editedGeometry();
    ui_.Label27->setText(input.label);
}

void ModuleReplacement::SetPosiotn1Click() {
    // Writing the placeholder would move the new module's position to a value nobody chose.
    const std::int32_t memory = display_.MemoryPositionCounts;
    if (memory == kNoMemoryPosition) {
        messageBox_(noMemoryPositionMessage());
        return;
    }
    // Without a command, nothing is sent, the panel keeps its colour and no run is recorded.
    std::optional<WriteCommand> command = pollCycle_.beginWriteCommand(
        QStringLiteral("Set Position"), kResumeMs, PollCycle::ReadButton::Greyed);
    if (!command) {
        return;
    }
    transfer_.setPanel1Color(tc::White);
    // The run is recorded whether or not the controller acknowledges: Passed or NoAnswer, with the
    // counts written.
    RunRecord record = windowWriteRecord(link_, QStringLiteral("module-replacement"));
    WindowRun run = beginWindowRecord(record);
    const LinkResult written = (*command)->sendAndWaitForAck(setPositionFrame(memory));
    const bool acknowledged = written == LinkResult::Acknowledged;
    finishSingleWrite(record, acknowledged ? RunOutcome::Passed : RunOutcome::NoAnswer,
                      acknowledged ? QStringLiteral("position set")
                                   : QStringLiteral("not acknowledged"),
                      {{QStringLiteral("position_counts"), qint64(memory)}});
    keepWindowRecord(run, record, pollCycle_);
    // A window that is closing did not ask the controller; there is nothing to say then.
    if (written != LinkResult::Acknowledged && written != LinkResult::Closing) {
        pollCycle_.showNoResponse();
        transfer_.setPanel1Color(tc::Red);
    }
}

} // namespace zuvo
