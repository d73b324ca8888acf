/*
 * Routes each link signal to the part of the window that shows it, and keeps the link told what it
 * needs for decoding. The constructor makes every connection, with the window as context for the
 * reply signals. It then pushes the current geometry and shown parts once, since the signals
 * report only later changes. Status replies go to the live display first, then to the sector
 * analysis and the recording; parameter blocks go to the parameter store and the editor pages.
 */
#include "app/live/ReceiveDispatcher.h"

#include "app/ServiceMode.h"
#include "app/Views.h"
#include "app/live/LiveDisplay.h"
#include "app/live/SectorAnalysis.h"
#include "app/pages/EditorMapping.h"
#include "app/service/PositionRecording.h"
#include "device/ReceiveEngine.h"
#include "params/EditorModel.h"
#include "params/ParameterBlock.h"
#include "session/Link.h"
#include "ui_TForm1.h"

#include <QWidget>

namespace zuvo {

ReceiveDispatcher::ReceiveDispatcher(Ui::TForm1& ui, QWidget& window, Link& link,
                                     EditorModel& model, ParameterBlock& params,
                                     ServiceMode& serviceMode, Views& views,
                                     LiveDisplay& liveDisplay, SectorAnalysis& sectorAnalysis,
                                     PositionRecording& recording, EditorMapping& mapping)
    : ui_(ui), window_(window), link_(link), model_(model), params_(params),
      serviceMode_(serviceMode), views_(views), liveDisplay_(liveDisplay),
      sectorAnalysis_(sectorAnalysis), recording_(recording), mapping_(mapping) {
    LiveDisplay& display = liveDisplay_;
    // With the window as context, these connections end when the window is destroyed.
    QObject::connect(&link, &Link::bytesArrived, &window_, [&display] { display.bytesArrived(); });
    QObject::connect(&link, &Link::replyRecognised, &window_,
                     [&display] { display.replyRecognised(); });
    QObject::connect(&link, &Link::sensorWordsReceived, &window_,
                     [this](const SensorWordsReceived& reply) {
                         sectorAnalysis_.sensorWordsReply(reply.words);
                     });
    QObject::connect(&link, &Link::statusReceived, &window_,
                     [this](const LiveStatus& status) { applyStatus(status); });
    QObject::connect(&link, &Link::blockReceived, &window_,
                     [this](const ParameterBlockReply& block) { applyBlock(block); });
    QObject::connect(&link, &Link::captionReceived, &window_,
                     [&display](const std::string& caption) { display.showCaption(caption); });
    QObject::connect(&link, &Link::versionReceived, &window_,
                     [&display](std::uint8_t version) { display.showVersion(version); });

    // Decoding takes the stroke, turns and sensor position from the editor model, never from
    // the edits' texts.
    QObject::connect(&model, &EditorModel::decodingGeometryChanged, &link,
                     [&link](const DecodingGeometry& geometry) { link.setGeometry(geometry); });
    link.setGeometry(model.decodingGeometry());

    // One push serves service-mode toggles, view changes and the Test-Values tab hook, so each
    // trigger re-reads all three parts, not only the one that changed.
    const auto push = [this] { pushShownParts(); };
    QObject::connect(&serviceMode_, &ServiceMode::toggled, &window_, push);
    views_.setShownHook(push);
    liveDisplay_.setShownHook(push);
    pushShownParts();
}

void ReceiveDispatcher::pushShownParts() {
    LiveDisplay& display = liveDisplay_;
    Link& link = link_;
    // A long reply in service mode shows the turn count; from then on it must convert.
    link.setShownParts({.testValuesTab = display.testValuesTabShown(),
                        .recordingView = views_.current() == View::Recording,
                        .turnCount = display.revolutionIndicatorsShown() || serviceMode_.isOn()});
}

void ReceiveDispatcher::applyBlock(const ParameterBlockReply& block) {
    // The words are stored before the editor pages refresh, and the two calibration values go
    // straight to their controls.
    params_.storeReceivedWords(block.words);
    ui_.Kali_10V->setValue(block.kali10V);
    ui_.Kali_4mA->setValue(block.kali4mA);
    mapping_.ShowReceivedBlock();
}

void ReceiveDispatcher::applyStatus(const LiveStatus& status) {
    // Shown before showStatus, which fills the indicators only while they are visible, so the
    // first long reply in service mode already sets their values.
    if (status.length == kStatusReplyWithTurnCountLength && serviceMode_.isOn()) {
        liveDisplay_.showRevolutionIndicators();
    }
    liveDisplay_.showStatus(status);
    // A reply without reed data leaves the sector analysis untouched, so its previous digit and
    // reed states stay those of the last reply that had them.
    if (status.reeds) {
        const ReedSample& reeds = *status.reeds;
        sectorAnalysis_.statusReply(static_cast<int>(reeds.winkelDigit), reeds.reed1, reeds.reed2,
                                    reeds.reedState);
    }
    // A sample is taken only while recording, and only from replies that carried a position.
    if (status.position && recording_.isRecording()) {
        recording_.takeSample(status.position->counts, status.position->strokeFraction);
    }
}

} // namespace zuvo
