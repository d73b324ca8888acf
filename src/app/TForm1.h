#pragma once
// The main window: the hub that owns every control, the file dialogs, the link to the controller
// (which keeps its port, poll timer, receive fields and state to itself), what the displays keep
// between replies, the editor model and the parameter block. It makes the feature classes (spokes)
// and hands each exactly what it uses: the controls, the link, the model, the block and the other
// spokes it calls, and the window as a plain QWidget where one needs a parent or a connection
// context. The window itself only handles what changes its own look (service mode, views, the
// picture snapshot, the web label).

#include "app/PictureSnapshot.h"
#include "app/ServiceMode.h"
#include "app/UserPrompts.h"
#include "app/Views.h"
#include "app/WebLink.h"
#include "device/DisplayState.h"
#include "params/EditorModel.h"
#include "params/ParameterBlock.h"
#include "session/Link.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QFileDialog;

namespace Ui {
class TForm1;
}

namespace zuvo {

class AppStartup;
class PollCycle;
class ReceiveDispatcher;
class LiveDisplay;
class SectorAnalysis;
class EditorMapping;
class ParameterTransfer;
class DigitalOutputPage;
class AnalogThrustPage;
class ParameterFiles;
class BackupCommands;
class Commissioning;
class ModuleReplacement;
class PositionRecording;
class FirmwareUpdate;
class ReportExport;
class BusyLock;
class SilenceDisplay;
class LiveChart;
class WindowTitle;
class HelpMenu;
struct ComPortDialogHost;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The client area below the menu bar, status bar included.
    static constexpr QSize kClientSize{762, 467};

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

private:
    // The link to the controller. Made first, so that it outlives everything that uses it.
    Link link_;

public:
    // The generated controls, named as on the form.
    Ui::TForm1* const ui;

    Link& link() { return link_; }
    const Link& link() const { return link_; }

    // Parameter files (open and save) and firmware images.
    QFileDialog* const OpenDialog1;
    QFileDialog* const SaveDialog1;
    QFileDialog* const OpenDialog2;

    ServiceMode& serviceMode() { return *serviceMode_; }
    Views& views() { return views_; }
    WebLink& webLink() { return webLink_; }

    // The editor pages' values, refusals and origins; the pages follow it.
    EditorModel& editorModel() { return editorModel_; }

    // Runs on every showing of the window.
    void FormShow();

    // What the live display, the sector analysis and module replacement keep between replies.
    DisplayState& displayState() { return display_; }
    // What the COM-port dialog works on: the link, the busy text, its menu item, the status bar.
    ComPortDialogHost comPortDialogHost();

    // How the window's commands ask the user: one set for all of them, replaced here by tests.
    UserPrompts& prompts() { return prompts_; }

    // For tests and the start-up only: the block, and the spokes whose dialogs tests replace,
    // whose results they read, or that start the window. The program's own code reaches the
    // spokes through the controls; a test that means a click drives the control.
    struct Parts {
        AppStartup& appStartup;
        ParameterBlock& params;
        EditorMapping& editorMapping;
        ParameterFiles& parameterFiles;
        BackupCommands& backupCommands;
        ReceiveDispatcher& receiveDispatcher;
        LiveDisplay& liveDisplay;
        SectorAnalysis& sectorAnalysis;
        DigitalOutputPage& digitalOutputPage;
        ModuleReplacement& moduleReplacement;
        PositionRecording& positionRecording;
        FirmwareUpdate& firmwareUpdate;
        ReportExport& reportExport;
        LiveChart& liveChart;
    };
    Parts parts();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closing the main window ends the program: the link is shut down first. While a write to
    // the controller runs, the window stays until it has stopped (AppStartup::FormCloseQuery).
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<ServiceMode> serviceMode_;
    DisplayState display_;
    Views views_;
    PictureSnapshot snapshot_;
    WebLink webLink_;
    bool centred_ = false;
    EditorModel editorModel_;
    UserPrompts prompts_;
    // The block as the controller last gave it (or a file, or the last send that wrote words);
    // the pages show the editor model, not this.
    ParameterBlock params_;

    void createSpokes();
    std::unique_ptr<WindowTitle> title_;
    std::unique_ptr<AppStartup> appStartup_;
    std::unique_ptr<PollCycle> pollCycle_;
    std::unique_ptr<ReceiveDispatcher> receiveDispatcher_;
    std::unique_ptr<LiveDisplay> liveDisplay_;
    std::unique_ptr<SectorAnalysis> sectorAnalysis_;
    std::unique_ptr<EditorMapping> editorMapping_;
    std::unique_ptr<ParameterTransfer> parameterTransfer_;
    std::unique_ptr<DigitalOutputPage> digitalOutputPage_;
    std::unique_ptr<AnalogThrustPage> analogThrustPage_;
    std::unique_ptr<ParameterFiles> parameterFiles_;
    std::unique_ptr<BackupCommands> backupCommands_;
    std::unique_ptr<Commissioning> commissioning_;
    std::unique_ptr<ModuleReplacement> moduleReplacement_;
    std::unique_ptr<PositionRecording> positionRecording_;
    std::unique_ptr<FirmwareUpdate> firmwareUpdate_;
    std::unique_ptr<ReportExport> reportExport_;
    std::unique_ptr<BusyLock> busyLock_;
    std::unique_ptr<SilenceDisplay> silenceDisplay_;
    std::unique_ptr<LiveChart> liveChart_;
    std::unique_ptr<HelpMenu> helpMenu_;
};

} // namespace zuvo
