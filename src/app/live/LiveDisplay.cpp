/*
 * Draws the controller's live status onto the main form's widgets, and turns double-clicks and a
 * drag on them into link settings, tab visibility or drag data. Each LiveStatus field that is set
 * updates its controls, and the others keep their values. A position also resizes the stroke bar
 * and sets the memory highlight. Double-clicks on the Winkel gauge and Label11 act only in service
 * mode. A press on APos arms a drag, which the event filter starts once the pointer has moved far
 * enough; dragExec_ carries it out.
 */
#include "app/live/LiveDisplay.h"

#include "app/WindowTitle.h"

#include "app/ServiceMode.h"
#include "app/live/ReceiveDispatcher.h"
#include "device/DisplayState.h"
#include "device/LiveStatus.h"
#include "device/ReplyFrames.h"
#include "device/Windows1252.h"
#include "params/EditorModel.h"
#include "service/MillimetreText.h"
#include "session/Link.h"
#include "ui_TForm1.h"
#include "widgets/TColor.h"

#include <QDrag>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace zuvo {

namespace {

constexpr std::uint32_t kLampArrivedColour = 0x0080FF; // orange: bytes but no reply yet
constexpr std::uint32_t kMisalignedColour = tc::Maroon;
constexpr std::uint32_t kMisalignedBit5Colour = tc::Purple;
constexpr std::uint32_t kZoneBackground = tc::Silver;
constexpr std::uint32_t kZoneColour = 0x80FFFF;
constexpr int kZoneWidth = 50;
constexpr int kZoneFillWidth = 49;
constexpr int kZoneFillHeight = 168;
constexpr std::uint32_t kMemoryReachedColour = 0xC0DCC0;
constexpr std::uint32_t kPanelWarningColour = 0x8080FF;
constexpr std::uint32_t kWinkelFromPositionRing = tc::Olive;
constexpr std::uint32_t kWinkelFromAngleRing = tc::Navy;

// The locale's decimal mark, so the position reads like other numbers on the desktop; '.' if the
// locale gives none.
QChar decimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// Both the APos label and the memory comparison build their text here, so the two compare as equal
// strings.
QString positionText(double mm) {
    return millimetreText(mm, decimalSeparator()) + QStringLiteral("mm");
}

} // namespace

LiveDisplay::LiveDisplay(Ui::TForm1& ui, WindowTitle& title, Link& link, ServiceMode& serviceMode,
                         const EditorModel& model, const DisplayState& display)
    : ui_(ui), title_(title), link_(link), serviceMode_(serviceMode), model_(model),
      display_(display),
      dragExec_([](QDrag& drag) { drag.exec(Qt::CopyAction | Qt::MoveAction); }) {
    connect(ui.AbCompass1, &CompassGauge::doubleClicked, this, [this] { AbCompass1DblClick(); });
    connect(ui.Winkel, &CompassGauge::doubleClicked, this, [this] { WinkelDblClick(); });
    connect(ui.Label11, &ClickLabel::doubleClicked, this, [this] { Label11DblClick(); });
    connect(ui.APos, &ClickLabel::pressed, this, [this](Qt::MouseButton button, const QPoint& at) {
        if (button == Qt::LeftButton) {
            APosClick(at);
        }
    });
    // Lets eventFilter see the label's mouse moves and releases after APosClick has armed a drag.
    ui.APos->installEventFilter(this);
}

void LiveDisplay::bytesArrived() {
    ui_.AbLED1->setColorOff(tcolor(kLampArrivedColour));
}

void LiveDisplay::replyRecognised() {
    ui_.AbLED1->setChecked(true);
}

void LiveDisplay::showRevolutionIndicators() {
    ui_.AbValueInd1->show();
    ui_.AbValueInd2->show();
}

bool LiveDisplay::revolutionIndicatorsShown() const {
    // Asked of the widget itself, so that it holds also while its page is not the one shown.
    return !ui_.AbValueInd1->isHidden();
}

void LiveDisplay::showStatus(const LiveStatus& status) {
    Ui::TForm1& ui = ui_;
    if (status.bits) {
        const StatusBits& bits = *status.bits;
        // The ADJ lamp's lit colour tells which misalignment bit is set; its checked state follows
        // sensorMisaligned.
        ui.ADJ->setColorOn(tcolor(bits.misalignedBit5 ? kMisalignedBit5Colour : kMisalignedColour));
        ui.ADJ->setChecked(bits.sensorMisaligned);
        ui.Reed1->setChecked(bits.reed1);
        ui.Reed2->setChecked(bits.reed2);
    }
    if (status.zoneToDraw) {
        drawZone(*status.zoneToDraw);
    }
    if (status.reedState) {
        ui.Label11->setText(QString::number(*status.reedState));
        ui.AbCompass1->setValue(*status.reedStateDegrees);
    }
    if (status.winkelDigit) {
        ui.Winkel->setValue(*status.winkelDigit);
    }
    if (status.rpm) {
        ui.Label18->setText(QString::number(*status.rpm) + QStringLiteral(" RPM "));
    }
    // Asked once per reply: the indicators take values only while visible, and applyStatus may
    // have shown them just before this call.
    const bool indicatorsShown = revolutionIndicatorsShown();
    if (status.position) {
        const LivePosition& position = *status.position;
        if (indicatorsShown) {
            ui.AbValueInd1->setValue(position.revolutions);
        }
        ui.APos->setText(positionText(position.mm));
        ui.ABSPos->setPercent(position.strokePercent);
        QRect bar = ui.AbGradient2->geometry();
        // The gradient bar keeps its position and height; strokeBarWidth scales the stroke
        // fraction to Image2's width.
        bar.setWidth(strokeBarWidth(position.strokeFraction, ui.Image2->width()));
        ui.AbGradient2->setGeometry(bar);
        // Must follow the APos text update above, since the highlight compares against that text.
        showMemoryHighlight();
    }
    if (status.reedTurnCount && indicatorsShown) {
        ui.AbValueInd2->setValue(*status.reedTurnCount);
    }
    if (status.inputs) {
        const InputStates& inputs = *status.inputs;
        ui.AbLED2->setChecked(inputs.pushButtonS1);
        ui.AbLED3->setChecked(inputs.pushButtonS2);
        ui.AbLED4->setChecked(inputs.input1);
        ui.AbLED5->setChecked(inputs.input3);
        ui.AbLED6->setChecked(inputs.temperatureLed);
        ui.AbLED7->setChecked(inputs.input2);
        // Runs after the memory highlight of the same reply, so a panel warning's bevel colour
        // wins over it.
        if (inputs.panelWarning) {
            ui.AbPanel1->setInnerBevelColor(tcolor(kPanelWarningColour));
        }
    }
}

