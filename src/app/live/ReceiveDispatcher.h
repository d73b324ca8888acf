#pragma once
// Applies what the link recognises in the controller's bytes to the window: the lamp, the live
// display, the sector analysis, the recording and the editor pages. It also tells the link
// the editor model's geometry and what the window shows, whenever either changes.

class QWidget;
namespace Ui {
class TForm1;
}

namespace zuvo {
struct ParameterBlockReply;
struct LiveStatus;
} // namespace zuvo

namespace zuvo {

class EditorMapping;
class EditorModel;
class Link;
class LiveDisplay;
struct ParameterBlock;
class PositionRecording;
class SectorAnalysis;
class ServiceMode;
class Views;

class ReceiveDispatcher {
public:
    ReceiveDispatcher(Ui::TForm1& ui, QWidget& window, Link& link, EditorModel& model,
                      ParameterBlock& params, ServiceMode& serviceMode, Views& views,
                      LiveDisplay& liveDisplay, SectorAnalysis& sectorAnalysis,
                      PositionRecording& recording, EditorMapping& mapping);

    // A block from the controller onto the pages (also one read back after a restore).
    void applyBlock(const ParameterBlockReply& block);

    // Tells the link what the window shows (the Test-Values tab, the recording view, the turn
    // count): the one place that does, run whenever one of them changes.
    void pushShownParts();

private:
    void applyStatus(const LiveStatus& status);

    Ui::TForm1& ui_;
    QWidget& window_;
    Link& link_;
    EditorModel& model_;
    ParameterBlock& params_;
    ServiceMode& serviceMode_;
    Views& views_;
    LiveDisplay& liveDisplay_;
    SectorAnalysis& sectorAnalysis_;
    PositionRecording& recording_;
    EditorMapping& mapping_;
};

} // namespace zuvo