void LiveDisplay::drawZone(std::uint8_t zone) {
    PictureBox* image = ui_.Image1;
    QImage& canvas = image->canvas();
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), tcolor(kZoneBackground));
    // Zone n fills a strip 49 wide starting at x = 50·n over a silver background, so zone 3 covers
    // x 150 to 198.
    painter.fillRect(QRect(kZoneWidth * zone, 0, kZoneFillWidth, kZoneFillHeight),
                     tcolor(kZoneColour));
    painter.end();
    image->update();
}

// The position reached the memorised one when both show the same millimetres.
void LiveDisplay::showMemoryHighlight() {
    // MemoryPositionCounts becomes a stroke fraction over geometry.turns and is scaled by
    // strokeMm. The compare is on formatted text, so a position that rounds to the same shown
    // decimals counts as reached.
    const DecodingGeometry geometry = model_.decodingGeometry();
    const double memoryMm =
        strokeFraction(display_.MemoryPositionCounts, geometry.turns) * geometry.strokeMm;
    const bool reached = positionText(memoryMm) == ui_.APos->text();
    ui_.AbPanel1->setInnerBevelColor(tcolor(reached ? kMemoryReachedColour : tc::ButtonFace));
}

void LiveDisplay::showCaption(const std::string& text) {
    title_.setCaption(decodeWindows1252(text));
}

void LiveDisplay::showVersion(std::uint8_t version) {
    ui_.VersionA->setText(QString::fromStdString(versionCaption(version)));
    ui_.VersionA->show();
}

void LiveDisplay::AbCompass1DblClick() {
    Link& link = link_;
    const LinkState state = link.snapshot().state;
    // Works as a toggle. It turns analysis on only while the sensor check phase runs and analysis
    // is off; in every other case it turns analysis off.
    link.setSectorAnalysisOn(state.SensorCheckPhase && !state.SectorAnalysisOn);
}

void LiveDisplay::WinkelDblClick() {
    if (!serviceMode_.isOn()) {
        return;
    }
    Link& link = link_;
    // Flips the angle source read from the link's snapshot; the gauge's outer ring then shows
    // which source is in use.
    const bool fromPosition = !link.snapshot().state.WinkelFromPosition;
    link.setWinkelFromPosition(fromPosition);
    ui_.Winkel->setBevelOuterColor(
        tcolor(fromPosition ? kWinkelFromPositionRing : kWinkelFromAngleRing));
}

void LiveDisplay::Label11DblClick() {
    if (!serviceMode_.isOn()) {
        return;
    }
    setTestValuesTabShown(!testValuesTabShown());
}

bool LiveDisplay::testValuesTabShown() const {
    const QTabWidget* pages = ui_.PageControl1;
    return pages->isTabVisible(pages->indexOf(ui_.TabSheet4));
}

void LiveDisplay::setTestValuesTabShown(bool shown) {
    QTabWidget* pages = ui_.PageControl1;
    pages->setTabVisible(pages->indexOf(ui_.TabSheet4), shown);
    // While it is shown, text lines are test data, not captions.
    if (shownHook_) {
        // Runs after the tab change, so a hook such as pushShownParts reads the new visibility.
        shownHook_();
    }
}

void LiveDisplay::APosClick(const QPoint& pressPosition) {
    // Armed only while TabSheet2 is the current page; a press on any other page clears an earlier
    // arm.
    dragArmed_ = ui_.PageControl1->currentWidget() == ui_.TabSheet2;
    dragStart_ = pressPosition;
}

bool LiveDisplay::eventFilter(QObject* watched, QEvent* event) {
    // Only while armed. A release, or a move without the left button, disarms. A move of at least
    // kDragStartDistance in Manhattan length starts the drag: from (5,5) to (11,9) is 6 + 4 = 10.
    if (watched == ui_.APos && dragArmed_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            dragArmed_ = false;
        } else if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!(move->buttons() & Qt::LeftButton)) {
                dragArmed_ = false;
            } else if ((move->position().toPoint() - dragStart_).manhattanLength() >=
                       kDragStartDistance) {
                dragArmed_ = false;
                startAPosDrag();
                // Consumes the move that started the drag, so APos does not handle it too.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void LiveDisplay::startAPosDrag() {
    // Parented to APos and freed with deleteLater once dragExec_ returns, since a real exec runs
    // its own event loop.
    auto* drag = new QDrag(ui_.APos);
    auto* mime = new QMimeData;
    mime->setText(ui_.APos->text());
    drag->setMimeData(mime);
    dragExec_(*drag);
    drag->deleteLater();
}

} // namespace zuvo
